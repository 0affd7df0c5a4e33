/*
 * Runs test code in a forked child that has its own network and mount namespaces, so name look-ups
 * there read only the given resolv.conf and hosts texts and can reach only loopback.
 * RunWithPrivateResolver writes both texts to a temporary folder and forks. The child unshares,
 * makes its mounts private, bind-mounts the files over the system ones, brings lo up, then exits
 * with body's result. StartSlowNameServer is meant to be called from body, because the port 53 it
 * binds then lies in the child's namespace.
 */
#include "tests/net/PrivateResolver.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/TempDir.h"

namespace tombal::testing {

namespace {

// A new network namespace starts with lo down. The current flags are read first and IFF_UP is
// added to them, and the comma expression only sets the flags if that read succeeded.
bool BringLoopbackUp() {
  int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = socket >= 0 && ioctl(socket, SIOCGIFFLAGS, &request) == 0 &&
            (request.ifr_flags |= IFF_UP, ioctl(socket, SIOCSIFFLAGS, &request) == 0);
  close(socket);
  return up;
}

bool BindOver(const std::string& file, const char* target) {
  return mount(file.c_str(), target, nullptr, MS_BIND, nullptr) == 0;
}

int IsolateAndRun(const std::string& resolvConf, const std::string& hosts, const std::function<int()>& body) {
  if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return 200;
  // Nothing mounted here may reach the rest of the system.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 201;
  // Bind mounts cover the existing files only in this namespace, so the child's resolver reads the
  // test texts.
  if (!BindOver(resolvConf, "/etc/resolv.conf") || !BindOver(hosts, "/etc/hosts")) return 202;
  if (!BringLoopbackUp()) return 203;
  return body();
}

// The answer repeats the question and adds one A record pointing back at it.
std::string AnswerTo(const char* query, std::size_t size) {
  static const char kHeader[] = {'\x81', '\x80', 0, 1, 0, 1, 0, 0, 0, 0};
  static const char kRecord[] = {'\xC0', '\x0C', 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
  // The reply begins with the query's own first two bytes, which a DNS client matches against its
  // question. Next come the fixed header bytes, then the query from byte 12 onward, then the fixed
  // record.
  std::string answer(query, 2);
  answer.append(kHeader, sizeof kHeader);
  answer.append(query + 12, size - 12);
  answer.append(kRecord, sizeof kRecord);
  return answer;
}

void AnswerLate(int socket, std::chrono::milliseconds delay) {
  char query[512];
  for (;;) {
    sockaddr_in client{};
    socklen_t length = sizeof client;
    ssize_t got = recvfrom(socket, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&client), &length);
    // Receive errors (-1) and datagrams with nothing past the 12-byte header are skipped, which
    // also keeps size - 12 in AnswerTo from wrapping.
    if (got <= 12) continue;
    // One thread serves every query, so queries sent together are answered one after another: with
    // a 2 s delay, the third reply comes about 6 s after all three arrive.
    std::this_thread::sleep_for(delay);
    std::string answer = AnswerTo(query, static_cast<std::size_t>(got));
    sendto(socket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&client), length);
  }
}

}  // namespace

int RunWithPrivateResolver(const std::string& resolvConf, const std::string& hosts, const std::function<int()>& body) {
  TempDir files;
  WriteFileBytes(files.Join("resolv.conf"), resolvConf);
  WriteFileBytes(files.Join("hosts"), hosts);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // _exit skips the child's destructors and atexit handlers, so only the parent runs them.
  if (child == 0) _exit(IsolateAndRun(files.Join("resolv.conf"), files.Join("hosts"), body));
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives -1, kept apart from body's results and the set-up codes 200
  // to 203.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StartSlowNameServer(std::chrono::milliseconds delay) {
  int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(53);
  if (socket < 0 || bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot bind the name server's port");
  }
  // The thread is detached and never closes the socket, so the server lasts until the child
  // process ends.
  std::thread(AnswerLate, socket, delay).detach();
}

}  // namespace tombal::testing
