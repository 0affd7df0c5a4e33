#include "ui/DisplayPieces.h"

namespace tombal {

namespace {

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Cutting here parts nothing that belongs together.
bool MayCutBefore(std::wstring_view text, std::size_t at) {
  return !IsLowSurrogate(text[at]) && !(text[at - 1] == L'\r' && text[at] == L'\n');
}

bool EndsLineOrWord(wchar_t c) { return c == L'\n' || c == L' ' || c == L'\t'; }

// A character no mark or joiner precedes in the same cluster, and whose
// shape does not depend on its neighbours.
bool StartsCluster(wchar_t c) {
  const auto code = static_cast<std::uint32_t>(c);
  return (code > 0x20 && code < 0x7F) || (code >= 0xA0 && code < 0x250) || (code >= 0x3040 && code < 0x3100) ||
         (code >= 0x4E00 && code < 0xA000) || (code >= 0xAC00 && code < 0xD7A4);
}

// The best place in (start + maxPiece / 2, start + maxPiece] to end the piece
// that begins at start; each of the searches looks at half a piece.
std::size_t PieceEnd(std::wstring_view text, std::size_t start, std::size_t maxPiece) {
  const std::size_t last = start + maxPiece;
  const std::size_t first = start + maxPiece / 2 + 1;
  for (std::size_t end = last; end >= first; --end)
    if (EndsLineOrWord(text[end - 1]) && MayCutBefore(text, end)) return end;
  for (std::size_t end = last; end >= first; --end)
    if (StartsCluster(text[end]) && MayCutBefore(text, end)) return end;
  return MayCutBefore(text, last) ? last : last - 1;
}

}  // namespace

std::vector<std::wstring_view> SplitIntoDisplayPieces(std::wstring_view text, std::size_t maxPiece) {
  std::vector<std::wstring_view> pieces;
  std::size_t start = 0;
  while (text.size() - start > maxPiece) {
    const std::size_t end = PieceEnd(text, start, maxPiece);
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace tombal
