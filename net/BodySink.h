#pragma once
#include <cstddef>

namespace tombal {

// A download receives into this many buffers in turn, so a sink may go on
// reading a block after OnBody returned, until its buffer comes round again.
inline constexpr std::size_t kBodyBuffers = 4;

// Sees every body byte of a download as it is written, in order, so that a
// download can be checked without reading the file a second time.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // The block's bytes stay unchanged until OnBody has returned for the block
  // given kBodyBuffers - 1 calls later, or until Drain has returned.
  virtual void OnBody(const char* data, std::size_t size) = 0;
  // The download ends: once this returns, no byte given may be read any more.
  virtual void Drain() {}
};

}  // namespace tombal
