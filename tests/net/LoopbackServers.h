#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tests/net/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {

// Real nginx serving the folder root() on 127.0.0.1, everything it writes
// kept in a temporary folder. Its access log shows each request line and the
// Host line it came with: "GET ... HTTP/1.0" host="..." status
class NginxServer {
 public:
  static constexpr const char* kProgram = "/usr/sbin/nginx";

  NginxServer();
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string root() const { return dir_.Join("root"); }
  std::string AccessLog() const { return ReadFileBytes(dir_.Join("access.log")); }
  std::string ErrorLog() const { return ReadFileBytes(dir_.Join("error.log")); }

 private:
  TempDir dir_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

// Real tinyproxy on 127.0.0.1 that hands every request on to an upstream
// HTTP proxy, so the target host needs no name look-up anywhere.
class TinyproxyServer {
 public:
  static constexpr const char* kProgram = "/usr/bin/tinyproxy";

  explicit TinyproxyServer(std::uint16_t upstreamPort);

  std::uint16_t port() const { return port_; }
  std::string Log() const { return ReadFileBytes(dir_.Join("tinyproxy.log")); }

 private:
  bool TryStart(std::uint16_t upstreamPort);

  TempDir dir_;
  std::uint16_t port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace tombal::testing
