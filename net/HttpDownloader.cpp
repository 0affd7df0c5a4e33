#include "net/HttpDownloader.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "net/HttpHeadScanner.h"
#include "platform/FileStreams.h"
#include "platform/TcpConnection.h"

namespace tombal {

namespace {

constexpr std::size_t kBlockSize = 32768;

// The host's name is always in the target; only a proxy is told it again in
// a Host line. No port is ever written.
std::string BuildRequest(const std::string& host, const std::string& path, bool throughProxy) {
  std::string request = "GET http://" + host + path + " HTTP/1.0\r\n";
  if (throughProxy) request += "Host: " + host + "\r\n";
  return request + "\r\n";
}

// The callback takes a 32-bit count; beyond that it stays at the largest one.
std::int32_t ProgressCount(std::int64_t bodyBytes) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(bodyBytes, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// There is no sockets library to start on this platform, so
// DownloadNoSocketLibrary is never returned.
int HttpDownloader::Download() {
  TcpConnection connection(timeLimit_);
  const bool throughProxy = !proxy_.empty();
  switch (connection.Open(throughProxy ? proxy_ : host_, static_cast<std::uint16_t>(port_ & 0xFFFF))) {
    case TcpConnection::OpenResult::HostNotFound:
      return DownloadHostNotFound;
    case TcpConnection::OpenResult::NoSocket:
      return DownloadNoSocket;
    case TcpConnection::OpenResult::ConnectFailed:
      return DownloadConnectFailed;
    case TcpConnection::OpenResult::Connected:
      break;
  }
  // A failed send shows up as a failed receive.
  connection.Send(BuildRequest(host_, path_, throughProxy));
  auto file = OutputFile::Create(localFile_, OutputFile::Kind::Direct);
  if (!file) return DownloadFileNotWritable;
  int result = ReceiveAnswer(connection, *file);
  // Bytes still buffered may fail to reach the disk; that is no success.
  if (!file->Commit() && result == DownloadOk) return DownloadFileNotWritable;
  return result;
}

int HttpDownloader::ReceiveAnswer(TcpConnection& connection, OutputFile& file) {
  std::vector<char> buffer(kBlockSize);
  HttpHeadScanner head;
  std::int64_t bodyBytes = 0;
  for (;;) {
    std::ptrdiff_t received = connection.Receive(buffer.data(), buffer.size());
    if (received < 0) return DownloadReceiveFailed;
    // An answer that stops before its head is complete is broken, not empty.
    if (received == 0) return head.state() == HttpHeadScanner::State::HeadEnded ? DownloadOk : DownloadReceiveFailed;
    std::string_view block(buffer.data(), static_cast<std::size_t>(received));
    if (head.state() == HttpHeadScanner::State::HeadEnded) {
      bodyBytes += received;
      if (callback_) callback_->OnProgress(ProgressCount(bodyBytes));
    } else {
      block.remove_prefix(head.Scan(block));
      if (head.state() == HttpHeadScanner::State::StatusRejected) return DownloadHttpError;
      bodyBytes += static_cast<std::int64_t>(block.size());
    }
    if (!file.Write(block.data(), block.size())) return DownloadFileNotWritable;
  }
}

}  // namespace tombal
