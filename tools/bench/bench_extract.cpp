// Takes every entry named in a list file out of a package, one call of
// ExtractFromPackage each, as the steps of an update do, and prints the
// seconds all of them took.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "log/UpdateLog.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/TextConversion.h"
#include "steps/PackageExtractor.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s package entry-list target-folder\n", argv[0]);
    return 2;
  }
  std::vector<std::string> entries;
  std::ifstream list(argv[2]);
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() != '/') entries.push_back(line);
  }
  tombal::LinuxPlatform platform;
  tombal::UpdateLog log;
  const std::wstring package = tombal::FromUtf8(argv[1]);
  const std::wstring targetFolder = tombal::FromUtf8(argv[3]) + L"\\";

  int failures = 0;
  auto start = std::chrono::steady_clock::now();
  for (const std::string& entry : entries) {
    // The steps name entries with backslashes and write each file to its own path.
    std::wstring name = tombal::FromUtf8(entry);
    for (wchar_t& c : name) c = c == L'/' ? L'\\' : c;
    const std::wstring target = targetFolder + name.substr(name.rfind(L'\\') + 1);
    if (tombal::ExtractFromPackage(platform, log, package, name, target) != tombal::ExtractOk) ++failures;
  }
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("entries=%zu failures=%d seconds=%.6f\n", entries.size(), failures, seconds.count());
  return failures == 0 ? 0 : 1;
}
