#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/BodySink.h"
#include "platform/OsPath.h"
#include "ui/ProgressCallback.h"

namespace tombal {

class OutputFile;
class TcpConnection;

enum DownloadResult {
  DownloadOk = 0,
  DownloadNoSocketLibrary = 1,
  DownloadNoSocket = 2,
  DownloadConnectFailed = 3,
  DownloadFileNotWritable = 4,
  DownloadHttpError = 5,
  DownloadReceiveFailed = 6,
  DownloadHostNotFound = 7,
};

// Fetches one file with an HTTP/1.0 GET, directly or through a proxy, and
// writes the body into a local file. Host, proxy, path and local file are
// 8-bit text; the local file is an OS path.
class HttpDownloader {
 public:
  void SetHost(const std::string& host) { host_ = host; }
  void SetProxy(const std::string& proxy) { proxy_ = proxy; }
  void SetPort(std::int32_t port) { port_ = port; }
  void SetProgressCallback(ProgressCallback* callback) { callback_ = callback; }
  void SetPath(const std::string& path) { path_ = path; }
  void SetLocalFile(const OsPath& localFile) { localFile_ = localFile; }
  // Receives the body of the downloads that follow as it is written; null for none.
  void SetBodySink(BodySink* sink) { sink_ = sink; }
  // No answer for this long ends a name look-up (7), a connect (3) or a
  // receive (6).
  void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
  // A body longer than this many bytes is a transmission error (6); 0 means
  // no limit. The local file then holds at most this many bytes.
  void SetSizeLimit(std::int64_t bytes) { sizeLimit_ = bytes; }
  // A transfer that receives fewer than minimumBytes within any window of
  // this length gives up with a transmission error (6).
  void SetLowSpeedLimit(std::chrono::milliseconds window, std::size_t minimumBytes) {
    lowSpeedWindow_ = window;
    lowSpeedBytes_ = minimumBytes;
  }

  std::string GetHost() const { return host_; }
  std::string GetProxy() const { return proxy_; }
  std::int32_t GetPort() const { return port_; }

  int Download();

 private:
  int ReceiveAnswer(TcpConnection& connection, OutputFile& file);
  int ReceiveInto(TcpConnection& connection, OutputFile& file, std::array<std::vector<char>, kBodyBuffers>& buffers);
  int WriteUpToLimit(OutputFile& file, std::string_view block, std::int64_t bodyBytes);

  std::string host_;
  std::string proxy_;
  std::int32_t port_ = 0;
  std::string path_;
  OsPath localFile_;
  ProgressCallback* callback_ = nullptr;
  BodySink* sink_ = nullptr;
  std::chrono::milliseconds timeLimit_{60000};
  std::int64_t sizeLimit_ = 0;
  std::chrono::milliseconds lowSpeedWindow_{60000};
  std::size_t lowSpeedBytes_ = 4096;
};

}  // namespace tombal
