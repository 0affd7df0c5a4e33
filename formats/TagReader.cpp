#include "formats/TagReader.h"

#include <algorithm>
#include <vector>

#include "formats/TagTextDecoder.h"
#include "formats/TagTokenizer.h"

namespace tombal {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

// False once a NUL has ended the text.
bool FeedRemainingBytes(InputFile& file, TagTextDecoder& decoder) {
  std::vector<char> chunk(kChunkSize);
  while (std::size_t got = file.Read(chunk.data(), chunk.size())) {
    if (!decoder.Feed({chunk.data(), got})) return false;
  }
  return true;
}

}  // namespace

int TagReader::ReadTagFile(const std::wstring& path) {
  std::unique_ptr<InputFile> file = platform_.OpenForReading(path);
  if (!file) return TagFileUnreadable;
  if (!ReadText(*file)) {
    text_.clear();
    tokens_.clear();
    return TagTokenizeFailed;
  }
  Tokenize();
  return TagReadOk;
}

int TagReader::Tokenize() {
  TagTokens().swap(tokens_);  // free the old list before the new one is built
  tokens_ = TokenizeTagText(text_);
  return 0;
}

// Decodes the file while reading it, so its text is held once and never its
// bytes as well. False when the file cannot be read to its end.
bool TagReader::ReadText(InputFile& file) {
  char head[2];
  std::size_t headSize = file.Read(head, sizeof head);
  std::wstring().swap(text_);  // free the old text before the new one is read
  auto size = static_cast<std::size_t>(std::max<std::int64_t>(file.Size(), 0));
  text_.reserve(StartsWithUtf16Mark({head, headSize}) ? size / 2 : size + 1);

  TagTextDecoder decoder(text_);
  bool textOpen = decoder.Feed({head, headSize});
  if (textOpen && headSize == sizeof head) textOpen = FeedRemainingBytes(file, decoder);
  decoder.Finish();
  return !textOpen || !file.Failed();
}

}  // namespace tombal
