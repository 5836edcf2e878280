// Acting on programs in real windows as a person and a window manager do: finding a window by
// its title, clicking and typing into it (through xdotool, which the XTEST extension serves), and
// asking a window to close as a window manager's close button does.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace programs {

// A window's picture as the display shows it, each pixel 0xRRGGBB, row by row from the top left.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

class XDisplayDriver {
 public:
  using Window = std::uint32_t;

  explicit XDisplayDriver(const QString& display);
  ~XDisplayDriver();
  XDisplayDriver(const XDisplayDriver&) = delete;
  XDisplayDriver& operator=(const XDisplayDriver&) = delete;

  bool Connected() const { return connection_ != nullptr; }
  // A shown top-level window with exactly this title, waited for up to `ms`.
  std::optional<Window> WaitForWindow(const std::string& title, int ms);
  // True when no shown window has this title any more, waited for up to `ms`.
  bool WaitUntilGone(const std::string& title, int ms);
  // The window's height, to find its client area below a menu bar.
  int Height(Window window);

  // Clicks the left button at (x, y) within the window.
  bool Click(Window window, int x, int y);
  // Types the text into the window that has the keyboard focus.
  bool Type(const std::string& text);
  // Presses a key or a combination as xdotool names it ("ctrl+a") in the focused window.
  bool Key(const std::string& keys);
  // The window's picture; none if the display cannot give it in 24-bit colour.
  std::optional<Picture> Capture(Window window);
  // WM_DELETE_WINDOW, as a window manager sends it for the close button.
  void RequestClose(Window window);

 private:
  std::optional<Window> FindWindow(const std::string& title);
  bool RunXdotool(const QStringList& arguments);

  QString display_;
  xcb_connection_t* connection_ = nullptr;
  Window root_ = 0;
};

}  // namespace programs
