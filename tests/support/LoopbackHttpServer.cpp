/*
 * Runs a small HTTP server on a loopback port that handles one connection at a time on its own
 * thread. For each connection it reads the request head, records it and sends the bytes registered
 * for its path, or else a fixed 404. The path table and the request record are shared with the
 * test thread under mutex_. The destructor sets stopping_ and joins the thread before it closes
 * the listener, so the loop never polls a closed socket.
 */
#include "tests/support/LoopbackHttpServer.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include "tests/support/LoopbackSocket.h"

namespace tombal::testing {

namespace {

constexpr SocketHandle kNoConnection = static_cast<SocketHandle>(-1);

std::string PathOf(const std::string& head) {
  auto start = head.find(' ');
  auto end = head.find(' ', start + 1);
  if (start == std::string::npos || end == std::string::npos) return "";
  std::string target = head.substr(start + 1, end - start - 1);
  if (target.rfind("http://", 0) == 0) {
    auto slash = target.find('/', 7);
    target = slash == std::string::npos ? "/" : target.substr(slash);
  }
  return target;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = BoundLoopbackSocket(port_, 16);
  thread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_ = true;
  thread_.join();
  CloseSocket(listener_);
}

void LoopbackHttpServer::Serve(const std::string& path, const std::string& body, int status) {
  ServeRaw(path, "HTTP/1.0 " + std::to_string(status) + " X\r\nServer: loopback\r\n\r\n" + body);
}

void LoopbackHttpServer::ServeRaw(const std::string& path, const std::string& bytes) {
  std::lock_guard lock(mutex_);
  answers_[path] = bytes;
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> LoopbackHttpServer::RequestedPaths() const {
  std::vector<std::string> paths;
  for (const auto& head : Requests()) paths.push_back(PathOf(head));
  return paths;
}

void LoopbackHttpServer::AcceptLoop() {
  while (!stopping_) {
    // Polls in 50 ms slices, so a set stopping_ is seen within about that time even when no client
    // connects.
    if (!ConnectionWaiting(listener_, 50)) continue;
    SocketHandle connection = accept(listener_, nullptr, nullptr);
    if (connection == kNoConnection) continue;
    Answer(connection);
    CloseSocket(connection);
  }
}

void LoopbackHttpServer::Answer(SocketHandle connection) {
  std::string head;
  ReadRequestHead(connection, head);
  // Any path not in answers_, including the empty one from a malformed head, gets this 404.
  std::string answer = "HTTP/1.0 404 Not Found\r\n\r\nnot found";
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(head);
    auto found = answers_.find(PathOf(head));
    if (found != answers_.end()) answer = found->second;
  }
  SendAll(connection, answer);
}

}  // namespace tombal::testing
