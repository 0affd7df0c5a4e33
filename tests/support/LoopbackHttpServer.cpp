#include "tests/support/LoopbackHttpServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/LoopbackSocket.h"

namespace tombal::testing {

namespace {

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
  close(listener_);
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
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    Answer(connection);
    close(connection);
  }
}

void LoopbackHttpServer::Answer(int connection) {
  std::string head;
  ReadRequestHead(connection, head);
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
