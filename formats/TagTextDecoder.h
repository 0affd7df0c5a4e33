#pragma once
#include <string>
#include <string_view>

namespace tombal {

// The bytes of a tag-markup file begin with FF FE when the text is UTF-16
// little-endian; any other file is 8-bit, each byte its own character.
bool StartsWithUtf16Mark(std::string_view firstBytes);

// Turns the bytes of a tag-markup file into its text, piece by piece, so a
// file can be decoded while it is read without holding its bytes as well.
// The first NUL character ends the text. UTF-16 surrogate pairs become one
// character (kept as the pair where wide text is UTF-16); a surrogate without its partner becomes U+FFFD, and an odd last
// byte is dropped.
class TagTextDecoder {
 public:
  explicit TagTextDecoder(std::wstring& text) : text_(text) {}

  // Appends the characters of the next bytes to the text; false once a NUL
  // has ended it (further bytes are ignored).
  bool Feed(std::string_view bytes);
  // The bytes are over: completes what the last Feed left pending.
  void Finish();

 private:
  enum class Encoding { Undecided, EightBit, Utf16 };

  std::string_view TakeMarkBytes(std::string_view bytes);
  void FeedEightBit(std::string_view bytes);
  void FeedUtf16(std::string_view bytes);
  void PutCodeUnit(char16_t unit);

  std::wstring& text_;
  Encoding encoding_ = Encoding::Undecided;
  bool ended_ = false;
  std::string head_;           // the first bytes, until the encoding is known
  int pendingLowByte_ = -1;    // first byte of a code unit cut between two feeds
  char16_t pendingHigh_ = 0;   // high surrogate waiting for its low half
};

// The whole text of a file's bytes at once.
std::wstring DecodeTagText(std::string_view bytes);

}  // namespace tombal
