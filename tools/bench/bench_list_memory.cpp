// Memory that reading a version list costs: the file is read with the tag
// reader and parsed into its records, as a run does; the growth of the peak
// resident memory is reported next to the file's size.
//   bench_list_memory generate FILE MEGABYTES realistic|utf16|dense
//   bench_list_memory read FILE
// Driven by list_memory.sh.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/VersionList.h"
#include "formats/TagReader.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/TextConversion.h"

namespace {

constexpr long kMegabyte = 1 << 20;

// An entry as a vendor writes it, with a comment line.
std::string RealisticEntry(long number) {
  std::string n = std::to_string(number);
  return "  <update>\r\n    <version>" + n + "\r\n    <name>Service update " + n +
         " f\xFCr alle Karten\r\n    <size>" + std::to_string(1048576 + number) + "\r\n    <data>update_" + n +
         ".zip\r\n  </update>\r\n  // entry " + n + "\r\n";
}

// As many tokens as a file can hold: every few bytes a tag.
std::string DenseEntry(long number) { return "<update><version>" + std::to_string(number % 10) + "</>"; }

std::string Utf16Bytes(const std::string& latin1) {
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + 2 * latin1.size());
  for (char c : latin1) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

int Generate(const std::string& path, long megabytes, const std::string& shape) {
  const bool utf16 = shape == "utf16";
  const long target = utf16 ? megabytes * kMegabyte / 2 : megabytes * kMegabyte;
  std::string text = "<list>\r\n";
  for (long number = 1; static_cast<long>(text.size()) < target - 16; ++number) {
    text += shape == "dense" ? DenseEntry(number) : RealisticEntry(number);
  }
  text += "</list>\r\n";
  std::ofstream(path, std::ios::binary) << (utf16 ? Utf16Bytes(text) : text);
  return 0;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int Read(const std::string& path) {
  tombal::LinuxPlatform platform;
  tombal::TagReader reader(platform);
  const long before = PeakKilobytes();
  if (reader.ReadTagFile(tombal::FromUtf8(path)) != tombal::TagReadOk) {
    std::fprintf(stderr, "the list could not be read\n");
    return 1;
  }
  tombal::VersionListResult list = tombal::ParseVersionList(reader.tokens());
  const long after = PeakKilobytes();
  const double fileMegabytes = static_cast<double>(std::filesystem::file_size(path)) / kMegabyte;
  const double grownMegabytes = static_cast<double>(after - before) / 1024;
  std::printf("file %.1f MiB, %zu tokens, %zu records: peak memory grew by %.1f MiB = %.2f times the file\n",
              fileMegabytes, reader.tokens().size(), list.entries.size(), grownMegabytes,
              grownMegabytes / fileMegabytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 5) return Generate(argv[2], std::atol(argv[3]), argv[4]);
  if (mode == "read" && argc == 3) return Read(argv[2]);
  std::fprintf(stderr, "usage: %s generate FILE MEGABYTES realistic|utf16|dense | read FILE\n", argv[0]);
  return 2;
}
