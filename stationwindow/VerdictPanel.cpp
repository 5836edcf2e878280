/*
 * Paints the view it was last given, with every size taken as a part of the widget's own width and
 * height. Show copies the view and queues a repaint; paintEvent fills the colour of the view's
 * kind, then draws headline, serial and, if there is one, the detail. Until the first Show it
 * paints the waiting view.
 */
#include "stationwindow/VerdictPanel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "stationwindow/PanelColours.h"

namespace stationwindow {

namespace {

// Parts of the panel's height: the headline's letters, the serial's, the detail's.
constexpr double HeadlineHeight = 0.62;
constexpr double SerialHeight = 0.16;
constexpr double DetailHeight = 0.09;
// Parts of the width: the headline's, and the margin either side.
constexpr double HeadlineWidth = 0.6;
constexpr double MarginWidth = 0.03;

QFont FontOfHeight(const QFont& base, double pixels, bool bold) {
  QFont font = base;
  // Qt refuses a pixel size of zero or less, so a very low panel still gets 1.
  font.setPixelSize(std::max(1, static_cast<int>(pixels)));
  font.setBold(bold);
  return font;
}

// Shrinks `font` until `text` fits `width`.
QFont Fitted(QFont font, const QString& text, double width) {
  // Scales in one step, taking width as proportional to size: text 800 wide at 100 pixels goes to
  // 75 for a width of 600. Empty text has no width and keeps its size.
  const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
  if (textWidth > width && textWidth > 0.0)
    font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * width / textWidth)));
  return font;
}

}  // namespace

VerdictPanel::VerdictPanel(QWidget* parent) : QWidget(parent), view_(WaitingView()) {
  setAccessibleName("verdict");
}

void VerdictPanel::Show(const VerdictView& view) {
  view_ = view;
  setAccessibleDescription(QString::fromStdString(view.headline + " " + view.serial));
  update();
}

void VerdictPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgb(PanelColour(view_.kind)));
  painter.setPen(Qt::white);
  const double w = width(), h = height(), margin = w * MarginWidth;
  const bool withDetail = !view_.detail.empty();
  // Without a detail the headline and serial move down a little, by 9 pixels in a panel 200 high.
  const double headlineTop = withDetail ? 0.0 : h * DetailHeight / 2;
  const QRectF headline(margin, headlineTop, w * HeadlineWidth - margin, h * HeadlineHeight * 1.2);
  const QString title = QString::fromStdString(view_.headline);
  painter.setFont(Fitted(FontOfHeight(font(), h * HeadlineHeight, true), title, headline.width()));
  painter.drawText(headline, Qt::AlignLeft | Qt::AlignVCenter, title);

  // Starts where the headline's box ends, so the two cannot overlap: in a panel 1000 wide the
  // headline has 30 to 600 and the serial 600 to 970.
  const QRectF serial(w * HeadlineWidth, headlineTop, w * (1.0 - HeadlineWidth) - margin,
                      headline.height());
  const QString serialText = QString::fromStdString(view_.serial);
  painter.setFont(Fitted(FontOfHeight(font(), h * SerialHeight, true), serialText, serial.width()));
  painter.drawText(serial, Qt::AlignRight | Qt::AlignVCenter, serialText);

  if (withDetail) {
    const QRectF detail(margin, headline.bottom(), w - 2 * margin, h - headline.bottom());
    painter.setFont(FontOfHeight(font(), h * DetailHeight, false));
    painter.drawText(detail, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromStdString(view_.detail));
  }
}

}  // namespace stationwindow
