// The Windows platform's system services against the real calls (under Wine
// here): registry in the 32-bit view, version, programs, executable path.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/ReadInstallPaths.h"
#include "platform/windows/WindowsPlatform.h"
#include "steps/InstallPaths.h"
#include "tests/windows/WindowsTestSupport.h"

namespace tombal {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::WideTempDir;

// Written by the test fixture with `reg add ... /reg:32` (and one value with
// /reg:64 only), see registry_values.sh.
const std::wstring kTestKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\WindowsTest";

std::wstring Repeated(wchar_t c, std::size_t count) { return std::wstring(count, c); }

TEST(WindowsRegistryTest, ValuesAreReadFromThe32BitViewIntoA260CharacterBuffer) {
  WindowsPlatform platform;
  const struct {
    const wchar_t* name;
    bool found;
    std::wstring value;
  } cases[] = {
      {L"Exact259", true, L"C:\\" + Repeated(L'p', 255) + L"\\"},
      {L"TooLong260", false, L""},
      {L"Empty", true, L""},
      {L"Wide", true, L"C:\\\u0414\u0430\u043D\u043D\u044B\u0435\\"},
      {L"Missing", false, L""},
      {L"Only64BitView", false, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::filesystem::path(c.name).string());
    std::wstring value = L"unchanged";
    EXPECT_EQ(platform.ReadRegistryValue(kTestKey, c.name, value, 260), c.found);
    EXPECT_EQ(value, c.found ? c.value : L"unchanged");
  }
}

TEST(WindowsRegistryTest, MissingKeyOrOtherRootIsNoValue) {
  WindowsPlatform platform;
  std::wstring value;
  EXPECT_FALSE(platform.ReadRegistryValue(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Missing", L"Exact259", value, 260));
  EXPECT_FALSE(platform.ReadRegistryValue(L"HKEY_CURRENT_USER\\SOFTWARE\\TOMBAL\\WindowsTest", L"Empty", value, 260));
}

// The whole read of the product's folders, as the run does it.
TEST(WindowsRegistryTest, InstallPathsOfTheProductKey) {
  WindowsPlatform platform;
  InstallPaths paths;
  ASSERT_EQ(ReadInstallPaths(platform, paths), 0);
  EXPECT_EQ(paths.InstallPathPrg, L"C:\\TOMBAL\\Programm\\");
  EXPECT_EQ(paths.InstallPathData, L"C:\\TOMBAL\\Daten \u00DC\\");
}

TEST(WindowsVersionTest, Windows7CountsFromServicePack1) {
  const struct {
    std::uint32_t major, minor, servicePack;
    bool windows7OrLater;
  } cases[] = {{5, 1, 3, false}, {6, 0, 2, false}, {6, 1, 0, false}, {6, 1, 1, true}, {6, 2, 0, true},
               {6, 3, 0, true},  {10, 0, 0, true}, {0, 0, 0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CountsAsWindows7OrLater(c.major, c.minor, c.servicePack), c.windows7OrLater)
        << c.major << "." << c.minor << " SP" << c.servicePack;
  }
}

// A fresh Wine prefix answers as Windows 7 with service pack 1.
TEST(WindowsVersionTest, QueryAnswersTheSystemsVersion) {
  SystemVersion version = WindowsPlatform().QuerySystemVersion();
  EXPECT_EQ(version.major, 6u);
  EXPECT_EQ(version.minor, 1u);
  EXPECT_TRUE(version.isWindows7OrLater);
}

TEST(WindowsStartUpTest, ExecutablePathIsTheRunningProgramsFullPath) {
  const std::wstring path = WindowsPlatform().ExecutablePath();
  EXPECT_EQ(path, testing::TestProgramFolder() + L"test_windows_platform.exe");
  EXPECT_EQ(path.substr(1, 2), L":\\");
}

// Wine runs every program with administrator rights.
TEST(WindowsStartUpTest, AdministratorRightsUnderWine) { EXPECT_TRUE(WindowsPlatform().IsUserAnAdmin()); }

TEST(WindowsStartUpTest, SleepWaitsAtLeastTheTimeAsked) {
  const auto start = std::chrono::steady_clock::now();
  WindowsPlatform().Sleep(60);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 55ms);
}

class WindowsProgramTest : public ::testing::Test {
 protected:
  const std::wstring child = testing::TestProgramFolder() + L"tombal_test_child.exe";
  WideTempDir dir;
  WindowsPlatform platform;
  const std::wstring marker = dir.Prefix() + L"\u65E5\u672C marker.txt";
};

// The wait lasts until the program has written its marker and ended, and the
// parameter string reaches it as the Windows command line rules split it.
TEST_F(WindowsProgramTest, WaitLastsUntilTheProgramHasEnded) {
  StartedProgram program =
      platform.StartProgram(child, L"\"" + marker + L"\" 400 first \"second one\" \u0416", ProgramWait::Yes);
  ASSERT_TRUE(program.started);
  EXPECT_GT(program.instanceCode, 32);
  ASSERT_NE(program.processHandle, nullptr);
  platform.WaitForProgram(program);
  EXPECT_EQ(ReadBytes(marker), "first\nsecond one\n\xD0\x96\n");
}

// The launcher and the restart do not wait: no process handle is kept, and
// the program runs on by itself.
TEST_F(WindowsProgramTest, ProgramNotWaitedForRunsWithoutAHandle) {
  StartedProgram program = platform.StartProgram(child, L"\"" + marker + L"\" 0 alone", ProgramWait::No);
  ASSERT_TRUE(program.started);
  EXPECT_GT(program.instanceCode, 32);
  EXPECT_EQ(program.processHandle, nullptr);
  for (int poll = 0; poll < 200 && ReadBytes(marker).empty(); ++poll) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ReadBytes(marker), "alone\n");
}

TEST_F(WindowsProgramTest, MissingProgramIsNotStarted) {
  StartedProgram program = platform.StartProgram(dir.Prefix() + L"missing.exe", L"", ProgramWait::Yes);
  EXPECT_FALSE(program.started);
  EXPECT_EQ(program.instanceCode, 2);  // file not found
  EXPECT_EQ(program.processHandle, nullptr);
  platform.WaitForProgram(program);
}

}  // namespace
}  // namespace tombal
