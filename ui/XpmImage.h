#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tombal {

// An image decoded from XPM text, row by row from the top left.
struct XpmImage {
  int width = 0;
  int height = 0;
  // One 0xAARRGGBB value per pixel; alpha is 0 for the colour "None" and 0xFF otherwise.
  std::vector<std::uint32_t> pixels;
};

// Decodes an XPM image given as its strings (the array an XPM file declares).
// It reads colours given as "#RRGGBB" or "None" under the key "c"; anything
// else, and any damaged or incomplete image, gives no image.
std::optional<XpmImage> DecodeXpm(const char* const* lines, std::size_t lineCount);

}  // namespace tombal
