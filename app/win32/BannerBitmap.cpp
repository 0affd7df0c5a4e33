/*
 * Turns the compiled-in XPM banner into a 24-bit top-down DIB section for a static control.
 * DecodeXpm supplies the pixels, each one is flattened onto the background colour, and the result
 * is written as blue, green and red bytes into padded rows.
 */
#include "app/win32/BannerBitmap.h"

#include <cstdint>
#include <iterator>

#include "resources/Banner.xpm"
#include "ui/XpmImage.h"

namespace tombal {

namespace {

// 24 bits per pixel: a static control would alpha-blend a 32-bit bitmap and
// keep a copy of its own.
constexpr int kBytesPerPixel = 3;

std::uint32_t OnBackground(std::uint32_t pixel, COLORREF background) {
  // A pixel whose top byte is nonzero keeps its colour; one whose top byte is zero takes the
  // background, packed as red, green, blue from high to low.
  if (pixel >> 24 != 0) return pixel;
  return (std::uint32_t{GetRValue(background)} << 16) | (std::uint32_t{GetGValue(background)} << 8) |
         GetBValue(background);
}

HBITMAP MakeTopDownBitmap(int width, int height, unsigned char*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run top-down, so row 0 starts at bits.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = kBytesPerPixel * 8;
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  bits = static_cast<unsigned char*>(memory);
  return bitmap;
}

}  // namespace

HBITMAP MakeBannerBitmap(COLORREF background) {
  const auto image = DecodeXpm(Banner_xpm, std::size(Banner_xpm));
  if (!image) return nullptr;
  unsigned char* bits = nullptr;
  HBITMAP bitmap = MakeTopDownBitmap(image->width, image->height, bits);
  if (!bitmap) return nullptr;
  // Rows of a device-independent bitmap are padded to whole 32-bit words.
  const int stride = (image->width * kBytesPerPixel + 3) & ~3;
  for (int y = 0; y < image->height; ++y) {
    // With width 442, a row holds 1326 bytes and the stride rounds this up to 1328, so row y
    // starts at y * 1328.
    unsigned char* out = bits + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < image->width; ++x) {
      const std::uint32_t pixel = OnBackground(image->pixels[static_cast<std::size_t>(y) * image->width + x], background);
      *out++ = static_cast<unsigned char>(pixel);
      *out++ = static_cast<unsigned char>(pixel >> 8);
      *out++ = static_cast<unsigned char>(pixel >> 16);
    }
  }
  GdiFlush();
  return bitmap;
}

}  // namespace tombal
