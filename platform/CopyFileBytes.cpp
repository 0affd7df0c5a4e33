/*
 * Streams the source in 64 KiB blocks into a replacement output, which reaches the target only
 * through Commit.
 */
#include "platform/CopyFileBytes.h"

#include <vector>

namespace tombal {

int CopyFileBytes(Platform& platform, const std::wstring& source, const std::wstring& target) {
  auto input = platform.OpenForReading(source);
  if (!input) return CopySourceUnreadable;
  auto output = platform.CreateForWriting(target, OutputFile::Kind::ReplaceWhenComplete);
  if (!output) return CopyTargetNotWritten;
  output->SetMode(input->Mode());
  std::vector<char> buffer(64 * 1024);
  while (std::size_t got = input->Read(buffer.data(), buffer.size())) {
    if (!output->Write(buffer.data(), got)) return CopyTargetNotWritten;
  }
  // Read gives 0 both at the end and after an error, so Failed is checked before Commit.
  if (input->Failed() || !output->Commit()) return CopyTargetNotWritten;
  return CopyOk;
}

}  // namespace tombal
