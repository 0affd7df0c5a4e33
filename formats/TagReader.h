#pragma once
#include <string>

#include "formats/TagTokens.h"
#include "platform/Platform.h"

namespace tombal {

enum TagReadResult { TagReadOk = 0, TagFileUnreadable = 11, TagTokenizeFailed = 13 };

// Loads a tag-markup file (UTF-16 LE with byte-order mark, or 8-bit) and
// splits it into tokens. Holds the tokens of the last file read; its text is
// decoded and tokenized piece by piece and never held as a whole.
class TagReader {
 public:
  explicit TagReader(Platform& platform) : platform_(platform) {}

  // 0; 11 when the file cannot be opened (the tokens stay as they were); 13
  // when reading it fails midway or it is 2 GiB or larger (the tokens are
  // then empty).
  int ReadTagFile(const std::wstring& path);

  const TagTokens& tokens() const { return tokens_; }

 private:
  bool ReadTokens(InputFile& file);

  Platform& platform_;
  TagTokens tokens_;
};

}  // namespace tombal
