#include "platform/FileStreams.h"

// What writing a file means on every target; opening, syncing and renaming are
// each target's own.
namespace tombal {

OutputFile::OutputFile(std::FILE* file, Kind kind, OsPath target, OsPath temporary, unsigned mode)
    : file_(file), kind_(kind), target_(std::move(target)), temporary_(std::move(temporary)), mode_(mode) {}

bool OutputFile::Write(const char* data, std::size_t size) {
  if (failed_ || !file_) return false;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

bool OutputFile::Flush() {
  if (!file_ || std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace tombal
