#pragma once
#include <windows.h>

namespace tombal {

// The compiled-in banner as a bitmap for a static control, its transparent
// pixels in the given background colour. Null if the image cannot be made.
HBITMAP MakeBannerBitmap(COLORREF background);

}  // namespace tombal
