/*
 * Checks DecodeXpm, which takes XPM lines as an array of C strings plus a count. It returns an
 * optional image holding width, height and one 32-bit pixel per cell, row after row. Colours come
 * out with alpha in the top byte followed by red, green and blue, and None becomes all zero. One
 * hand-made image covers the format's details, and a parameterised suite lists inputs that must
 * give no image. The bundled banner is decoded whole.
 */
#include "ui/XpmImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "resources/Banner.xpm"

namespace tombal {
namespace {

using ::testing::ElementsAre;

// Hands over the vector's storage and size; an empty vector gives a count of 0.
std::optional<XpmImage> Decode(const std::vector<const char*>& lines) { return DecodeXpm(lines.data(), lines.size()); }

// Header 3 2 3 2 means three pixels wide, two rows, three colours and two characters per pixel;
// the trailing 0 0 is the hot spot.
TEST(XpmImageTest, DecodesColoursAndTransparencyRowByRow) {
  // Two characters per pixel, one code holding a space, a hot spot after the
  // header, and colour lines with further keys around "c".
  const auto image = Decode({"3 2 3 2 0 0",
                             ". c None",
                             "a1 m #000000 c #0090a4",
                             "B  s edge c #FF8000 g #808080",
                             "a1B . ",
                             ". a1B "});
  // ASSERT stops here, so a missing image is never dereferenced below.
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  // Code ". " maps to None and gives 0x00000000. "a1" takes its c value #0090a4, giving
  // 0xFF0090A4, even though an m key comes first. "B " gives 0xFFFF8000.
  EXPECT_THAT(image->pixels,
              ElementsAre(0xFF0090A4u, 0xFFFF8000u, 0x00000000u, 0x00000000u, 0xFF0090A4u, 0xFFFF8000u));
}

struct BrokenImage {
  const char* what;
  std::vector<const char*> lines;
};

class BrokenXpmTest : public ::testing::TestWithParam<BrokenImage> {};

// Each broken input must yield an empty optional; the case's description is printed on failure.
TEST_P(BrokenXpmTest, GivesNoImage) { EXPECT_FALSE(Decode(GetParam().lines)) << GetParam().what; }

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenXpmTest,
    ::testing::Values(BrokenImage{"no lines", {}},
                      BrokenImage{"header too short", {"1 1 1", "a c #000000", "a"}},
                      BrokenImage{"header not a number", {"1 x 1 1", "a c #000000", "a"}},
                      BrokenImage{"zero width", {"0 1 1 1", "a c #000000", ""}},
                      BrokenImage{"five characters per pixel", {"1 1 1 5", "abcde c #000000", "abcde"}},
                      BrokenImage{"a row missing", {"1 2 1 1", "a c #000000", "a"}},
                      BrokenImage{"a colour line missing", {"1 1 2 1", "a c #000000", "a"}},
                      BrokenImage{"colour by name", {"1 1 1 1", "a c red", "a"}},
                      BrokenImage{"colour too short", {"1 1 1 1", "a c #00000", "a"}},
                      BrokenImage{"colour not hexadecimal", {"1 1 1 1", "a c #00000G", "a"}},
                      BrokenImage{"no colour key", {"1 1 1 1", "a m #000000", "a"}},
                      BrokenImage{"colour line shorter than a code", {"1 1 1 2", "a", "aa"}},
                      BrokenImage{"row too short", {"2 1 1 1", "a c #000000", "a"}},
                      BrokenImage{"row too long", {"2 1 1 1", "a c #000000", "aaa"}},
                      BrokenImage{"unknown pixel code", {"2 1 1 1", "a c #000000", "ab"}}));

// Banner_xpm is the line array from the included resource; std::size gives its line count.
TEST(XpmImageTest, DecodesTheBanner) {
  const auto image = DecodeXpm(Banner_xpm, std::size(Banner_xpm));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 442);
  EXPECT_EQ(image->height, 70);
  ASSERT_EQ(image->pixels.size(), 442u * 70u);
  // The banner has no transparent pixel: every top byte is 0xFF.
  EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; }));
  // Corners as an independent reading of the file gives them, and every one
  // of its 12601 colours in use.
  EXPECT_EQ(image->pixels.front(), 0xFF09145Au);
  EXPECT_EQ(image->pixels.back(), 0xFF145A3Cu);
  // Counting distinct values shows that every colour line was decoded to a colour of its own.
  EXPECT_EQ(std::set<std::uint32_t>(image->pixels.begin(), image->pixels.end()).size(), 12601u);
}

}  // namespace
}  // namespace tombal
