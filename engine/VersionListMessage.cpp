/*
 * Maps a failure code from a version-list fetch to the message key shown to the user. Downloader,
 * tag reader, parser and signature codes share one number space, so every case label must stay
 * distinct.
 */
#include "engine/VersionListMessage.h"

#include "engine/VersionList.h"
#include "formats/TagReader.h"
#include "formats/UpdateScript.h"
#include "net/HttpDownloader.h"

namespace tombal {

std::optional<MessageKey> VersionListMessage(int code) {
  switch (code) {
    // Both socket failures read as having no network, just as the two connection failures below
    // share one message.
    case DownloadNoSocketLibrary:
    case DownloadNoSocket: return MsgErrNoNetwork;
    case DownloadConnectFailed:
    case DownloadHostNotFound: return MsgErrConnect;
    case DownloadFileNotWritable: return MsgErrWriteFile;
    case DownloadHttpError: return MsgErrHttp;
    case DownloadReceiveFailed: return MsgErrTransmission;
    case TagFileUnreadable:
    case TagTokenizeFailed: return MsgErrScriptUnreadable;
    case TagValueMissing: return MsgErrUpdateInfo;
    case VersionListUnverified: return MsgErrUpdateUnverified;
    default: return std::nullopt;
  }
}

}  // namespace tombal
