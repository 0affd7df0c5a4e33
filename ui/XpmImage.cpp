/*
 * Decodes an XPM image from its array of strings into one pixel value per pixel. The header line
 * gives the size, the number of colour lines and the code width. Each colour line maps a code of
 * that width to a colour, and each pixel row is cut into codes that are looked up in that map. Any
 * malformed line ends the whole decode with no image.
 */
#include "ui/XpmImage.h"

#include <charconv>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace tombal {

namespace {

// Opaque colours carry alpha 0xFF in the top byte; transparent is all zero.
constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kTransparent = 0;
// Four characters per pixel fit the pixel codes' 32-bit keys.
constexpr int kMaxCharsPerPixel = 4;

struct XpmHeader {
  int width = 0;
  int height = 0;
  int colourCount = 0;
  int charsPerPixel = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Skips leading blanks, returns the run of non-blanks that follows and advances text past it; once
// only blanks remain it returns an empty word.
std::string_view NextWord(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

std::optional<int> ParsePositive(std::string_view word) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value <= 0) return std::nullopt;
  return value;
}

// "width height colours chars-per-pixel", optionally followed by a hot spot.
std::optional<XpmHeader> ParseHeader(std::string_view line) {
  // Words after the fourth, such as a hot spot, are never read.
  const auto width = ParsePositive(NextWord(line));
  const auto height = ParsePositive(NextWord(line));
  const auto colourCount = ParsePositive(NextWord(line));
  const auto charsPerPixel = ParsePositive(NextWord(line));
  if (!width || !height || !colourCount || !charsPerPixel || *charsPerPixel > kMaxCharsPerPixel) return std::nullopt;
  return XpmHeader{*width, *height, *colourCount, *charsPerPixel};
}

std::uint32_t PixelCode(std::string_view chars) {
  std::uint32_t code = 0;
  // Packs the code's bytes into one key with the first character highest: "ab" gives 0x6162. All
  // codes share one width, so distinct codes give distinct keys.
  for (const char c : chars) code = (code << 8) | static_cast<unsigned char>(c);
  return code;
}

std::optional<std::uint32_t> ParseHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::uint32_t> ParseColour(std::string_view value) {
  if (value == "None" || value == "none") return kTransparent;
  if (value.size() != 7 || value[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  for (const char c : value.substr(1)) {
    const auto digit = ParseHexDigit(c);
    if (!digit) return std::nullopt;
    // Six hex digits build the RGB value: "#FF8000" gives 0x00FF8000, returned as 0xFFFF8000.
    rgb = (rgb << 4) | *digit;
  }
  return kOpaque | rgb;
}

// The value of the colour key "c" among the line's key and value pairs.
std::optional<std::uint32_t> ParseColourLine(std::string_view pairs) {
  // Key and value words alternate. The first "c" decides, other keys such as "m" are skipped, and
  // running out of words without a "c" fails.
  for (std::string_view key = NextWord(pairs); !key.empty(); key = NextWord(pairs)) {
    const std::string_view value = NextWord(pairs);
    if (key == "c") return ParseColour(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<XpmImage> DecodeXpm(const char* const* lines, std::size_t lineCount) {
  if (lineCount == 0) return std::nullopt;
  const auto header = ParseHeader(lines[0]);
  if (!header) return std::nullopt;
  const std::size_t cpp = header->charsPerPixel;
  if (lineCount < 1 + static_cast<std::size_t>(header->colourCount) + header->height) return std::nullopt;

  std::unordered_map<std::uint32_t, std::uint32_t> colours;
  for (int i = 0; i < header->colourCount; ++i) {
    const std::string_view line = lines[1 + i];
    // Codes are cut by width, not by blanks, so a code may contain a space; a code defined twice
    // keeps its later colour.
    if (line.size() < cpp) return std::nullopt;
    const auto colour = ParseColourLine(line.substr(cpp));
    if (!colour) return std::nullopt;
    colours[PixelCode(line.substr(0, cpp))] = *colour;
  }

  XpmImage image{header->width, header->height, {}};
  const char* const* rows = lines + 1 + header->colourCount;
  for (int y = 0; y < header->height; ++y) {
    const std::string_view row = rows[y];
    // A row must hold exactly width codes, and a row of another length or with an undefined code
    // rejects the image.
    if (row.size() != cpp * header->width) return std::nullopt;
    for (std::size_t x = 0; x < row.size(); x += cpp) {
      const auto colour = colours.find(PixelCode(row.substr(x, cpp)));
      if (colour == colours.end()) return std::nullopt;
      image.pixels.push_back(colour->second);
    }
  }
  return image;
}

}  // namespace tombal
