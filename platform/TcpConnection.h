#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tombal {

// One blocking IPv4 TCP connection. The name look-up, the connect and every
// receive end after the time limit, so a silent peer cannot hold the caller
// for ever.
class TcpConnection {
 public:
  // NoSocketLibrary: Windows' sockets library did not start; Linux has none to start.
  enum class OpenResult { Connected, NoSocketLibrary, HostNotFound, NoSocket, ConnectFailed };

  explicit TcpConnection(std::chrono::milliseconds timeLimit);  // at least 1 ms
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Looks the name up (a dotted IPv4 address is accepted too), creates the
  // socket and connects to the first IPv4 address of the answer.
  OpenResult Open(const std::string& hostName, std::uint16_t port);

  // Sends every byte; false when the connection failed first.
  bool Send(std::string_view bytes);

  // Up to size bytes. 0 once the peer closed the connection; -1 after an
  // error or when no byte came within the time limit.
  std::ptrdiff_t Receive(char* buffer, std::size_t size);
  // The same, waiting no longer than the given limit either (-1 after it).
  std::ptrdiff_t Receive(char* buffer, std::size_t size, std::chrono::milliseconds limit);

 private:
  bool Connect(std::uint32_t networkOrderAddress, std::uint16_t port);

  std::chrono::milliseconds timeLimit_;
#ifdef _WIN32
  std::uintptr_t socket_ = ~std::uintptr_t{0};  // Winsock's SOCKET; all ones is INVALID_SOCKET
  bool libraryStarted_ = false;
#else
  int socket_ = -1;
#endif
};

}  // namespace tombal
