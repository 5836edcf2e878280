#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/QtBridge.h"

using platform::ToQColor;
using platform::ToQFont;
using platform::ToQString;

TCanvas::TCanvas(int width, int height, const TFont& font, std::function<void()> changed)
    : image_(std::make_unique<QImage>(width, height, QImage::Format_RGB32)),
      changed_(std::move(changed)),
      font_(font) {
  image_->fill(Qt::white);
}

// Out of line, where QImage is complete.
TCanvas::~TCanvas() = default;

namespace {

bool JournalsKept = false;

std::int64_t LimitCoordinate(std::int64_t v) {
  return std::clamp(v, -TCanvas::LineCoordinateLimit, TCanvas::LineCoordinateLimit);
}

struct Division {
  std::uint64_t quotient = 0, remainder = 0;
};

// a * b / c rounded down, with its remainder, for b <= c and 0 < c <= 2^63, without overflow:
// the product is built from a's bits, highest first, reduced modulo c at every step.
Division MultiplyDivide(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  Division d;
  for (int bit = 63; bit >= 0; --bit) {
    d.quotient <<= 1;
    d.remainder <<= 1;
    if (d.remainder >= c) {
      d.remainder -= c;
      ++d.quotient;
    }
    if ((a >> bit) & 1u) {
      d.remainder += b;
      if (d.remainder >= c) {
        d.remainder -= c;
        ++d.quotient;
      }
    }
  }
  return d;
}

// The walk of a line from the pen, as Windows GDI's Bresenham does it (end pixel left out):
// `length` steps along its major axis, over which it moves `rise` (at most `length`) steps along
// the other. At major step m it covers minor step n(m) = floor((2 m rise + length) / (2 length)),
// for m from 0 to length - 1. Being in closed form, the walk can start at the first step inside
// the image.
struct LineWalk {
  std::uint64_t length, rise;

  // The first step whose minor step is at least t, for 1 <= t <= rise.
  std::uint64_t FirstReaching(std::uint64_t t) const {
    const Division d = MultiplyDivide(length, 2 * t - 1, 2 * rise);
    return d.quotient + (d.remainder > 0 ? 1 : 0);
  }
  // The last step whose minor step is at most t, for t < rise.
  std::uint64_t LastWithin(std::uint64_t t) const {
    const Division d = MultiplyDivide(length, 2 * t + 1, 2 * rise);
    return d.remainder > 0 ? d.quotient : d.quotient - 1;
  }
};

// The offsets k from 0 to count - 1 at which start + direction * k lies within 0 to extent - 1;
// empty when first > last.
struct OffsetRange {
  std::int64_t first, last;
};
OffsetRange OffsetsInside(std::int64_t start, int direction, std::int64_t extent,
                          std::int64_t count) {
  OffsetRange r = direction > 0 ? OffsetRange{-start, extent - 1 - start}
                                : OffsetRange{start - (extent - 1), start};
  return {std::max<std::int64_t>(r.first, 0), std::min(r.last, count - 1)};
}

}  // namespace

void TCanvas::MoveTo(std::int64_t x, std::int64_t y) {
  penX_ = LimitCoordinate(x);
  penY_ = LimitCoordinate(y);
}

void TCanvas::LineTo(std::int64_t x, std::int64_t y) {
  x = LimitCoordinate(x);
  y = LimitCoordinate(y);
  const std::int64_t dx = x - penX_, dy = y - penY_;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const std::int64_t majorStart = xMajor ? penX_ : penY_, minorStart = xMajor ? penY_ : penX_;
  const std::int64_t majorDelta = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
  const std::int64_t majorExtent = xMajor ? image_->width() : image_->height();
  const std::int64_t minorExtent = xMajor ? image_->height() : image_->width();
  const int majorDirection = majorDelta < 0 ? -1 : 1, minorDirection = minorDelta < 0 ? -1 : 1;
  const LineWalk walk{static_cast<std::uint64_t>(std::abs(majorDelta)),
                      static_cast<std::uint64_t>(std::abs(minorDelta))};
  const auto rise = static_cast<std::int64_t>(walk.rise);

  // The steps inside the image along the major axis, then those whose minor step is inside.
  OffsetRange steps = OffsetsInside(majorStart, majorDirection, majorExtent,
                                    static_cast<std::int64_t>(walk.length));
  const OffsetRange minorSteps = OffsetsInside(minorStart, minorDirection, minorExtent, rise + 1);
  if (minorSteps.first > minorSteps.last) steps.last = -1;
  if (steps.first <= steps.last && minorSteps.first > 0)
    steps.first = std::max(steps.first, static_cast<std::int64_t>(walk.FirstReaching(
                                            static_cast<std::uint64_t>(minorSteps.first))));
  if (steps.first <= steps.last && minorSteps.last < rise)
    steps.last = std::min(
        steps.last,
        static_cast<std::int64_t>(walk.LastWithin(static_cast<std::uint64_t>(minorSteps.last))));

  if (steps.first <= steps.last) {
    // n(m) and the remainder of its division, 2 m rise + length modulo 2 length, then step by
    // step.
    const std::uint64_t twiceLength = 2 * walk.length, twiceRise = 2 * walk.rise;
    const auto first = static_cast<std::uint64_t>(steps.first);
    const Division d = first == 0 ? Division{} : MultiplyDivide(first, walk.rise, walk.length);
    std::uint64_t minor = d.quotient, remainder = 2 * d.remainder + walk.length;
    if (remainder >= twiceLength) {
      remainder -= twiceLength;
      ++minor;
    }
    const QRgb rgb = ToQColor(Pen.color).rgb();
    // The bits are taken once per line: the non-const scanLine() checks for sharing on every
    // call, which cost more than the walk itself.
    uchar* const bits = image_->bits();
    const qsizetype stride = image_->bytesPerLine();
    for (std::int64_t m = steps.first; m <= steps.last; ++m) {
      const std::int64_t u = majorStart + majorDirection * m;
      const std::int64_t v = minorStart + minorDirection * static_cast<std::int64_t>(minor);
      const int px = static_cast<int>(xMajor ? u : v), py = static_cast<int>(xMajor ? v : u);
      reinterpret_cast<QRgb*>(bits + py * stride)[px] = rgb;
      remainder += twiceRise;
      if (remainder >= twiceLength) {
        remainder -= twiceLength;
        ++minor;
      }
    }
  }
  MoveTo(x, y);
  Changed();
}

void TCanvas::FillRect(const TRect& rect) {
  const QRect area = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1))
                         .intersected(image_->rect());
  if (area.isEmpty()) return;
  QPainter painter(image_.get());
  painter.fillRect(area, ToQColor(Brush.color));
  Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  const QFont font = ToQFont(font_);
  const QFontMetrics metrics(font);
  const QString shown = ToQString(text);
  {
    QPainter painter(image_.get());
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()),
                     ToQColor(Brush.color));
    painter.setFont(font);
    painter.setPen(ToQColor(font_.color));
    painter.drawText(QPoint(x, y + metrics.ascent()), shown);
  }
  if (JournalsKept) journal_.push_back({x, y, text});
  Changed();
}

void TCanvas::Erase(TColor color) {
  image_->fill(ToQColor(color));
  journal_.clear();
  Changed();
}

void TCanvas::SetFont(const TFont& font) { font_ = font; }

int TCanvas::Width() const { return image_->width(); }
int TCanvas::Height() const { return image_->height(); }
void TCanvas::KeepTextJournals(bool keep) { JournalsKept = keep; }

const QImage& TCanvas::Image() const { return *image_; }

TColor TCanvas::Pixel(int x, int y) const {
  const QColor c = image_->pixelColor(x, y);
  return TColor{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                static_cast<std::uint8_t>(c.blue())};
}

void TCanvas::Changed() {
  if (changeTold_ || !changed_) return;
  changeTold_ = true;
  changed_();
}
