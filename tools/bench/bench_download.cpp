// Downloads one file with HttpDownloader and prints the result code, the
// seconds the download took and the last progress count. Given an expected
// SHA-256, the body is hashed while it downloads, as a signed build does, and
// the verdict is printed too.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/HashingSink.h"
#include "formats/HexDigest.h"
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
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s host port path local-file [expected-sha256]\n", argv[0]);
    return 2;
  }
  tombal::HttpDownloader downloader;
  LastCount progress;
  downloader.SetHost(argv[1]);
  downloader.SetPort(std::atoi(argv[2]));
  downloader.SetPath(argv[3]);
  downloader.SetLocalFile(tombal::ToOsPath(tombal::FromUtf8(argv[4])));
  downloader.SetProgressCallback(&progress);
  std::optional<tombal::HashingSink> received;
  if (argc == 6) downloader.SetBodySink(&received.emplace());

  auto start = std::chrono::steady_clock::now();
  int result = downloader.Download();
  // The check is part of the download's time: the digest waits for the last block to be hashed.
  const bool verified = !received || tombal::ToHex(received->Digest()) == tombal::FromLatin1(argv[5]);
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("result=%d seconds=%.6f last_count=%d", result, seconds.count(), static_cast<int>(progress.last));
  if (received) std::printf(" sha256_ok=%d", verified ? 1 : 0);
  std::printf("\n");
  return result == tombal::DownloadOk && verified ? 0 : 1;
}
