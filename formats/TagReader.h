#pragma once
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace tombal {

// The flat token list of a tag-markup file: "<" and the tag name for an
// opening tag, "</" for a closing tag, and the text values between tags.
using TagTokens = std::vector<std::wstring>;

enum TagReadResult { TagReadOk = 0, TagFileUnreadable = 11, TagTokenizeFailed = 13 };

// Loads a tag-markup file (UTF-16 LE with byte-order mark, or 8-bit) and
// splits it into tokens. Holds the text and tokens of the last file read.
class TagReader {
 public:
  explicit TagReader(Platform& platform) : platform_(platform) {}

  // 0; 11 when the file cannot be opened (text and tokens stay as they
  // were); 13 when reading it fails midway (text and tokens are then empty).
  int ReadTagFile(const std::wstring& path);
  // Splits text() into tokens(); every text is accepted, so always 0.
  int Tokenize();

  void SetText(std::wstring text) { text_ = std::move(text); }
  const std::wstring& text() const { return text_; }
  const TagTokens& tokens() const { return tokens_; }

 private:
  bool ReadText(InputFile& file);

  Platform& platform_;
  std::wstring text_;
  TagTokens tokens_;
};

}  // namespace tombal
