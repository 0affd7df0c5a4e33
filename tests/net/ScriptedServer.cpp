/*
 * Runs a one-connection TCP server on a background thread that plays a list of ServerSteps, which
 * the free functions build. The constructor opens a loopback listener with backlog 1 and starts
 * Serve. Serve waits for a client, can read the request head into request_, and then runs each
 * step in order until Close or Reset ends it. Request() and the destructor both join the thread,
 * so request_ is read only after Serve has stopped writing it.
 */
#include "tests/net/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/LoopbackSocket.h"

namespace tombal::testing {

// repeat lets one step send the same bytes many times; every other step uses 1.
ServerStep Send(std::string bytes, std::size_t repeat) {
  return {ServerStep::Action::Send, std::move(bytes), {}, repeat};
}
ServerStep Pause(std::chrono::milliseconds pause) { return {ServerStep::Action::Pause, {}, pause, 1}; }
ServerStep Close() { return {ServerStep::Action::Close, {}, {}, 1}; }
ServerStep Reset() { return {ServerStep::Action::Reset, {}, {}, 1}; }
ServerStep WaitForPeerClose() { return {ServerStep::Action::WaitForPeerClose, {}, {}, 1}; }

namespace {

// A client that never comes or never closes must not hang the test.
constexpr int kGiveUpSeconds = 10;

// recv returns 0 when the peer closes, and -1 once the SO_RCVTIMEO that Serve sets runs out, so
// this loop waits at most about 10 s between bytes.
void DrainUntilClosed(int connection) {
  char buffer[4096];
  while (recv(connection, buffer, sizeof buffer, 0) > 0) {
  }
}

// A zero linger time makes close send a reset instead of an orderly FIN.
void ResetConnection(int connection) {
  linger abortive{1, 0};
  setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  close(connection);
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<ServerStep> script, bool readRequestFirst) {
  listener_ = BoundLoopbackSocket(port_, 1);
  thread_ = std::thread(&ScriptedServer::Serve, this, std::move(script), readRequestFirst);
}

ScriptedServer::~ScriptedServer() {
  // Ends a wait for a client that never came.
  shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  close(listener_);
}

const std::string& ScriptedServer::Request() {
  // Later calls find the thread already joined and just return the stored request.
  if (thread_.joinable()) thread_.join();
  return request_;
}

void ScriptedServer::Serve(std::vector<ServerStep> script, bool readRequestFirst) {
  pollfd waiting{listener_, POLLIN, 0};
  // A timeout, an error, or the destructor's shutdown all end Serve without a connection.
  if (poll(&waiting, 1, kGiveUpSeconds * 1000) <= 0) return;
  int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return;
  int on = 1;
  setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  timeval giveUp{kGiveUpSeconds, 0};
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &giveUp, sizeof giveUp);
  if (readRequestFirst) ReadRequestHead(connection, request_);
  for (const ServerStep& step : script) {
    switch (step.action) {
      case ServerStep::Action::Send:
        for (std::size_t i = 0; i < step.repeat; ++i) SendAll(connection, step.bytes);
        break;
      case ServerStep::Action::Pause:
        std::this_thread::sleep_for(step.pause);
        break;
      case ServerStep::Action::WaitForPeerClose:
        DrainUntilClosed(connection);
        break;
      case ServerStep::Action::Reset:
        ResetConnection(connection);
        // Returning here keeps the connection from being closed a second time below.
        return;
      case ServerStep::Action::Close:
        close(connection);
        return;
    }
  }
  close(connection);
}

}  // namespace tombal::testing
