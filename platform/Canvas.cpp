#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "platform/QtBridge.h"

TCanvas::TCanvas(QWidget& surface, int width, int height, const TFont& font)
    : surface_(surface), image_(new QImage(width, height, QImage::Format_RGB32)), font_(font) {
  image_->fill(Qt::white);
}

TCanvas::~TCanvas() { delete image_; }

void TCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void TCanvas::LineTo(int x, int y) {
  // Bresenham from the pen to (x, y), leaving the end pixel out as Windows GDI does.
  const QRgb rgb = ToQColor(Pen.color).rgb();
  const int dx = std::abs(x - penX_), sx = penX_ < x ? 1 : -1;
  const int dy = -std::abs(y - penY_), sy = penY_ < y ? 1 : -1;
  int error = dx + dy;
  int px = penX_, py = penY_;
  while (px != x || py != y) {
    if (image_->rect().contains(px, py)) image_->setPixel(px, py, rgb);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      px += sx;
    }
    if (twice <= dx) {
      error += dx;
      py += sy;
    }
  }
  MoveTo(x, y);
  Changed();
}

void TCanvas::FillRect(const TRect& rect) {
  const QRect area = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1))
                         .intersected(image_->rect());
  if (area.isEmpty()) return;
  QPainter painter(image_);
  painter.fillRect(area, ToQColor(Brush.color));
  Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  const QFont font = ToQFont(font_);
  const QFontMetrics metrics(font);
  const QString shown = ToQString(text);
  {
    QPainter painter(image_);
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()),
                     ToQColor(Brush.color));
    painter.setFont(font);
    painter.setPen(ToQColor(font_.color));
    painter.drawText(QPoint(x, y + metrics.ascent()), shown);
  }
  journal_.push_back({x, y, text});
  Changed();
}

void TCanvas::Erase(TColor color) {
  image_->fill(ToQColor(color));
  journal_.clear();
  Changed();
}

void TCanvas::SetFont(const TFont& font) { font_ = font; }

const QImage& TCanvas::Image() const { return *image_; }

TColor TCanvas::Pixel(int x, int y) const {
  const QColor c = image_->pixelColor(x, y);
  return TColor{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                static_cast<std::uint8_t>(c.blue())};
}

void TCanvas::Changed() { surface_.update(); }
