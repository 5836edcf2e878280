#include "platform/QtBridge.h"

#include <array>
#include <string_view>

namespace platform {

namespace {

struct FontSubstitute {
  std::string_view windowsName;
  const char* installedName;
  bool bold;           // the Windows font is bold by nature
  int pixelsNarrower;  // the substitute runs wider at the same height
};

// The set-up installs these (fonts-liberation); Liberation fonts keep the metrics of the
// originals where one exists. Tahoma is narrower than Liberation Sans: one pixel less keeps
// the programs' captions within their places.
constexpr std::array<FontSubstitute, 4> FontSubstitutes{{
    {"System", "Liberation Sans", true, 0},
    {"Tahoma", "Liberation Sans", false, 1},
    {"MS Sans Serif", "Liberation Sans", false, 0},
    {"Courier New", "Liberation Mono", false, 0},
}};

}  // namespace

QFont ToQFont(const TFont& font) {
  QFont q;
  q.setFamily(ToQString(font.name));
  bool bold = font.bold;
  int pixelHeight = font.pixelHeight;
  for (const FontSubstitute& substitute : FontSubstitutes) {
    if (substitute.windowsName == font.name) {
      q.setFamily(substitute.installedName);
      bold = bold || substitute.bold;
      pixelHeight -= substitute.pixelsNarrower;
    }
  }
  q.setPixelSize(pixelHeight);
  q.setBold(bold);
  q.setStyleHint(QFont::SansSerif);
  return q;
}

std::string WithoutAccelerators(const std::string& caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      shown += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      shown += '&';
      ++i;
    }
  }
  return shown;
}

}  // namespace platform
