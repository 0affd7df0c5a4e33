#include <gtest/gtest.h>

#include "engine/RunUpdate.h"
#include "engine/UpdateRun.h"
#include "platform/TextConversion.h"
#include "tests/engine/MemoryProduct.h"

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

const std::wstring kRecoveredLine = L"\r\nThe last update was interrupted. Restoring the previous state ... ok\r\n";

class CrashSweep : public MemoryProduct {
 protected:
  void SetUp() override {
    PublishPackage(kScript, {{"user/newdir/new.dat", "new data"},
                             {"system/main.bin", "new main program"},
                             {"user/maps/keep.map", "new keep map"},
                             {"user/late.dat", "late data"}});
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
      EXPECT_TRUE(recovery.texts.empty() || recovery.Transcript() == kRecoveredLine) << ToUtf8(recovery.Transcript());
      const MemoryPlatform::Tree recovered = State(platform);
      if (recovered == clean) {
        ++sweep.completeAfterRecovery;
      } else {
        EXPECT_EQ(recovered, before);
      }

      if (lastStepFails) {
        // The next attempt fails again: its rollback brings back the
        // original bytes, never those of the attempt that was cut short.
        WindowRecorder failing;
        EXPECT_EQ(Run(platform, failing), InstallAborted);
        EXPECT_EQ(Product(State(platform)), Product(before));
      }
      platform.ClearFaults();
      WindowRecorder following;
      EXPECT_EQ(Run(platform, following), InstallOk);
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
        if (recovered != clean) {
          EXPECT_EQ(recovered, before);
        }
        ++crashPoints;
        if (::testing::Test::HasFailure()) return crashPoints;
      }
    }
    return crashPoints;
  }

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

// The two recovery sweeps are the longest tests; apart, they can run side by side.
TEST_F(CrashSweep, ARecoveryOfAFailingUpdateCutShortAtAnyPointIsRecoveredByTheNextStart) {
  const long crashPoints = SweepRecovery(true);
  EXPECT_GT(crashPoints, 0);
  std::printf("crash points in recoveries of the failing update: %ld\n", crashPoints);
}

TEST_F(CrashSweep, ARecoveryOfASucceedingUpdateCutShortAtAnyPointIsRecoveredByTheNextStart) {
  const long crashPoints = SweepRecovery(false);
  EXPECT_GT(crashPoints, 0);
  std::printf("crash points in recoveries of the succeeding update: %ld\n", crashPoints);
}

}  // namespace
}  // namespace tombal::testing
