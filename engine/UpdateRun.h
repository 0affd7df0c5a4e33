/*
 * Declares UpdateRun, which owns everything one update run shares: platform, keys, folders,
 * configuration, downloader, window link, log, step executor, rollback and journal. RunUpdate
 * calls it in a fixed order: attach the window, read paths, language and system version, recover,
 * read the configuration, fetch the list, then install each entry. Reading the paths must come
 * before any call that uses the data folder.
 */
#pragma once
#include <cstdint>
#include <string>

#include "ui/MainFrameProgressCallback.h"
#include "ui/MessageCatalogue.h"
#include "engine/ReadInstallPaths.h"
#include "engine/LocalConfig.h"
#include "engine/UpdateKeys.h"
#include "engine/UpdateJournal.h"
#include "engine/VersionList.h"
#include "ui/WindowLink.h"
#include "formats/TagReader.h"
#include "log/UpdateLog.h"
#include "net/HttpDownloader.h"
#include "platform/Platform.h"
#include "steps/StepExecutor.h"
#include "steps/StepRollback.h"

namespace tombal {

class HashingSink;

// InstallAborted and InstallNeedsWindows7 share their values with RunAborted and RunNeedsWindows7.
enum InstallResult { InstallOk = 0, InstallAborted = 1, InstallRestartRequired = 3, InstallNeedsWindows7 = 4 };

// The working object of one update run: everything its stages share.
class UpdateRun {
 public:
  // Without keys (the default) nothing is verified.
  explicit UpdateRun(Platform& platform, UpdateKeys keys = {});

  void AttachWindow(WindowOperations* frame);

  // Must run before the other readers, because they and the journal use paths_.InstallPathData.
  int ReadInstallPaths() { return tombal::ReadInstallPaths(platform_, paths_); }
  int ReadLanguage() { return tombal::ReadLanguage(platform_, paths_.InstallPathData, window_); }
  void QuerySystemVersion();
  int ReadLocalConfig() { return tombal::ReadLocalConfig(platform_, paths_.InstallPathData, config_, downloader_); }
  LocalConfig GetLocalConfig() const { return config_; }
  std::wstring GetProgramFolder() const { return paths_.InstallPathPrg; }
  int WriteLocalConfig(std::int32_t version, const std::wstring& text) {
    return tombal::WriteLocalConfig(platform_, paths_.InstallPathData, version, text);
  }

  // Rolls back an update that a crash cut short, if its journal is there;
  // 0 when there was none or it is undone, 1 when it could not be undone.
  int RecoverInterruptedUpdate();
  VersionListResult FetchVersionList();
  int InstallUpdate(const VersionEntry& entry);

  Platform& platform() { return platform_; }
  WindowOperations& window() { return window_; }
  UpdateLog& log() { return log_; }
  HttpDownloader& downloader() { return downloader_; }

 private:
  enum class Package { Ready, Failed };
  bool VerifyVersionList(const std::wstring& localCopy);
  Package ObtainPackage(const VersionEntry& entry, const std::wstring& packagePath);
  bool LeftoverMatches(const VersionEntry& entry, const std::wstring& packagePath);
  Package DownloadPackage(const VersionEntry& entry, const std::wstring& packagePath);
  bool DownloadMatches(const VersionEntry& entry, HashingSink& received);
  int ReadScript(const std::wstring& packagePath, UpdateScript& script);
  int RollBack(const std::vector<UpdateStep>& steps, std::size_t stepsToUndo, std::int32_t version);
  void ReportInstallFailure(MessageKey error);
  int RefuseBeforeDownload(const VersionEntry& entry, const std::wstring& reason);
  void RemoveLeftoversOfFormerRuns();

  Platform& platform_;
  UpdateKeys keys_;
  SystemVersion osVersion_;
  // Set only by QuerySystemVersion; until then, updates from version 18 on are refused.
  bool isWindows7OrLater_ = false;
  HttpDownloader downloader_;
  InstallPaths paths_;
  TagReader reader_;
  LocalConfig config_;
  WindowLink window_;
  MainFrameProgressCallback progress_;
  UpdateLog log_;
  // Declared after paths_, log_ and window_, since it is constructed with references to them.
  StepExecutor executor_;
  StepRollback rollback_;
  // Holds a reference to paths_.InstallPathData, so it uses the folder that ReadInstallPaths fills
  // in later; it is declared after paths_, so the reference points to a member that is already
  // built.
  UpdateJournal journal_;
};

}  // namespace tombal
