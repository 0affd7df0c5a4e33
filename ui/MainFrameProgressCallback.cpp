/*
 * Turns a download's byte count into a whole percentage of the set total, capped at 100, for the
 * attached frame; without a total it shows 0.
 */
#include "ui/MainFrameProgressCallback.h"

namespace tombal {

void MainFrameProgressCallback::OnProgress(std::int32_t bytesSoFar) {
  if (!frame_) return;
  if (total_ <= 0) {
    frame_->SetProgress(0);
    return;
  }
  float percent = static_cast<float>(static_cast<double>(bytesSoFar) * 100.0 / static_cast<double>(total_));
  frame_->SetProgress(percent > 100.0f ? 100 : static_cast<int>(percent));
}

}  // namespace tombal
