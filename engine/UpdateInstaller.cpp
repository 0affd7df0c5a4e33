/*
 * Installs one package from the version list. It checks the entry, then reuses or downloads the
 * package, hashing it when keys are required. It extracts and parses the package's update script
 * and runs each step under the update journal. A step failure rolls back the steps that may have
 * changed files, newest first. After all steps, the new configuration is written and the journal
 * finished. Every failure returns InstallAborted, and the log opened at the start is left for the
 * caller to close.
 */
#include <algorithm>
#include <optional>

#include "ui/MessageCatalogue.h"
#include "crypto/Sha256.h"
#include "engine/HashingSink.h"
#include "engine/Leftovers.h"
#include "engine/PackageName.h"
#include "formats/HexDigest.h"
#include "engine/UpdateRun.h"
#include "platform/OsPath.h"
#include "platform/TextConversion.h"
#include "steps/PackageExtractor.h"

namespace tombal {

namespace {

const wchar_t* const kScriptEntry = L"update_script.vmq";

// 1 << 20 = 1048576 bytes of room kept beyond twice the package size.
constexpr std::uint64_t kUnpackReserve = 1 << 20;

std::wstring DownloadLine(const VersionEntry& entry) {
  return Msg(MsgDownloadingPrefix) + entry.name + Msg(MsgDownloadingSuffix);
}

// Room for the package and for what it unpacks. A system that cannot tell
// its free space is not stopped on that account.
bool HasRoomFor(const VersionEntry& entry, std::optional<std::uint64_t> freeSpace) {
  // A negative listed size counts as 0. Example: a size of 10485760 needs 2 * 10485760 + 1048576 =
  // 22020096 free bytes.
  const auto listed = static_cast<std::uint64_t>(std::max<std::int32_t>(entry.size, 0));
  return !freeSpace || *freeSpace >= 2 * listed + kUnpackReserve;
}

}  // namespace

// Opens this version's log before any check, so even a refusal is logged; returns an
// InstallResult.
int UpdateRun::InstallUpdate(const VersionEntry& entry) {
  const std::wstring& data = paths_.InstallPathData;
  platform_.MakeFolder(data + L"Update\\Logs");
  log_.OpenLog(data + L"Update\\Logs\\" + std::to_wstring(entry.version) + L".txt", entry.name, osVersion_.major,
               osVersion_.minor);

  // Versions from 18 on need Windows 7 or later. InstallNewer reports this case and closes the
  // log.
  if (entry.version >= 18 && !isWindows7OrLater_) return InstallNeedsWindows7;

  // The name becomes part of local paths below, so separators, "." and ".." are refused before any
  // file is touched.
  if (!IsPlainPackageName(entry.data))
    return RefuseBeforeDownload(
        entry, L"Error: Package file name refused, it is not a plain file name: \"" + entry.data + L"\"");
  // In a signed build every package needs a parsable digest; DownloadMatches relies on this check
  // when it reads the digest.
  if (keys_.required && !ParseSha256Hex(entry.sha256))
    return RefuseBeforeDownload(entry, L"Error: The signed version list gives no SHA-256 for this package.");

  // Done before the journal is begun, while no recorded change of this attempt exists.
  RemoveLeftoversOfFormerRuns();
  downloader_.SetPath(PackageServerPath(entry.data));
  platform_.MakeFolder(data + L"Update\\Packages");
  const std::wstring packagePath = data + L"Update\\Packages\\" + entry.data;
  // The download goes to a .tmp file, which gets the package name only once it is complete and
  // checked.
  downloader_.SetLocalFile(ToOsPath(packagePath + L".tmp"));
  // A Package::Failed result has already been reported to the window and the log.
  if (ObtainPackage(entry, packagePath) == Package::Failed) return InstallAborted;

  window_.AddText(Msg(MsgProcessingUpdate));
  UpdateScript script;
  if (ReadScript(packagePath, script) != 0) return InstallAborted;

  // The journal is started before the first step, so a crash in the middle of a step can be undone
  // at the next start.
  if (!journal_.Begin(entry.version, entry.name)) {
    ReportInstallFailure(MsgErrWriteFile);
    log_.WriteLog(L"Error: Update journal couldn't be written.");
    return InstallAborted;
  }
  log_.WriteLog(L"\r\nProcessing update steps...\r\n--------------------------\r\n");
  bool restart = false;
  for (std::size_t index = 0; index < script.steps.size(); ++index) {
    // The step's number is recorded before the step runs. If recording fails, step index has not
    // run, so only the steps before it are undone.
    if (!journal_.StepStarts(index + 1)) {
      ReportInstallFailure(MsgErrWriteFile);
      log_.WriteLog(L"Error: Couldn't write the update journal\r\n");
      log_.WriteLog(L"Rollback required and starting at the last step\r\n");
      return RollBack(script.steps, index, entry.version);
    }
    int result = executor_.ExecuteStep(script.steps[index], packagePath, entry.version);
    // The failing step may have written files, so it is undone too: index + 1 steps.
    if (result == StepFailedAfterWrite) {
      log_.WriteLog(L"Rollback required and starting at this step\r\n");
      return RollBack(script.steps, index + 1, entry.version);
    }
    // The failing step changed nothing, so only the earlier steps are undone. Example: a failure
    // in the third step (index 2) undoes steps 2 and 1.
    if (result == StepFailedUnchanged) {
      log_.WriteLog(L"Rollback required and starting at the last step\r\n");
      return RollBack(script.steps, index, entry.version);
    }
    if (result == StepRestartWanted) restart = true;
  }

  log_.WriteLog(L"Updating configuration data\r\n");
  // ConfigWillBeWritten saves Update.ini's present bytes into the journal first. If that fails,
  // the short-circuit keeps the configuration from being written.
  if (!journal_.ConfigWillBeWritten() || WriteLocalConfig(entry.version, entry.name) != 0) {
    log_.WriteLog(L"Couldn't update configuration data. Rolling back the whole update\r\n");
    return RollBack(script.steps, script.steps.size(), entry.version);
  }
  // Once the configuration is durable the update is complete; a journal that
  // could not be finished is finished by the next start.
  journal_.ConfigWritten();
  journal_.Finish();
  window_.AddText(Msg(MsgOk));
  return restart ? InstallRestartRequired : InstallOk;
}

// Shows the same download line, failure and not-installed message as a failed download, and logs
// the given reason.
int UpdateRun::RefuseBeforeDownload(const VersionEntry& entry, const std::wstring& reason) {
  window_.AddText(DownloadLine(entry));
  window_.AddText(Msg(MsgFailed));
  window_.AddText(Msg(MsgErrUpdateNotInstalled) + entry.name + L"\r\n");
  log_.WriteLog(reason);
  return InstallAborted;
}

UpdateRun::Package UpdateRun::ObtainPackage(const VersionEntry& entry, const std::wstring& packagePath) {
  // A leftover is reused only when it matches; otherwise DownloadPackage deletes it first.
  if (LeftoverMatches(entry, packagePath)) {
    window_.AddText(DownloadLine(entry));
    window_.AddText(Msg(MsgOk));
    log_.WriteLog(L"Update package already exists:\r\n------------------------------\r\nFile  : " + packagePath +
                  L"\r\n\r\n");
    return Package::Ready;
  }
  return DownloadPackage(entry, packagePath);
}

// A package from a former run is used when its size is the listed one and, in
// a signed build, its SHA-256 too.
bool UpdateRun::LeftoverMatches(const VersionEntry& entry, const std::wstring& packagePath) {
  auto existing = platform_.OpenForReading(packagePath);
  // A missing file or a different size rules the leftover out without hashing.
  if (!existing || existing->Size() != entry.size) return false;
  if (!keys_.required) return true;
  const auto digest = Sha256OfFile(*existing);
  return digest && digest == ParseSha256Hex(entry.sha256);
}

UpdateRun::Package UpdateRun::DownloadPackage(const VersionEntry& entry, const std::wstring& packagePath) {
  // A partial download of a former run is of no use: the download starts over.
  const std::wstring downloadPath = packagePath + L".tmp";
  // The finished package is deleted as well, since LeftoverMatches found it absent or unusable.
  platform_.DeleteFile(packagePath);
  platform_.DeleteFile(downloadPath);
  window_.AddText(DownloadLine(entry));
  log_.WriteLog(L"Downloading update package:\r\n---------------------------\r\nFile  : " + entry.data +
                L"\r\nServer: " + FromLatin1(downloader_.GetHost()) + L"\r\nProxy : " +
                FromLatin1(downloader_.GetProxy()) + L"\r\nPort  : " + std::to_wstring(downloader_.GetPort()) +
                L"\r\n\r\n");
  progress_.SetTotal(entry.size);
  // The listed size bounds the download, so a server cannot fill the disk.
  downloader_.SetSizeLimit(std::max<std::int32_t>(entry.size, 0));
  // Only a signed build hashes; an unsigned one never touches libgcrypt.
  std::optional<HashingSink> received;
  // emplace creates the sink inside received; the sink is detached again below, before received
  // goes out of scope.
  if (keys_.required) downloader_.SetBodySink(&received.emplace());
  // Too little free space is reported as DownloadFileNotWritable without contacting the server.
  int code = HasRoomFor(entry, platform_.FreeSpace(paths_.InstallPathData + L"Update\\Packages"))
                 ? downloader_.Download()
                 : DownloadFileNotWritable;
  downloader_.SetBodySink(nullptr);
  window_.SetProgress(0);
  if (code != DownloadOk) {
    platform_.DeleteFile(downloadPath);
    window_.AddText(Msg(MsgFailed));
    window_.AddText(Msg(MsgErrUpdateNotInstalled) + entry.name + L"\r\n");
    log_.WriteLog(L"Error: File download aborted. Code: " + std::to_wstring(code));
    return Package::Failed;
  }
  // received holds a value only in a signed build, so an unsigned build skips this check.
  if (received && !DownloadMatches(entry, *received)) {
    // Nothing may ever be taken out of a package that failed its check.
    platform_.DeleteFile(downloadPath);
    window_.AddText(Msg(MsgFailed));
    window_.AddText(Msg(MsgErrUpdateNotInstalled) + entry.name + L"\r\n");
    return Package::Failed;
  }
  // Only a complete, checked download gets the final name, which LeftoverMatches looks for in a
  // later run.
  platform_.RenameFile(downloadPath, packagePath);
  window_.AddText(Msg(MsgOk));
  return Package::Ready;
}

bool UpdateRun::DownloadMatches(const VersionEntry& entry, HashingSink& received) {
  // InstallUpdate refused entries without a parsable digest when keys are required, so the
  // optional holds a value here.
  const Sha256Digest expected = *ParseSha256Hex(entry.sha256);
  const Sha256Digest actual = received.Digest();
  // Both the byte count and the digest must equal the listed ones.
  if (received.ByteCount() == entry.size && actual == expected) return true;
  log_.WriteLog(L"Error: Update package failed verification.\r\nExpected size   : " + std::to_wstring(entry.size) +
                L"\r\nActual size     : " + std::to_wstring(received.ByteCount()) + L"\r\nExpected SHA-256: " +
                ToHex(expected) + L"\r\nActual SHA-256  : " + ToHex(actual));
  return false;
}

void UpdateRun::ReportInstallFailure(MessageKey error) {
  window_.AddText(Msg(MsgFailed));
  window_.AddText(Msg(error));
}

int UpdateRun::ReadScript(const std::wstring& packagePath, UpdateScript& script) {
  const std::wstring scriptPath = paths_.InstallPathData + L"Update\\update_script.vmq";
  log_.WriteLog(L"Extracting update script\r\n");
  int extracted = ExtractFromPackage(platform_, log_, packagePath, kScriptEntry, scriptPath);
  // An unreadable entry points to a damaged package; any other failure is treated as a failure to
  // write the script file.
  if (extracted == ExtractEntryUnreadable) {
    ReportInstallFailure(MsgErrOpenPackage);
    log_.WriteLog(L"Error: Update package is not readable.");
    return 1;
  }
  if (extracted != ExtractOk) {
    ReportInstallFailure(MsgErrWriteFile);
    log_.WriteLog(L"Error: Scriptfile couldn't be written.");
    return 1;
  }
  log_.WriteLog(L"Extraction ok\r\n");

  if (int code = reader_.ReadTagFile(scriptPath); code != TagReadOk) {
    ReportInstallFailure(MsgErrScriptUnreadable);
    log_.WriteLog(L"Error: Scriptfile is not readable or corrupted. Code: " + std::to_wstring(code));
    return 1;
  }
  script = ParseUpdateScript(reader_.tokens());
  if (script.resultCode != ScriptOk) {
    ReportInstallFailure(MsgErrScriptUnreadable);
    log_.WriteLog(L"Error: Scriptfile is corrupted or contains errors. Code: " + std::to_wstring(script.resultCode));
    return 1;
  }
  return 0;
}

// Undoes steps [0, stepsToUndo), newest first.
int UpdateRun::RollBack(const std::vector<UpdateStep>& steps, std::size_t stepsToUndo, std::int32_t version) {
  window_.AddText(Msg(MsgRecovering));
  log_.WriteLog(L"\r\nRollback started...\r\n-------------------\r\n");
  // Example: a stepsToUndo of 3 undoes steps[2], steps[1], then steps[0]; a value of 0 undoes
  // nothing.
  for (std::size_t index = stepsToUndo; index > 0; --index) rollback_.UndoStep(steps[index - 1], version);
  log_.WriteLog(L"\r\nRollback successful\r\n");
  // The journal goes once the undo is done, so the next start does not roll the update back again.
  journal_.Finish();
  window_.AddText(Msg(MsgOk));
  return InstallAborted;
}

// Temporary files that a crash left where no journal names them: beside
// Update.ini, the script and the journal, among the packages and in the undo
// store.
void UpdateRun::RemoveLeftoversOfFormerRuns() {
  const std::wstring update = paths_.InstallPathData + L"Update\\";
  RemoveLeftovers(platform_, update);
  RemoveLeftovers(platform_, update + L"Packages");
  RemoveLeftoversBelow(platform_, update + L"Undo");
}

}  // namespace tombal
