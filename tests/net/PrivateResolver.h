#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace tombal::testing {

// Runs body in a child process with a mount and a network namespace of its
// own: only a loopback interface, and the given texts as /etc/resolv.conf and
// /etc/hosts. Returns the child's exit code (body's result); codes from 200 up
// say which part of the set-up failed; -1 if the child did not exit normally.
int RunWithPrivateResolver(const std::string& resolvConf, const std::string& hosts, const std::function<int()>& body);

// Inside such a child: a name server on 127.0.0.1 port 53 that answers every
// query with the address 127.0.0.1, each only after the delay. Lives as long
// as the process.
void StartSlowNameServer(std::chrono::milliseconds delay);

}  // namespace tombal::testing
