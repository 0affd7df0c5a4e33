#pragma once
#include <cstdint>
#include <vector>

#include "ui/ProgressCallback.h"

namespace tombal::testing {

// Keeps every count a download reports.
class ProgressRecorder : public ProgressCallback {
 public:
  void OnProgress(std::int32_t bytesSoFar) override { counts.push_back(bytesSoFar); }
  std::vector<std::int32_t> counts;
};

}  // namespace tombal::testing
