#pragma once
#include <cstdint>
#include <string>

namespace tombal::testing {

#ifdef _WIN32
using SocketHandle = std::uintptr_t;  // Winsock's SOCKET
#else
using SocketHandle = int;
#endif

// A TCP socket bound to 127.0.0.1 on a free port, listening when backlog >= 0
// (else it only holds the port). Throws when that is impossible.
SocketHandle BoundLoopbackSocket(std::uint16_t& port, int backlog);

// Sends all bytes, or as many as the peer takes before it goes away.
void SendAll(SocketHandle connection, const std::string& bytes);

// Receives until the blank line that ends a request head, or the peer stops.
void ReadRequestHead(SocketHandle connection, std::string& request);

// Waits up to the given time for a connection to accept; true when one waits.
bool ConnectionWaiting(SocketHandle listener, int milliseconds);

void CloseSocket(SocketHandle socket);

}  // namespace tombal::testing
