#include "net/HttpDownloader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <vector>

#include "net/HttpHeadScanner.h"
#include "net/LowSpeedWatch.h"
#include "platform/FileStreams.h"
#include "platform/TcpConnection.h"

namespace tombal {

namespace {

constexpr std::size_t kBlockSize = 32768;

bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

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

// A host or path with a control character (a CR LF above all) could add
// lines to the request: such a request is never sent, and no connection is
// made for it (3).
int HttpDownloader::Download() {
  if (HasControlCharacter(host_) || HasControlCharacter(path_)) return DownloadConnectFailed;
  TcpConnection connection(timeLimit_);
  const bool throughProxy = !proxy_.empty();
  switch (connection.Open(throughProxy ? proxy_ : host_, static_cast<std::uint16_t>(port_ & 0xFFFF))) {
    case TcpConnection::OpenResult::NoSocketLibrary:
      return DownloadNoSocketLibrary;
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

// Keeps the body's bytes up to the limit and reports the excess.
int HttpDownloader::WriteUpToLimit(OutputFile& file, std::string_view block, std::int64_t bodyBytes) {
  auto excess = static_cast<std::size_t>(bodyBytes - sizeLimit_);
  if (excess < block.size()) file.Write(block.data(), block.size() - excess);
  return DownloadReceiveFailed;
}

// The sink may still read the received blocks: it has finished with them
// before their buffers go.
int HttpDownloader::ReceiveAnswer(TcpConnection& connection, OutputFile& file) {
  std::array<std::vector<char>, kBodyBuffers> buffers;
  for (auto& buffer : buffers) buffer.resize(kBlockSize);
  const int result = ReceiveInto(connection, file, buffers);
  if (sink_) sink_->Drain();
  return result;
}

int HttpDownloader::ReceiveInto(TcpConnection& connection, OutputFile& file,
                                std::array<std::vector<char>, kBodyBuffers>& buffers) {
  HttpHeadScanner head;
  std::int64_t bodyBytes = 0;
  LowSpeedWatch pace(lowSpeedWindow_, lowSpeedBytes_, LowSpeedWatch::Clock::now());
  for (std::size_t turn = 0;; ++turn) {
    std::vector<char>& buffer = buffers[turn % kBodyBuffers];
    auto left = std::chrono::ceil<std::chrono::milliseconds>(pace.Deadline() - LowSpeedWatch::Clock::now());
    if (left.count() <= 0) return DownloadReceiveFailed;
    std::ptrdiff_t received = connection.Receive(buffer.data(), buffer.size(), left);
    if (received < 0) return DownloadReceiveFailed;
    pace.Received(static_cast<std::size_t>(received), LowSpeedWatch::Clock::now());
    // An answer that stops before its head is complete is broken, not empty.
    if (received == 0) return head.state() == HttpHeadScanner::State::HeadEnded ? DownloadOk : DownloadReceiveFailed;
    std::string_view block(buffer.data(), static_cast<std::size_t>(received));
    const bool wholeBlockIsBody = head.state() == HttpHeadScanner::State::HeadEnded;
    if (!wholeBlockIsBody) {
      block.remove_prefix(head.Scan(block));
      if (head.state() == HttpHeadScanner::State::StatusRejected) return DownloadHttpError;
    }
    bodyBytes += static_cast<std::int64_t>(block.size());
    if (sizeLimit_ > 0 && bodyBytes > sizeLimit_) return WriteUpToLimit(file, block, bodyBytes);
    if (wholeBlockIsBody && callback_) callback_->OnProgress(ProgressCount(bodyBytes));
    if (sink_) sink_->OnBody(block.data(), block.size());
    if (!file.Write(block.data(), block.size())) return DownloadFileNotWritable;
  }
}

}  // namespace tombal
