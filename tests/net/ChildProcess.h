#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace tombal::testing {

// A program a test runs beside itself, such as a server. It is asked to end
// (SIGTERM) and reaped when the object goes, and it gets SIGTERM too if the
// test process dies first.
class ChildProcess {
 public:
  // keptDescriptor, when not -1, stays open in the child under its number.
  ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
               int keptDescriptor = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Running();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

bool ProgramInstalled(const std::string& path);

}  // namespace tombal::testing
