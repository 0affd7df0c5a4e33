/*
 * Opens an IPv4 TCP client connection that applies one time limit to the name lookup, the connect
 * and every receive, then sends and receives bytes on it. Open starts Winsock, creates the socket,
 * resolves the host through LookUpWithinLimit and connects. Send and both Receive overloads work
 * on the socket Open connected. The destructor closes that socket and balances the Winsock start,
 * so each TcpConnection owns its socket and is opened once.
 */
#include "platform/TcpConnection.h"

#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/LookupWithinLimit.h"

namespace tombal {

namespace {

constexpr WORD kSocketsVersion = MAKEWORD(2, 0);

// Address in network byte order. Each caller holds the library started.
std::optional<std::uint32_t> FirstIPv4Address(const std::string& name) {
  // Only the first address of an IPv4 answer is taken; a missing answer, another address family or
  // an empty address list gives nullopt.
  const hostent* answer = gethostbyname(name.c_str());
  if (!answer || answer->h_addrtype != AF_INET || !answer->h_addr_list[0]) return std::nullopt;
  std::uint32_t address;
  // The four bytes are copied as they stand, already in network order, into an aligned integer.
  std::copy_n(answer->h_addr_list[0], sizeof address, reinterpret_cast<char*>(&address));
  return address;
}

std::optional<std::uint32_t> LookUpOnThread(const std::string& name) {
  WSADATA data;
  // WSAStartup and WSACleanup are counted per process, so this pair stays balanced on its own,
  // whatever the connection itself has started.
  if (WSAStartup(kSocketsVersion, &data) != 0) return std::nullopt;
  auto address = FirstIPv4Address(name);
  WSACleanup();
  return address;
}

timeval AsTimeval(std::chrono::milliseconds limit) {
  // For example, 1500 ms gives 1 second and 500000 microseconds.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(limit - seconds);
  return timeval{static_cast<long>(seconds.count()), static_cast<long>(micros.count())};
}

bool SetBlocking(SOCKET socket, bool blocking) {
  u_long nonBlocking = blocking ? 0 : 1;
  return ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

// Writable means connected; a refused connect shows in the exception set.
bool WaitForConnect(SOCKET socket, std::chrono::milliseconds limit) {
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket, &writable);
  FD_SET(socket, &failed);
  timeval wait = AsTimeval(limit);
  // select returns 0 on timeout and SOCKET_ERROR on failure, and both end the wait as a failed
  // connect; Winsock ignores the first argument.
  if (select(0, nullptr, &writable, &failed, &wait) <= 0 || FD_ISSET(socket, &failed)) return false;
  int error = 0;
  int length = sizeof error;
  // SO_ERROR holds the outcome of the connect that select reported as writable.
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 && error == 0;
}

}  // namespace

// A zero or negative limit becomes 1 ms, so select and SO_RCVTIMEO always get a positive wait.
TcpConnection::TcpConnection(std::chrono::milliseconds timeLimit)
    : timeLimit_(std::max(timeLimit, std::chrono::milliseconds(1))) {}

TcpConnection::~TcpConnection() {
  // The socket is closed while the library is still started, and only then is the start balanced.
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  if (libraryStarted_) WSACleanup();
}

// In the order of the sockets library: start it, create the socket, look the
// name up, connect.
TcpConnection::OpenResult TcpConnection::Open(const std::string& hostName, std::uint16_t port) {
  WSADATA data;
  if (WSAStartup(kSocketsVersion, &data) != 0) return OpenResult::NoSocketLibrary;
  // This is set at once, so the destructor still cleans up when socket creation or the lookup
  // fails next.
  libraryStarted_ = true;
  socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) return OpenResult::NoSocket;
  auto address = LookUpWithinLimit([hostName] { return LookUpOnThread(hostName); }, timeLimit_);
  if (!address) return OpenResult::HostNotFound;
  return Connect(*address, port) ? OpenResult::Connected : OpenResult::ConnectFailed;
}

// Non-blocking only while connecting, so that the connect can end at the limit.
bool TcpConnection::Connect(std::uint32_t networkOrderAddress, std::uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = networkOrderAddress;
  if (!SetBlocking(socket_, false)) return false;
  if (connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    // A non-blocking connect that is still in progress fails with WSAEWOULDBLOCK. Any other error
    // ends the attempt, and an immediate success skips the wait.
    if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitForConnect(socket_, timeLimit_)) return false;
  }
  // Back in blocking mode, each recv ends after timeLimit_ milliseconds, which SO_RCVTIMEO takes
  // as a DWORD.
  const DWORD receiveLimit = static_cast<DWORD>(timeLimit_.count());
  return SetBlocking(socket_, true) && setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO,
                                                  reinterpret_cast<const char*>(&receiveLimit),
                                                  sizeof receiveLimit) == 0;
}

bool TcpConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Each send is capped at 2^30 bytes so that the length fits an int. A partial send loops on
    // the rest, and a result of 0 or an error returns false.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
    const int sent = send(socket_, bytes.data(), chunk, 0);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::ptrdiff_t TcpConnection::Receive(char* buffer, std::size_t size) {
  const int wanted = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
  const int received = recv(socket_, buffer, wanted, 0);
  // 0 means the peer closed the connection; a timeout from SO_RCVTIMEO or any other error gives
  // -1.
  return received < 0 ? -1 : received;
}

std::ptrdiff_t TcpConnection::Receive(char* buffer, std::size_t size, std::chrono::milliseconds limit) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket_, &readable);
  // The wait never exceeds the connection's own limit. A timeout and a select failure both give
  // -1, the same as a failed recv.
  timeval wait = AsTimeval(std::min(limit, timeLimit_));
  if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return -1;
  return Receive(buffer, size);
}

}  // namespace tombal
