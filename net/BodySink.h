#pragma once
#include <cstddef>

namespace tombal {

// Sees every body byte of a download as it is written, in order, so that a
// download can be checked without reading the file a second time.
class BodySink {
 public:
  virtual ~BodySink() = default;
  virtual void OnBody(const char* data, std::size_t size) = 0;
};

}  // namespace tombal
