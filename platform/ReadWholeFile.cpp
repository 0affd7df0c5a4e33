/*
 * Reads the file into one string sized from Size() in a loop, since Read may hand back fewer bytes
 * than asked; a stream error or a short total gives nullopt.
 */
#include "platform/ReadWholeFile.h"

namespace tombal {

std::optional<std::string> ReadWholeFile(Platform& platform, const std::wstring& path, std::int64_t limit) {
  auto file = platform.OpenForReading(path);
  // The limit is checked before the buffer is allocated, so an oversized file costs no memory.
  if (!file || file->Size() > limit) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(file->Size()), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::size_t got = file->Read(bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  if (file->Failed() || filled != bytes.size()) return std::nullopt;
  return bytes;
}

}  // namespace tombal
