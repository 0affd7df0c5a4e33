#pragma once
#include <cstdint>

namespace tombal {

// Told the number of body bytes a download has received so far.
class ProgressCallback {
 public:
  virtual void OnProgress(std::int32_t bytesSoFar) = 0;

 protected:
  ~ProgressCallback() = default;
};

}  // namespace tombal
