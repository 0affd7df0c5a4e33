// Reads a generated version list of tens of megabytes with the tag reader
// (ReadTagFile, which decodes and tokenizes) and reports tokens per second.
//   build/tools/bench/bench_tag_reader
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/TagReader.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/OsPath.h"
#include "platform/TextConversion.h"

namespace {

// 1 << 20 = 1048576 bytes.
constexpr long kMegabyte = 1 << 20;

// One list entry with CR LF line ends, a Latin-1 byte 0xFC in the name and a trailing comment
// line. For number 5, the size field is 1048581.
std::string Entry(long number) {
  std::string n = std::to_string(number);
  return "  <update>\r\n    <version>" + n + "\r\n    <name>Service update " + n +
         " f\xFCr alle Karten\r\n    <size>" + std::to_string(1048576 + number) + "\r\n    <data>update_" + n +
         ".zip\r\n  </update>\r\n  // entry " + n + "\r\n";
}

std::string VersionList(long megabytes) {
  std::string text = "<list>\r\n";
  // Entries are appended until the text reaches at least the target. For 32 MB the text passes
  // 33554432 bytes by less than one entry, before the closing tag is added.
  for (long number = 1; static_cast<long>(text.size()) < megabytes * kMegabyte; ++number) text += Entry(number);
  return text + "</list>\r\n";
}

// Writes a little-endian byte order mark, then each byte followed by a zero byte. This is valid
// UTF-16 only because every input byte is a Latin-1 code point.
std::string Utf16Bytes(const std::string& latin1) {
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + 2 * latin1.size());
  for (char c : latin1) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

// The generated files live in a temporary folder for the run.
class ListFiles {
 public:
  ListFiles() {
    std::string pattern = std::filesystem::temp_directory_path() / "tombal-bench-XXXXXX";
    // mkdtemp fills in the XXXXXX in place. On failure folder_ stays empty and the destructor
    // removes nothing.
    folder_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~ListFiles() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  std::wstring Path(long megabytes, bool utf16) {
    std::string path = folder_ + "/list_" + std::to_string(megabytes) + (utf16 ? "_utf16" : "_8bit") + ".vmq";
    // Each size and encoding is generated once per process, and later benchmark runs reuse the
    // file already on disk.
    if (!std::filesystem::exists(path)) {
      std::string text = VersionList(megabytes);
      std::ofstream(path, std::ios::binary) << (utf16 ? Utf16Bytes(text) : text);
    }
    return tombal::FromUtf8(path);
  }

 private:
  std::string folder_;
};

ListFiles& Files() {
  // The function-local static makes the folder on first use and removes it at program exit.
  static ListFiles files;
  return files;
}

void ReadVersionList(benchmark::State& state, bool utf16) {
  const std::wstring path = Files().Path(state.range(0), utf16);
  tombal::LinuxPlatform platform;
  tombal::TagReader reader(platform);
  std::size_t tokens = 0;
  // The same reader is reused on every iteration. The token counts are summed so the rate below
  // covers all reads.
  for (auto _ : state) {
    if (reader.ReadTagFile(path) != tombal::TagReadOk) {
      state.SkipWithError("the version list could not be read");
      return;
    }
    tokens += reader.tokens().size();
  }
  // Bytes counted per iteration are the file's size on disk. For UTF-16 that is about twice the
  // 8-bit text, plus 2 bytes for the byte order mark.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(tombal::ToOsPath(path))));
  // "tokens" is the count from the last read. kIsRate divides the summed count by the elapsed
  // seconds.
  state.counters["tokens"] = static_cast<double>(reader.tokens().size());
  state.counters["tokens_per_second"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

void EightBit(benchmark::State& state) { ReadVersionList(state, false); }
void Utf16(benchmark::State& state) { ReadVersionList(state, true); }

// Arg(32) becomes state.range(0), the list size in megabytes handed to Path.
BENCHMARK(EightBit)->Name("ReadTagFile/8bit_MB")->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf16)->Name("ReadTagFile/utf16_MB")->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
