/*
 * Starts a program with fork and execve; its environment is the extra entries followed by the
 * test's own. Every string and pointer array is built before fork. The child asks for SIGTERM on
 * its parent's death and exits with 127 if execve fails. Running polls without blocking and
 * records a reap, so the destructor signals and waits only for a child not yet reaped.
 */
#include "tests/net/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace tombal::testing {

namespace {

// Built before fork: the child may only make async-signal-safe calls.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                           int keptDescriptor) {
  std::vector<std::string> argumentTexts = arguments;
  std::vector<std::string> environmentTexts = extraEnvironment;
  for (char** entry = environ; *entry; ++entry) environmentTexts.emplace_back(*entry);
  std::vector<char*> argv = PointersTo(argumentTexts);
  std::vector<char*> envp = PointersTo(environmentTexts);
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Checked after prctl: had the parent died before that call, no signal would ever come.
    if (getppid() != parent) _exit(127);
    // Clears close-on-exec so the descriptor survives execve.
    if (keptDescriptor >= 0) fcntl(keptDescriptor, F_SETFD, 0);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (reaped_) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool ChildProcess::Running() {
  int status = 0;
  if (!reaped_ && waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

bool ProgramInstalled(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace tombal::testing
