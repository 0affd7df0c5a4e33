// Feeds arbitrary bytes through the tag-markup decoding, the tokenizer and
// both readers of its tokens (version list with its sha256 fields, update
// script), checking what must hold for every input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/VersionList.h"
#include "formats/HexDigest.h"
#include "formats/TagTextDecoder.h"
#include "formats/TagTokenizer.h"
#include "formats/UpdateScript.h"
#include "tools/fuzz/ReferenceTokenizer.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// A file is decoded in pieces as it is read; the pieces must not matter.
std::wstring DecodeInPieces(std::string_view bytes, std::size_t pieceSize) {
  std::wstring text;
  tombal::TagTextDecoder decoder(text);
  for (std::size_t start = 0; start < bytes.size(); start += pieceSize) {
    if (!decoder.Feed(bytes.substr(start, pieceSize))) break;
  }
  decoder.Finish();
  return text;
}

// A file is tokenized chunk by chunk as it is decoded; the chunks must not matter.
tombal::TagTokens TokenizeInPieces(std::wstring_view text, std::size_t pieceSize) {
  tombal::TagTokens tokens;
  tombal::TagTokenizer tokenizer(tokens);
  std::wstring pending;
  for (std::size_t start = 0; start < text.size(); start += pieceSize) {
    pending += text.substr(start, pieceSize);
    pending.erase(0, tokenizer.Feed(pending));
  }
  tokenizer.Finish(pending);
  return tokens;
}

bool IsCode0Or15(std::int32_t code) { return code == 0 || code == 15; }

std::wstring Lowered(std::wstring text) {
  for (auto& c : text)
    if (c >= L'A' && c <= L'F') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

// A listed hash is either refused or read back exactly.
void CheckSha256Fields(const tombal::VersionListResult& list) {
  for (const auto& entry : list.entries) {
    if (auto digest = tombal::ParseSha256Hex(entry.sha256)) Require(tombal::ToHex(*digest) == Lowered(entry.sha256));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::wstring text = tombal::DecodeTagText(bytes);
  Require(text.find(L'\0') == std::wstring::npos);
  Require(text.size() <= size);
  Require(DecodeInPieces(bytes, 1 + size % 7) == text);

  tombal::TagTokens tokens = tombal::TokenizeTagText(text);
  Require(TokenizeInPieces(text, 1 + size % 5) == tokens);
  Require(tokens == tombal::fuzz::ReferenceTokenize(text));

  Require(IsCode0Or15(tombal::ParseUpdateScript(tokens).resultCode));
  const tombal::VersionListResult list = tombal::ParseVersionList(tokens);
  Require(IsCode0Or15(list.code));
  CheckSha256Fields(list);
  return 0;
}
