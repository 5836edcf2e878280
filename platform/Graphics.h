// Colours, fonts, rectangles and pixel art of the window layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TColor {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(TColor, TColor) = default;
};

inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clRed{255, 0, 0};
inline constexpr TColor clGreen{0, 128, 0};
inline constexpr TColor clBlue{0, 0, 255};
inline constexpr TColor clMaroon{128, 0, 0};
inline constexpr TColor clNavy{0, 0, 128};
inline constexpr TColor clSilver{192, 192, 192};
// Fixed, so that pictures are the same on every machine.
inline constexpr TColor clBtnFace{240, 240, 240};

// Font names are those of Windows; the window layer maps them to installed fonts.
struct TFont {
  std::string name;
  int pixelHeight = 13;
  bool bold = false;
  TColor color = clBlack;
};

namespace platform {

// A control's place within its parent.
struct TBounds {
  int left = 0, top = 0, width = 0, height = 0;
};

}  // namespace platform

// Left, top, right and bottom; the right and bottom edges are outside.
struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

namespace platform {

// A small picture as rows of characters, each character a colour of the palette; a character
// missing from the palette is transparent.
struct TPixelArt {
  struct Ink {
    char key;
    TColor color;
  };
  std::vector<std::string> rows;
  std::vector<Ink> palette;
};

}  // namespace platform
