/*
 * Runs small shell scripts through StartProgram to check three things: how arguments are passed,
 * that WaitForProgram blocks until the program ends, and that a started program gets a session of
 * its own. Also compares QuerySystemVersion with the kernel release that uname reports.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/linux/LinuxPlatform.h"
#include "platform/TextConversion.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

class StartProgramTest : public ::testing::Test {
 protected:
  // A script the platform starts as a program of its own.
  std::wstring Script(const std::string& name, const std::string& body) {
    const std::string path = dir.Join(name);
    // The shebang line lets the kernel run the file once chmod has made it executable. The
    // returned wide path is what StartProgram takes.
    WriteFileBytes(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return dir.Prefix() + FromUtf8(name);
  }

  TempDir dir;
  LinuxPlatform platform;
};

TEST_F(StartProgramTest, WaitLastsUntilTheProgramHasEnded) {
  std::filesystem::create_directory(dir.Join("with space"));
  const std::string marker = dir.Join("with space/marker");
  // The script sleeps before writing, so the marker only exists after WaitForProgram if the wait
  // really lasted until the end.
  const std::wstring script = Script("late.sh", "sleep 0.3\necho \"$#:$2\" > \"$1\"\n");

  // The marker path holds a blank and is quoted, so "2:second" proves it arrived as one argument,
  // the first of two.
  StartedProgram program = platform.StartProgram(script, L"\"" + FromUtf8(marker) + L"\" second", ProgramWait::Yes);
  ASSERT_TRUE(program.started);
  EXPECT_EQ(program.instanceCode, 42);
  platform.WaitForProgram(program);

  EXPECT_EQ(ReadFileBytes(marker), "2:second\n");
}

TEST_F(StartProgramTest, ProgramRunsInASessionOfItsOwn) {
  const std::string marker = dir.Join("session");
  // The sixth field of /proc/$$/stat is the session id of the shell running the script.
  const std::wstring script = Script("session.sh",
                                     "read -r pid comm state ppid pgrp sid rest < /proc/$$/stat\n"
                                     "echo \"$sid\" > \"$1\"\n");

  StartedProgram program = platform.StartProgram(script, FromUtf8(marker), ProgramWait::Yes);
  ASSERT_TRUE(program.started);
  platform.WaitForProgram(program);

  const int session = std::stoi(ReadFileBytes(marker));
  // Equal to its own process id means the program leads a new session; different from getsid(0)
  // means it left the test's session.
  EXPECT_EQ(session, program.processId);
  EXPECT_NE(session, getsid(0));
}

TEST_F(StartProgramTest, MissingProgramIsNotStarted) {
  StartedProgram program = platform.StartProgram(dir.Prefix() + L"missing.exe", L"", ProgramWait::Yes);
  EXPECT_FALSE(program.started);
  EXPECT_EQ(program.instanceCode, 2);
}

TEST(QuerySystemVersionTest, MatchesTheKernelRelease) {
  std::FILE* uname = popen("uname -r", "r");
  ASSERT_NE(uname, nullptr);
  unsigned major = 0, minor = 0;
  // Only the major and minor numbers of the release are read; the rest of the string is ignored.
  const int fields = std::fscanf(uname, "%u.%u", &major, &minor);
  pclose(uname);
  ASSERT_EQ(fields, 2);

  const SystemVersion version = LinuxPlatform().QuerySystemVersion();

  EXPECT_EQ(version.major, major);
  EXPECT_EQ(version.minor, minor);
  // isWindows7OrLater is expected to be true on Linux.
  EXPECT_TRUE(version.isWindows7OrLater);
}

}  // namespace
}  // namespace tombal
