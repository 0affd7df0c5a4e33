/*
 * Implements TcpConnection with POSIX sockets. Open resolves the name through LookUpWithinLimit
 * and creates a non-blocking socket; Connect then waits for the connect with poll until one
 * deadline. Afterwards the socket is made blocking with SO_RCVTIMEO set to the same limit, so a
 * plain recv ends after it. Send and the one-argument Receive block on that socket, while the
 * limited Receive first tries a non-blocking read and only then polls.
 */
#include "platform/TcpConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/LookupWithinLimit.h"

namespace tombal {

namespace {

using Clock = std::chrono::steady_clock;

// Address in network byte order.
std::optional<std::uint32_t> FirstIPv4Address(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answer = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &answer) != 0) return std::nullopt;
  std::optional<std::uint32_t> address;
  // The AF_INET hint makes every entry a sockaddr_in; only the first entry is used.
  if (answer) address = reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(answer);
  return address;
}

bool WaitUntilWritable(int socket, Clock::time_point deadline) {
  for (;;) {
    // Rounded up, so 0.4 ms left still waits 1 ms instead of one poll with 0; a passed deadline
    // gives 0 and poll returns at once. After EINTR the time left is recomputed.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd entry{socket, POLLOUT, 0};
    int ready = poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool WaitUntilReadable(int socket, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd entry{socket, POLLIN, 0};
    // POLLIN also reports a closed connection, which the following read then sees as 0.
    int ready = poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool SetBlockingWithReceiveLimit(int socket, std::chrono::milliseconds limit) {
  int flags = fcntl(socket, F_GETFL);
  if (flags < 0 || fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  // Example: 2500 ms becomes 2 s and 500000 microseconds.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(limit - seconds);
  timeval receiveLimit{static_cast<time_t>(seconds.count()), static_cast<suseconds_t>(micros.count())};
  return setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &receiveLimit, sizeof receiveLimit) == 0;
}

}  // namespace

TcpConnection::TcpConnection(std::chrono::milliseconds timeLimit)
    : timeLimit_(std::max(timeLimit, std::chrono::milliseconds(1))) {}

TcpConnection::~TcpConnection() {
  if (socket_ >= 0) close(socket_);
}

TcpConnection::OpenResult TcpConnection::Open(const std::string& hostName, std::uint16_t port) {
  // An empty answer from the look-up, whatever its cause, is reported as HostNotFound.
  auto address = LookUpWithinLimit([hostName] { return FirstIPv4Address(hostName); }, timeLimit_);
  if (!address) return OpenResult::HostNotFound;
  // SOCK_CLOEXEC keeps programs started later from inheriting the socket.
  socket_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return OpenResult::NoSocket;
  return Connect(*address, port) ? OpenResult::Connected : OpenResult::ConnectFailed;
}

// Non-blocking only while connecting, so that the connect can end at the limit.
bool TcpConnection::Connect(std::uint32_t networkOrderAddress, std::uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = networkOrderAddress;
  auto deadline = Clock::now() + timeLimit_;
  // A local connect may finish at once; otherwise EINPROGRESS means the result arrives as
  // writability, and SO_ERROR then says whether it succeeded.
  if (connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    if (errno != EINPROGRESS || !WaitUntilWritable(socket_, deadline)) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  }
  return SetBlockingWithReceiveLimit(socket_, timeLimit_);
}

bool TcpConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a signal that
    // ends the process. send may take only part of the bytes; the rest goes in the next round.
    ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // Zero bytes sent counts as failure as well, so the loop cannot spin.
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::ptrdiff_t TcpConnection::Receive(char* buffer, std::size_t size) {
  for (;;) {
    // Blocks until data, a close or the SO_RCVTIMEO limit; a timeout fails with EAGAIN and is
    // reported as -1 like any error.
    ssize_t received = recv(socket_, buffer, size, 0);
    if (received >= 0) return received;
    if (errno != EINTR) return -1;
  }
}

std::ptrdiff_t TcpConnection::Receive(char* buffer, std::size_t size, std::chrono::milliseconds limit) {
  // While a transfer runs, bytes are mostly waiting already: take them without
  // first asking whether there are any.
  for (;;) {
    ssize_t received = recv(socket_, buffer, size, MSG_DONTWAIT);
    if (received >= 0) return received;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    break;
  }
  // Waits the shorter of the two limits: 200 ms asked with a 5000 ms time limit waits 200 ms. The
  // blocking read after it finds the bytes or the close at once.
  if (!WaitUntilReadable(socket_, Clock::now() + std::min(limit, timeLimit_))) return -1;
  return Receive(buffer, size);
}

}  // namespace tombal
