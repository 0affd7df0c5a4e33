#include "formats/TagReader.h"

#include <vector>

#include "formats/TagTextDecoder.h"
#include "formats/TagTokenizer.h"

namespace tombal {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
// The token list counts its bytes in 32 bits, and a byte of the file takes at
// most two of them.
constexpr std::uint64_t kLargestFile = (std::uint64_t{1} << 31) - 1;

}  // namespace

int TagReader::ReadTagFile(const std::wstring& path) {
  std::unique_ptr<InputFile> file = platform_.OpenForReading(path);
  if (!file) return TagFileUnreadable;
  tokens_.clear();  // free the old list before the new one is built
  if (!ReadTokens(*file)) {
    tokens_.clear();
    return TagTokenizeFailed;
  }
  return TagReadOk;
}

// Each chunk of bytes is decoded and tokenized at once, so only the tokens
// grow with the file. False when the file cannot be read to its end.
bool TagReader::ReadTokens(InputFile& file) {
  std::vector<char> chunk(kChunkSize);
  std::wstring pending;  // decoded text that the tokenizer has not used yet
  TagTextDecoder decoder(pending);
  TagTokenizer tokenizer(tokens_);
  std::uint64_t bytesRead = 0;
  bool textOpen = true;
  while (std::size_t got = file.Read(chunk.data(), chunk.size())) {
    bytesRead += got;
    if (bytesRead > kLargestFile) return false;
    textOpen = decoder.Feed({chunk.data(), got});
    pending.erase(0, tokenizer.Feed(pending));
    if (!textOpen) break;
  }
  decoder.Finish();
  tokenizer.Finish(pending);
  return !textOpen || !file.Failed();
}

}  // namespace tombal
