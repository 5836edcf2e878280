/*
 * Keeps one sweep result and paints it afresh at each paint event. Show stores the sweep and asks
 * for a repaint; paintEvent then either says that there is none, or lays out a frame, takes the
 * level axis from the points and draws from back to front: grid and labels, band, curve, point
 * discs, axis lines. The station's plot functions place these layers in one shared frame, so they
 * line up. Margins, discs and curve width scale with the font's height.
 */
#include "stationwindow/SweepCurve.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

#include "station/SweepPlot.h"

namespace stationwindow {

namespace {

// Room for the axes' labels, in parts of the font's height.
constexpr double LeftRoomLines = 3.5;
constexpr double BottomRoomLines = 2.0;
constexpr double TopRoomLines = 1.5;
constexpr double RightRoomLines = 1.0;
constexpr double PointRadiusLines = 0.3;
constexpr double CurveWidthLines = 0.18;

const QColor BandColour(0x90, 0xCA, 0xF9);
const QColor GridColour(0xCF, 0xD8, 0xDC);
const QColor CurveColour(0x0D, 0x47, 0xA1);
const QColor PassPointColour(0x1B, 0x7F, 0x2A);
const QColor FailPointColour(0xC6, 0x28, 0x28);

QPolygonF PolygonOf(const std::vector<station::PlotPlace>& places) {
  QPolygonF polygon;
  for (const auto& [x, y] : places) polygon << QPointF(x, y);
  return polygon;
}

}  // namespace

SweepCurve::SweepCurve(QWidget* parent) : QWidget(parent) { setAccessibleName("sweep curve"); }

void SweepCurve::Show(std::optional<station::StepResult> sweep) {
  // The widget holds its own value, so a later paint needs nothing from the caller; update only
  // queues that paint.
  sweep_ = std::move(sweep);
  update();
}

void SweepCurve::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  const double line = fontMetrics().height();
  if (!sweep_) {
    painter.setPen(Qt::darkGray);
    painter.drawText(rect(), Qt::AlignCenter, "No sweep measured");
    return;
  }
  station::PlotFrame frame;
  frame.width = width();
  frame.height = height();
  // With a font 20 pixels high the frame starts 70 from the left and 30 from the top, and ends 20
  // short of the right edge and 40 short of the bottom.
  frame.left = LeftRoomLines * line;
  frame.right = width() - RightRoomLines * line;
  frame.top = TopRoomLines * line;
  frame.bottom = height() - BottomRoomLines * line;
  // A widget smaller than its margins has no room for a plot and stays white; at that font height
  // this means a width of 90 or less, or a height of 70 or less.
  if (frame.right <= frame.left || frame.bottom <= frame.top) return;
  const std::vector<station::PointResult>& points = sweep_->points;
  const station::LevelAxis axis = station::LevelAxisOf(points);

  painter.setPen(QPen(GridColour, 1));
  for (double level = axis.lowestDb; level <= axis.highestDb; level += station::LevelGridDb) {
    const double y = station::PlotY(frame, axis, level);
    painter.drawLine(QPointF(frame.left, y), QPointF(frame.right, y));
    // The label needs a black pen; save and restore bring the grid's pen back for the next line.
    painter.save();
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, y - line / 2, frame.left - line / 3, line),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(level));
    painter.restore();
  }
  for (double f : station::AxisFrequencies) {
    const double x = station::PlotX(frame, f);
    painter.drawLine(QPointF(x, frame.top), QPointF(x, frame.bottom));
    painter.save();
    painter.setPen(Qt::black);
    painter.drawText(QRectF(x - 2 * line, frame.bottom, 4 * line, line), Qt::AlignCenter,
                     QString::number(f));
    painter.restore();
  }
  painter.setPen(Qt::black);
  painter.drawText(QRectF(0, 0, width(), frame.top), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString("dB SPL   " + sweep_->name));
  // The frequency labels take the first line below the frame and the unit the second, which uses
  // up BottomRoomLines.
  painter.drawText(QRectF(frame.left, frame.bottom + line, frame.right - frame.left, line),
                   Qt::AlignCenter, "Hz");

  const QPolygonF band = PolygonOf(station::MaskBand(frame, axis, points));
  painter.setPen(Qt::NoPen);
  painter.setBrush(BandColour);
  painter.drawPolygon(band);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(CurveColour, std::max(1.0, CurveWidthLines * line)));
  painter.drawPolyline(PolygonOf(station::MeasuredCurve(frame, axis, points)));
  painter.setPen(Qt::NoPen);
  for (const station::PointResult& p : points) {
    // A mean that is infinite or not a number has no place on the level axis, so the point gets no
    // disc.
    if (!std::isfinite(p.statistics.mean)) continue;
    painter.setBrush(p.verdict == station::Verdict::Pass ? PassPointColour : FailPointColour);
    painter.drawEllipse(QPointF(station::PlotX(frame, p.frequencyHz),
                                station::PlotY(frame, axis, p.statistics.mean)),
                        PointRadiusLines * line, PointRadiusLines * line);
  }
  painter.setPen(Qt::black);
  painter.drawLine(QPointF(frame.left, frame.bottom), QPointF(frame.right, frame.bottom));
  painter.drawLine(QPointF(frame.left, frame.top), QPointF(frame.left, frame.bottom));
}

}  // namespace stationwindow
