/*
 * Builds the shared state of one run and wires its parts together. The step executor records its
 * changes in the journal, and the log writes through the platform. Attaching a window routes
 * download progress into it.
 */
#include "engine/UpdateRun.h"

namespace tombal {

UpdateRun::UpdateRun(Platform& platform, UpdateKeys keys)
    : platform_(platform),
      keys_(std::move(keys)),
      reader_(platform),
      executor_(platform, paths_, log_, window_),
      rollback_(platform, paths_, log_, window_),
      journal_(platform, paths_.InstallPathData) {
  executor_.RecordChangesIn(journal_);
  log_.UseFilesOf(platform);
}

void UpdateRun::AttachWindow(WindowOperations* frame) {
  window_.Attach(frame);
  progress_.SetFrame(&window_);
  downloader_.SetProgressCallback(&progress_);
}

void UpdateRun::QuerySystemVersion() {
  osVersion_ = platform_.QuerySystemVersion();
  isWindows7OrLater_ = osVersion_.isWindows7OrLater;
}

}  // namespace tombal
