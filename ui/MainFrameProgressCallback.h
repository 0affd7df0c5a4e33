#pragma once
#include <cstdint>

#include "ui/WindowOperations.h"
#include "ui/ProgressCallback.h"

namespace tombal {

// Turns a download's byte counts into gauge positions of 0 to 100.
class MainFrameProgressCallback : public ProgressCallback {
 public:
  void SetFrame(WindowOperations* frame) { frame_ = frame; }
  void SetTotal(std::int32_t total) { total_ = total; }
  void OnProgress(std::int32_t bytesSoFar) override;

 private:
  WindowOperations* frame_ = nullptr;
  std::int32_t total_ = 0;
};

}  // namespace tombal
