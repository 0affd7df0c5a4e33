#pragma once
#include <array>
#include <string>

namespace tombal {

// Keys of every text the user can see.
enum MessageKey {
  MsgWindowTitle,
  MsgQuit,
  MsgUpdateAborted,
  MsgErrConnect,
  MsgErrScriptUnreadable,
  MsgErrUpdateInfo,
  MsgErrRegistry,
  MsgErrLocalVersion,
  MsgErrUpdateNotInstalled,
  MsgErrNoNetwork,
  MsgErrWriteFile,
  MsgErrCreateFolder,
  MsgErrDeleteFile,
  MsgErrHttp,
  MsgErrTransmission,
  MsgErrOpenPackage,
  MsgErrConfigDamaged,
  MsgProgramVersion,
  MsgRetrievingInfo,
  MsgCheckingUpdates,
  MsgFailed,
  MsgOk,
  MsgUpdateSuccessful,
  MsgInstalledVersion,
  MsgLastUpdate,
  MsgAvailableUpdates,
  MsgNone,
  MsgSize,
  MsgDownloadingPrefix,
  MsgDownloadingSuffix,
  MsgProcessingUpdate,
  MsgAttention,
  MsgRecovering,
  MsgPreparing,
  MsgAdminRightsMissing,
  MsgWindows7Required,
  MsgExecutionOf,
  MsgErrUpdateUnverified,  // a signed build: the version list's signature failed
  MsgInterruptedUpdate,
  MessageKeyCount
};

// The user-visible texts, English at start and switched to German as a whole.
class MessageCatalogue {
 public:
  MessageCatalogue();
  const std::wstring& Text(MessageKey key) const { return texts_[key]; }
  // 0 and every text German when word is exactly "deutsch"; else 1, nothing changes.
  int SelectLanguage(const std::string& word);

 private:
  std::array<std::wstring, MessageKeyCount> texts_;
};

// The process's one catalogue.
MessageCatalogue& Catalogue();

// The current text of a key, read at the moment it is shown.
inline const std::wstring& Msg(MessageKey key) { return Catalogue().Text(key); }

}  // namespace tombal
