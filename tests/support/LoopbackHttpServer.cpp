#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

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

void SendAll(int connection, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(address.sin_port);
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
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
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
