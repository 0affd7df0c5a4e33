/*
 * Reads the file in 4096-byte chunks and cuts its bytes into pieces for handle.
 */
#include "engine/IniLineReader.h"

namespace tombal {

void ForEachIniLine(InputFile& file, const std::function<void(const std::string& line)>& handle) {
  char chunk[4096];
  std::string piece;
  while (std::size_t got = file.Read(chunk, sizeof chunk)) {
    for (std::size_t i = 0; i < got; ++i) {
      piece.push_back(chunk[i]);
      // E.g. a 150-byte line, line feed included, arrives as a 99-byte piece and then a 51-byte
      // one.
      if (chunk[i] == '\n' || piece.size() == kIniPieceMax) {
        handle(piece);
        piece.clear();
      }
    }
  }
  if (!piece.empty()) handle(piece);
}

}  // namespace tombal
