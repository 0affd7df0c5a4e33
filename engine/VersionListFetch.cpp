#include "ui/MessageCatalogue.h"
#include "crypto/MinisignVerifier.h"
#include "engine/UpdateRun.h"
#include "platform/OsPath.h"
#include "platform/ReadWholeFile.h"
#include "platform/TextConversion.h"

namespace tombal {

namespace {

// A larger list is no version list: refused before it can fill the disk or
// the memory of the run.
constexpr std::int64_t kVersionListLimit = 32 << 20;
// Far beyond any real signature file.
constexpr std::int64_t kSignatureLimit = 64 << 10;

}  // namespace

// Fetches the list's signature with the same client and checks it against the
// exact bytes of the local copy.
bool UpdateRun::VerifyVersionList(const std::wstring& localCopy) {
  const std::wstring signatureCopy = localCopy + L".minisig";
  downloader_.SetPath("/autoupdate/version_list.vmq.minisig");
  downloader_.SetLocalFile(ToOsPath(signatureCopy));
  downloader_.SetSizeLimit(kSignatureLimit);
  if (downloader_.Download() != DownloadOk) return false;
  const auto list = ReadWholeFile(platform_, localCopy, kVersionListLimit);
  const auto signature = ReadWholeFile(platform_, signatureCopy, kSignatureLimit);
  return list && signature && VerifyMinisign(*list, *signature, keys_.keys) == SignatureCheck::Valid;
}

VersionListResult UpdateRun::FetchVersionList() {
  progress_.SetTotal(0);
  platform_.MakeFolder(paths_.InstallPathData + L"Update");
  const std::wstring localCopy = paths_.InstallPathData + L"Update\\version_list.vmq";
  downloader_.SetPath("/autoupdate/version_list.vmq");
  downloader_.SetLocalFile(ToOsPath(localCopy));
  downloader_.SetSizeLimit(kVersionListLimit);

  window_.AddText(Msg(MsgRetrievingInfo));
  if (int code = downloader_.Download(); code != DownloadOk) {
    window_.AddText(Msg(MsgFailed));
    return {{}, code};
  }
  window_.AddText(Msg(MsgOk));
  window_.AddText(Msg(MsgCheckingUpdates));
  if (keys_.required && !VerifyVersionList(localCopy)) {
    window_.AddText(Msg(MsgFailed));
    return {{}, VersionListUnverified};
  }
  if (int code = reader_.ReadTagFile(localCopy); code != TagReadOk) {
    window_.AddText(Msg(MsgFailed));
    return {{}, code};
  }
  VersionListResult list = ParseVersionList(reader_.tokens());
  window_.AddText(Msg(list.code == 0 ? MsgOk : MsgFailed));
  return list;
}

}  // namespace tombal
