#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoopbackSocket.h"

namespace tombal::testing {

// A small HTTP/1.0 file server on 127.0.0.1 for tests of the run: it answers
// each request from a table of paths and keeps every request it received.
// Requests may use the absolute form, so it can also stand in for a proxy.
class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();

  std::uint16_t port() const { return port_; }
  void Serve(const std::string& path, const std::string& body, int status = 200);
  // Sends these bytes as the whole answer, head included, then closes.
  void ServeRaw(const std::string& path, const std::string& bytes);
  std::vector<std::string> Requests() const;  // the raw request heads
  std::vector<std::string> RequestedPaths() const;

 private:
  void AcceptLoop();
  void Answer(SocketHandle connection);

  SocketHandle listener_ = static_cast<SocketHandle>(-1);
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace tombal::testing
