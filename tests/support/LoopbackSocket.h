#pragma once
#include <cstdint>
#include <string>

namespace tombal::testing {

// A TCP socket bound to 127.0.0.1 on a free port, listening when backlog >= 0
// (else it only holds the port). Throws when that is impossible.
int BoundLoopbackSocket(std::uint16_t& port, int backlog);

// Sends all bytes, or as many as the peer takes before it goes away.
void SendAll(int connection, const std::string& bytes);

// Receives until the blank line that ends a request head, or the peer stops.
void ReadRequestHead(int connection, std::string& request);

}  // namespace tombal::testing
