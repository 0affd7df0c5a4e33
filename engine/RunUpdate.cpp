/*
 * Drives one worker run from start to end. It reads the install folders, language and OS version,
 * recovers a cut-short update, loads the local configuration, fetches the version list, lists the
 * newer packages with their sizes, then installs them one by one. Each failure shows a catalogue
 * message and ends the run with RunAborted. A package that needs a restart relaunches update.exe
 * and closes the window.
 */
#include "engine/RunUpdate.h"

#include <charconv>

#include "ui/MessageCatalogue.h"
#include "engine/UpdateRun.h"
#include "engine/VersionListMessage.h"

namespace tombal {

namespace {

// Size in MB with two decimals and a full stop, whatever the locale.
std::wstring Megabytes(std::int32_t bytes) {
  char text[32];
  // Example: 3670016 bytes / 1048576.0 = 3.5, written as "3.50".
  auto end = std::to_chars(text, text + sizeof text, bytes / 1048576.0, std::chars_format::fixed, 2).ptr;
  return std::wstring(text, end);
}

// Only versions strictly above the installed one count, so an equal version is skipped.
bool IsNewer(const VersionEntry& entry, std::int32_t installed) { return installed < entry.version; }

int InstallNewer(UpdateRun& run, const std::vector<VersionEntry>& entries, std::int32_t installed) {
  // The list is walked from its end, so its last entry is tried first. Each installation has its
  // own log, which is closed here or in one of the branches below.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (!IsNewer(*entry, installed)) continue;
    int result = run.InstallUpdate(*entry);
    if (result == InstallAborted) {
      run.log().WriteLog(L"\r\nUpdate aborted!");
      run.log().CloseLog();
      return RunAborted;
    }
    if (result == InstallNeedsWindows7) {
      run.log().WriteLog(L"Unable to proceed update: requires at least Windows 7 SP1.");
      run.log().CloseLog();
      return RunNeedsWindows7;
    }
    run.log().WriteLog(L"Update installed successfully.");
    // The loop stops after the first package that needs a restart. Later packages are left for the
    // relaunched update.exe.
    if (result == InstallRestartRequired) {
      run.log().WriteLog(L"\r\n\r\nRestart required ...");
      run.log().CloseLog();
      run.platform().Sleep(4000);
      run.platform().StartProgram(run.GetProgramFolder() + L"update.exe", L"", ProgramWait::No);
      run.window().RequestClose();
      return RunDone;
    }
    run.log().CloseLog();
  }
  return RunDone;
}

}  // namespace

int RunUpdate(Platform& platform, WindowOperations* frame, const UpdateKeys& keys) {
  UpdateRun run(platform, keys);
  run.AttachWindow(frame);
  WindowOperations& window = run.window();

  if (run.ReadInstallPaths() != 0) {
    window.AddText(Msg(MsgErrRegistry));
    return RunAborted;
  }
  run.ReadLanguage();
  run.QuerySystemVersion();
  window.AddText(Msg(MsgProgramVersion));
  window.AddText(Msg(MsgPreparing));
  platform.Sleep(6000);
  // After the wait, when the launcher has ended: recovery may restore its file.
  if (run.RecoverInterruptedUpdate() != 0) return RunAborted;

  if (run.ReadLocalConfig() != 0) {
    window.AddText(Msg(MsgErrConfigDamaged));
    return RunAborted;
  }
  const LocalConfig config = run.GetLocalConfig();
  if (config.versionMissing) {
    window.AddText(Msg(MsgErrLocalVersion));
    return RunAborted;
  }

  const VersionListResult list = run.FetchVersionList();
  if (auto message = VersionListMessage(list.code)) {
    window.AddText(Msg(*message));
    return RunAborted;
  }

  window.AddText(Msg(MsgInstalledVersion) + std::to_wstring(config.version) + L"\r\n" + Msg(MsgLastUpdate) +
                 config.text + L"\r\n");
  window.AddText(Msg(MsgAvailableUpdates));
  bool anyNewer = false;
  // Uses the same order and filter as InstallNewer, so the packages listed here are the ones it
  // will try.
  for (auto entry = list.entries.rbegin(); entry != list.entries.rend(); ++entry) {
    if (!IsNewer(*entry, config.version)) continue;
    anyNewer = true;
    window.AddText(entry->name + Msg(MsgSize) + Megabytes(entry->size) + L" MB\r\n");
  }
  platform.Sleep(2000);
  if (!anyNewer) {
    window.AddText(Msg(MsgNone));
    return RunDone;
  }
  return InstallNewer(run, list.entries, config.version);
}

}  // namespace tombal
