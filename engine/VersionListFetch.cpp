#include "ui/MessageCatalogue.h"
#include "engine/UpdateRun.h"
#include "platform/OsPath.h"
#include "platform/TextConversion.h"

namespace tombal {

namespace {

// A larger list is no version list: refused before it can fill the disk or
// the memory of the run.
constexpr std::int64_t kVersionListLimit = 32 << 20;

}  // namespace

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
  if (int code = reader_.ReadTagFile(localCopy); code != TagReadOk) {
    window_.AddText(Msg(MsgFailed));
    return {{}, code};
  }
  VersionListResult list = ParseVersionList(reader_.tokens());
  window_.AddText(Msg(list.code == 0 ? MsgOk : MsgFailed));
  return list;
}

}  // namespace tombal
