// Drawing on a form's client area. Lines cover their start pixel and stop one pixel short of
// their end; FillRect leaves the right and bottom edges out; TextOut is opaque, in the form's
// font on the brush colour. Drawing may happen at any time, inside or outside a paint.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

class QImage;

struct TPen {
  TColor color = clBlack;
};
struct TBrush {
  TColor color = clWhite;
};

namespace platform {

// One text written since the last erase.
struct TTextJournalEntry {
  int x = 0, y = 0;
  std::string text;
  friend bool operator==(const TTextJournalEntry&, const TTextJournalEntry&) = default;
};

}  // namespace platform

// A picture of its own, white at first. Whoever shows it passes `changed`, which the canvas calls
// when the picture changes after it was last shown: once for all the drawing until the owner
// calls Shown(), not once per line. A canvas without an owner (a test's) passes none.
class TCanvas {
 public:
  TCanvas(int width, int height, const TFont& font, std::function<void()> changed = {});
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;

  // A line's ends may lie far outside the image: it is clipped before it is walked and shows
  // exactly the pixels inside the image that the whole line covers, however long it is.
  // Coordinates beyond LineCoordinateLimit either way are taken at that limit.
  static constexpr std::int64_t LineCoordinateLimit = std::int64_t{1} << 60;
  void MoveTo(std::int64_t x, std::int64_t y);
  void LineTo(std::int64_t x, std::int64_t y);
  void FillRect(const TRect& rect);
  void TextOut(int x, int y, const std::string& text);

  // Fills everything with `color` and forgets the texts written.
  void Erase(TColor color);
  void SetFont(const TFont& font);

  int Width() const;
  int Height() const;
  // The owner has put the picture on the screen: the next change is told again.
  void Shown() { changeTold_ = false; }

  // For tests: the pixels, and the texts written since the last erase. Only the tests read the
  // texts, and they keep them once they ask (KeepTextJournals(true)); a program keeps none, since
  // a window that is drawn again and again in place for hours would grow by every text.
  const QImage& Image() const;
  TColor Pixel(int x, int y) const;
  const std::vector<platform::TTextJournalEntry>& TextJournal() const { return journal_; }
  static void KeepTextJournals(bool keep);

 private:
  void Changed();

  std::unique_ptr<QImage> image_;
  std::function<void()> changed_;
  bool changeTold_ = false;
  TFont font_;
  std::int64_t penX_ = 0, penY_ = 0;
  std::vector<platform::TTextJournalEntry> journal_;
};
