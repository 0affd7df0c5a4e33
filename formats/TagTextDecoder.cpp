/*
 * Decodes tag-file bytes into wide text as they arrive. The first two bytes wait in head_ until
 * they show whether a UTF-16 mark is present, and every later byte then takes the 8-bit or the
 * UTF-16 path. A byte of a split code unit and an unpaired high surrogate are kept in members, so
 * chunks may split a code unit or a surrogate pair anywhere. Finish must come last: it settles a
 * text shorter than two bytes and flushes a dangling high surrogate.
 */
#include "formats/TagTextDecoder.h"

#include <algorithm>

namespace tombal {

namespace {

constexpr wchar_t kReplacementCharacter = 0xFFFD;
constexpr std::size_t kMarkSize = 2;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Wide text is UTF-32 on Linux, where a pair becomes one character, and
// UTF-16 on Windows, where the pair already is the character's form.
void AppendSurrogatePair(std::wstring& text, char16_t high, char16_t low) {
  if constexpr (sizeof(wchar_t) == 2) {
    text.push_back(static_cast<wchar_t>(high));
    text.push_back(static_cast<wchar_t>(low));
  } else {
    // For example, D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    text.push_back(static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00)));
  }
}

}  // namespace

bool StartsWithUtf16Mark(std::string_view firstBytes) {
  return firstBytes.size() >= kMarkSize && static_cast<unsigned char>(firstBytes[0]) == 0xFF &&
         static_cast<unsigned char>(firstBytes[1]) == 0xFE;
}

bool TagTextDecoder::Feed(std::string_view bytes) {
  if (encoding_ == Encoding::Undecided) bytes = TakeMarkBytes(bytes);
  if (!ended_ && encoding_ == Encoding::EightBit) FeedEightBit(bytes);
  if (!ended_ && encoding_ == Encoding::Utf16) FeedUtf16(bytes);
  return !ended_;
}

void TagTextDecoder::Finish() {
  if (encoding_ == Encoding::Undecided) {
    encoding_ = Encoding::EightBit;
    FeedEightBit(head_);
  }
  // A high surrogate with nothing after it becomes one U+FFFD.
  if (!ended_ && pendingHigh_ != 0) text_.push_back(kReplacementCharacter);
  pendingHigh_ = 0;
  ended_ = true;
}

std::string_view TagTextDecoder::TakeMarkBytes(std::string_view bytes) {
  // head_ may already hold one byte from an earlier one-byte feed, so FF then FE across two feeds
  // is still recognised as the mark.
  std::size_t taken = std::min(kMarkSize - head_.size(), bytes.size());
  head_.append(bytes.substr(0, taken));
  bytes.remove_prefix(taken);
  if (head_.size() < kMarkSize) return bytes;
  if (StartsWithUtf16Mark(head_)) {
    encoding_ = Encoding::Utf16;  // the mark is not part of the text
  } else {
    encoding_ = Encoding::EightBit;
    // Without a mark, both head bytes are text and are emitted before the rest of this chunk.
    FeedEightBit(head_);
  }
  return bytes;
}

void TagTextDecoder::FeedEightBit(std::string_view bytes) {
  // A NUL cuts the chunk and sets ended_, so Feed returns false and later bytes are ignored.
  std::size_t end = bytes.find('\0');
  if (end != std::string_view::npos) {
    bytes = bytes.substr(0, end);
    ended_ = true;
  }
  std::size_t start = text_.size();
  text_.resize(start + bytes.size());
  std::transform(bytes.begin(), bytes.end(), text_.begin() + static_cast<std::ptrdiff_t>(start),
                 [](char byte) { return static_cast<wchar_t>(static_cast<unsigned char>(byte)); });
}

void TagTextDecoder::FeedUtf16(std::string_view bytes) {
  std::size_t next = 0;
  if (pendingLowByte_ >= 0 && !bytes.empty()) {
    // The byte saved from the previous chunk is the low byte and this chunk's first byte is the
    // high byte, keeping little-endian order across the split.
    PutCodeUnit(static_cast<char16_t>(pendingLowByte_ | static_cast<unsigned char>(bytes[0]) << 8));
    pendingLowByte_ = -1;
    next = 1;
  }
  for (; !ended_ && next + 1 < bytes.size(); next += 2) {
    PutCodeUnit(static_cast<char16_t>(static_cast<unsigned char>(bytes[next]) |
                                      static_cast<unsigned char>(bytes[next + 1]) << 8));
  }
  // An odd byte at the end of a chunk is saved for the next chunk, and Finish drops it if none
  // comes.
  if (!ended_ && next < bytes.size()) pendingLowByte_ = static_cast<unsigned char>(bytes[next]);
}

void TagTextDecoder::PutCodeUnit(char16_t unit) {
  if (pendingHigh_ != 0) {
    if (IsLowSurrogate(unit)) {
      AppendSurrogatePair(text_, pendingHigh_, unit);
      pendingHigh_ = 0;
      return;
    }
    // The unpaired high surrogate becomes U+FFFD, and the current unit is then handled on its own,
    // so it is not lost.
    text_.push_back(kReplacementCharacter);
    pendingHigh_ = 0;
  }
  if (unit == 0) {
    ended_ = true;
  } else if (IsHighSurrogate(unit)) {
    pendingHigh_ = unit;
  } else if (IsLowSurrogate(unit)) {
    text_.push_back(kReplacementCharacter);
  } else {
    text_.push_back(static_cast<wchar_t>(unit));
  }
}

std::wstring DecodeTagText(std::string_view bytes) {
  std::wstring text;
  // One character per byte is an upper bound for both encodings.
  text.reserve(bytes.size());
  TagTextDecoder decoder(text);
  decoder.Feed(bytes);
  decoder.Finish();
  return text;
}

}  // namespace tombal
