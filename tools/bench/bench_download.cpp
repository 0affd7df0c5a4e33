// Downloads one file with HttpDownloader and prints the result code, the
// seconds the download took and the last progress count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/HttpDownloader.h"
#include "platform/OsPath.h"
#include "platform/TextConversion.h"

namespace {

class LastCount : public tombal::ProgressCallback {
 public:
  void OnProgress(std::int32_t bytesSoFar) override { last = bytesSoFar; }
  std::int32_t last = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s host port path local-file\n", argv[0]);
    return 2;
  }
  tombal::HttpDownloader downloader;
  LastCount progress;
  downloader.SetHost(argv[1]);
  downloader.SetPort(std::atoi(argv[2]));
  downloader.SetPath(argv[3]);
  downloader.SetLocalFile(tombal::ToOsPath(tombal::FromUtf8(argv[4])));
  downloader.SetProgressCallback(&progress);

  auto start = std::chrono::steady_clock::now();
  int result = downloader.Download();
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("result=%d seconds=%.6f last_count=%d\n", result, seconds.count(), static_cast<int>(progress.last));
  return result == tombal::DownloadOk ? 0 : 1;
}
