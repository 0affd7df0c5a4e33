#include <gtest/gtest.h>

#include <filesystem>

#include "engine/RunUpdate.h"
#include "engine/UpdateRun.h"
#include "platform/TextConversion.h"
#include "tests/support/MemoryPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRecorder.h"
#include "tests/support/ZipPackage.h"

namespace tombal::testing {
namespace {

// Adds a folder and a file into it, replaces a program, overwrites a file,
// removes a file, a folder and another file, runs a program, and adds one
// more file last: the step that fails when its target cannot be created.
const char* const kScript =
    "<add><folder>%usr%\\newdir</folder></add>"
    "<add><file>%usr%\\newdir\\new.dat</file></add>"
    "<replace><file>%sys%\\main.bin</file></replace>"
    "<add><file>%usr%\\maps\\keep.map</file></add>"
    "<remove><file>%usr%\\olddir\\gone.txt</file></remove>"
    "<remove><folder>%usr%\\olddir</folder></remove>"
    "<remove><file>%usr%\\maps\\old.map</file></remove>"
    "<execute><file>%sys%\\tools\\setup.exe /S</file></execute>"
    "<add><file>%usr%\\late.dat</file></add>";

class CrashSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    // The package reader reads the real file, the rest of the engine the
    // platform's copy at the same path.
    std::filesystem::create_directories(dir.Join("data/Update/Packages"));
    MakeZipPackage(dir.Join("data/Update/Packages/u11.zip"),
                   {{"update_script.vmq", kScript},
                    {"user/newdir/new.dat", "new data"},
                    {"system/main.bin", "new main program"},
                    {"user/maps/keep.map", "new keep map"},
                    {"user/late.dat", "late data"}});
    package = ReadFileBytes(dir.Join("data/Update/Packages/u11.zip"));
  }

  void InstallProduct(MemoryPlatform& platform) const {
    platform.registry = {{L"InstallPathPrg", prg}, {L"InstallPathData", data}};
    platform.AddFile(data + L"Update\\Update.ini",
                     "version=10\r\ntextindex=3\r\ntext=Update 10\r\nserver=updates\r\nproxy=\r\nport=80\r\n", 0600);
    platform.AddFile(data + L"Update\\Packages\\u11.zip", package);
    platform.AddFolder(data + L"Update\\Logs");
    platform.AddFile(prg + L"main.bin", "old main program", 0755);
    platform.AddFile(prg + L"tools\\setup.exe", "setup", 0755);
    platform.AddFile(data + L"maps\\keep.map", "old keep map", 0640);
    platform.AddFile(data + L"maps\\old.map", "old map", 0600);
    platform.AddFile(data + L"olddir\\gone.txt", "gone", 0644);
  }

  // The stages of a run that touch the disk, in RunUpdate's order; the
  // version list is left out: the update is given.
  int Run(MemoryPlatform& platform, WindowRecorder& window) const {
    UpdateRun run(platform);
    run.AttachWindow(&window);
    run.ReadInstallPaths();
    run.QuerySystemVersion();
    if (run.RecoverInterruptedUpdate() != 0) return RunAborted;
    run.ReadLocalConfig();
    if (run.GetLocalConfig().version >= 11) return RunDone;
    const VersionEntry entry{11, static_cast<std::int32_t>(package.size()), L"Update 11", L"u11.zip"};
    const int result = run.InstallUpdate(entry);
    run.log().CloseLog();
    return result;
  }

  int Recover(MemoryPlatform& platform, WindowRecorder& window) const {
    UpdateRun run(platform);
    run.AttachWindow(&window);
    run.ReadInstallPaths();
    run.QuerySystemVersion();
    return run.RecoverInterruptedUpdate();
  }

  // Everything but the logs and the script file, which a later run writes anew.
  MemoryPlatform::Tree State(const MemoryPlatform& platform) const {
    MemoryPlatform::Tree tree = platform.Snapshot();
    const std::wstring update = FromUtf8(dir.Join("data/Update/"));
    std::erase_if(tree, [&](const auto& node) {
      return node.first.rfind(update + L"Logs/", 0) == 0 || node.first == update + L"update_script.vmq";
    });
    return tree;
  }

  void FailLastStep(MemoryPlatform& platform) const { platform.FailCreating(data + L"late.dat"); }

  struct Sweep {
    long crashPoints = 0;
    long completeAfterRecovery = 0;
  };

  // Crashes the attempt at each of its mutating calls in turn, recovers,
  // then runs once more without the fault.
  Sweep SweepAttempt(bool lastStepFails) {
    MemoryPlatform reference;
    InstallProduct(reference);
    const MemoryPlatform::Tree before = State(reference);
    WindowRecorder ignored;
    EXPECT_EQ(Run(reference, ignored), InstallOk);
    const MemoryPlatform::Tree clean = State(reference);

    MemoryPlatform probe;
    InstallProduct(probe);
    if (lastStepFails) FailLastStep(probe);
    EXPECT_EQ(Run(probe, ignored), lastStepFails ? InstallAborted : InstallOk);
    const long calls = probe.mutatingCalls();

    Sweep sweep;
    for (long k = 1; k <= calls; ++k) {
      SCOPED_TRACE("crash at mutating call " + std::to_string(k));
      MemoryPlatform platform;
      InstallProduct(platform);
      if (lastStepFails) FailLastStep(platform);
      platform.CrashAt(k);
      WindowRecorder attempt;
      EXPECT_THROW(Run(platform, attempt), SimulatedCrash);
      platform.Restart();

      WindowRecorder recovery;
      EXPECT_EQ(Recover(platform, recovery), 0);
      const MemoryPlatform::Tree recovered = State(platform);
      if (recovered == clean) {
        ++sweep.completeAfterRecovery;
      } else {
        EXPECT_EQ(recovered, before);
      }

      platform.ClearFaults();
      WindowRecorder following;
      Run(platform, following);
      EXPECT_EQ(State(platform), clean);
      ++sweep.crashPoints;
      if (::testing::Test::HasFailure()) break;
    }
    return sweep;
  }

  // Crashes the attempt at each of its mutating calls, then the recovery at
  // each of its own; the recovery after that puts the state back all the same.
  long SweepRecovery(bool lastStepFails) {
    MemoryPlatform reference;
    InstallProduct(reference);
    const MemoryPlatform::Tree before = State(reference);
    WindowRecorder ignored;
    Run(reference, ignored);
    const MemoryPlatform::Tree clean = State(reference);

    long crashPoints = 0;
    for (long k = 1;; ++k) {
      MemoryPlatform probe;
      InstallProduct(probe);
      if (lastStepFails) FailLastStep(probe);
      probe.CrashAt(k);
      try {
        Run(probe, ignored);
        break;  // k is beyond the attempt's last mutating call
      } catch (const SimulatedCrash&) {
      }
      probe.Restart();
      const auto afterCrash = probe.Copy();
      Recover(probe, ignored);
      const long recoveryCalls = probe.mutatingCalls();
      for (long j = 1; j <= recoveryCalls; ++j) {
        SCOPED_TRACE("crash at mutating call " + std::to_string(k) + ", then in recovery at " + std::to_string(j));
        const auto platform = afterCrash->Copy();
        platform->CrashAt(j);
        EXPECT_THROW(Recover(*platform, ignored), SimulatedCrash);
        platform->Restart();
        WindowRecorder recovery;
        EXPECT_EQ(Recover(*platform, recovery), 0);
        const MemoryPlatform::Tree recovered = State(*platform);
        if (recovered != clean) EXPECT_EQ(recovered, before);
        ++crashPoints;
        if (::testing::Test::HasFailure()) return crashPoints;
      }
    }
    return crashPoints;
  }

  TempDir dir;
  std::wstring data = FromUtf8(dir.Join("data/"));
  std::wstring prg = FromUtf8(dir.Join("prg/"));
  std::string package;
};

TEST_F(CrashSweep, AFailingUpdateCutShortAtAnyPointIsUndoneAndThenInstalled) {
  const Sweep sweep = SweepAttempt(true);
  EXPECT_GT(sweep.crashPoints, 100);
  EXPECT_EQ(sweep.completeAfterRecovery, 0);
  std::printf("crash points of the failing update: %ld\n", sweep.crashPoints);
}

TEST_F(CrashSweep, AnUpdateCutShortAtAnyPointIsUndoneOrCompleteAndThenInstalled) {
  const Sweep sweep = SweepAttempt(false);
  // Only the calls after the new configuration was durable leave it installed.
  EXPECT_GT(sweep.completeAfterRecovery, 0);
  EXPECT_LT(sweep.completeAfterRecovery, sweep.crashPoints / 4);
  std::printf("crash points of the succeeding update: %ld, complete after recovery: %ld\n", sweep.crashPoints,
              sweep.completeAfterRecovery);
}

TEST_F(CrashSweep, ARecoveryCutShortAtAnyPointIsRecoveredByTheNextStart) {
  const long failing = SweepRecovery(true);
  const long succeeding = SweepRecovery(false);
  EXPECT_GT(failing, 0);
  EXPECT_GT(succeeding, 0);
  std::printf("crash points in recoveries: %ld (failing update), %ld (succeeding update)\n", failing, succeeding);
}

}  // namespace
}  // namespace tombal::testing
