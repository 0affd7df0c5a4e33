#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tombal::testing {

// One thing the scripted server does on its connection.
struct ServerStep {
  enum class Action { Send, Pause, Close, Reset, WaitForPeerClose };
  Action action;
  std::string bytes;                  // Send
  std::chrono::milliseconds pause{};  // Pause
  std::size_t repeat = 1;             // Send: how many times the bytes go out
};

ServerStep Send(std::string bytes, std::size_t repeat = 1);
ServerStep Pause(std::chrono::milliseconds pause);
ServerStep Close();             // orderly end of the connection
ServerStep Reset();             // abortive close: the peer sees a reset
ServerStep WaitForPeerClose();  // sends nothing more until the peer closes (10 s at most)

// A TCP server on 127.0.0.1 (ephemeral port) that accepts one connection,
// reads the request up to its blank line unless told not to, then plays the
// script byte by byte. It gives up on a client that does not connect
// within 10 s. Each Send is its own segment (TCP_NODELAY), so with a
// Pause between them the client receives them as separate blocks. A script
// that does not end the connection closes it at the end.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<ServerStep> script, bool readRequestFirst = true);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Waits until the script has run; the request bytes as received.
  const std::string& Request();

 private:
  void Serve(std::vector<ServerStep> script, bool readRequestFirst);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::string request_;
  std::thread thread_;
};

}  // namespace tombal::testing
