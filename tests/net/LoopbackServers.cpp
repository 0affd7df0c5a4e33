#include "tests/net/LoopbackServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/support/LoopbackSocket.h"

namespace tombal::testing {

namespace {

bool Accepts(std::uint16_t port) {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  bool connected = connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(socket);
  return connected;
}

}  // namespace

// nginx takes over a socket that is already listening (its NGINX variable
// names inherited sockets), so the port is ours from the start and a request
// sent before nginx is ready simply waits in the queue.
NginxServer::NginxServer() {
  listener_ = BoundLoopbackSocket(port_, 64);
  mkdir(root().c_str(), 0755);
  const std::string& d = dir_.path();
  WriteFileBytes(dir_.Join("nginx.conf"),
                 "daemon off;\n"
                 "user root;\n"
                 "worker_processes 1;\n"
                 "pid " + d + "/nginx.pid;\n"
                 "error_log " + d + "/error.log;\n"
                 "events { worker_connections 64; }\n"
                 "http {\n"
                 "  log_format target '\"$request\" host=\"$http_host\" $status';\n"
                 "  access_log " + d + "/access.log target;\n"
                 "  client_body_temp_path " + d + "/client_body;\n"
                 "  proxy_temp_path " + d + "/proxy;\n"
                 "  fastcgi_temp_path " + d + "/fastcgi;\n"
                 "  uwsgi_temp_path " + d + "/uwsgi;\n"
                 "  scgi_temp_path " + d + "/scgi;\n"
                 "  server {\n"
                 "    listen 127.0.0.1:" + std::to_string(port_) + ";\n"
                 "    root " + root() + ";\n"
                 "  }\n"
                 "}\n");
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{kProgram, "-p", d, "-c", dir_.Join("nginx.conf"), "-e", dir_.Join("error.log")},
      std::vector<std::string>{"NGINX=" + std::to_string(listener_) + ";"}, listener_);
}

NginxServer::~NginxServer() {
  process_.reset();
  close(listener_);
}

// tinyproxy binds its own port: a free one is chosen, then its start awaited.
// Another process may take the port in between, so a failed start tries again.
TinyproxyServer::TinyproxyServer(std::uint16_t upstreamPort) {
  for (int start = 0; start < 3; ++start) {
    if (TryStart(upstreamPort)) return;
  }
  throw std::runtime_error("tinyproxy did not start: " + Log());
}

bool TinyproxyServer::TryStart(std::uint16_t upstreamPort) {
  int holder = BoundLoopbackSocket(port_, -1);
  close(holder);
  WriteFileBytes(dir_.Join("tinyproxy.conf"),
                 "User root\n"
                 "Group root\n"
                 "Port " + std::to_string(port_) + "\n"
                 "Listen 127.0.0.1\n"
                 "Allow 127.0.0.1\n"
                 "Timeout 30\n"
                 "PidFile \"" + dir_.Join("tinyproxy.pid") + "\"\n"
                 "LogFile \"" + dir_.Join("tinyproxy.log") + "\"\n"
                 "LogLevel Info\n"
                 "Upstream http 127.0.0.1:" + std::to_string(upstreamPort) + "\n");
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{kProgram, "-d", "-c", dir_.Join("tinyproxy.conf")}, std::vector<std::string>{});
  for (int attempt = 0; attempt < 500 && process_->Running(); ++attempt) {
    if (Accepts(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace tombal::testing
