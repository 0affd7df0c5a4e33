#include "tests/support/LoopbackSocket.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <stdexcept>

namespace tombal::testing {

namespace {

#ifdef _WIN32
using AddressLength = int;
constexpr int kNoSignal = 0;
constexpr SocketHandle kNoSocket = INVALID_SOCKET;

// The test's own start of the sockets library, kept for the whole process.
void StartSocketsLibrary() {
  // A function-local static runs WSAStartup once; a failure is remembered and thrown again on
  // every later call.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
}
#else
using AddressLength = socklen_t;
// MSG_NOSIGNAL keeps a send to a peer that has gone from raising SIGPIPE, so SendAll just sees a
// failed send and stops.
constexpr int kNoSignal = MSG_NOSIGNAL;
constexpr SocketHandle kNoSocket = -1;

void StartSocketsLibrary() {}
#endif

}  // namespace

SocketHandle BoundLoopbackSocket(std::uint16_t& port, int backlog) {
  StartSocketsLibrary();
  SocketHandle socket = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0 and the system picks a free one, which getsockname reads back below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  AddressLength length = sizeof address;
  if (socket == kNoSocket || bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      (backlog >= 0 && listen(socket, backlog) != 0) ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a loopback port");
  }
  port = ntohs(address.sin_port);
  return socket;
}

void SendAll(SocketHandle connection, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto sent = send(connection, bytes.data() + done, static_cast<int>(bytes.size() - done), kNoSignal);
    if (sent <= 0) return;
    done += static_cast<std::size_t>(sent);
  }
}

void ReadRequestHead(SocketHandle connection, std::string& request) {
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const auto got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
}

bool ConnectionWaiting(SocketHandle listener, int milliseconds) {
#ifdef _WIN32
  WSAPOLLFD waiting{listener, POLLRDNORM, 0};
  return WSAPoll(&waiting, 1, milliseconds) > 0;
#else
  pollfd waiting{listener, POLLIN, 0};
  return poll(&waiting, 1, milliseconds) > 0;
#endif
}

void CloseSocket(SocketHandle socket) {
#ifdef _WIN32
  closesocket(socket);
#else
  close(socket);
#endif
}

}  // namespace tombal::testing
