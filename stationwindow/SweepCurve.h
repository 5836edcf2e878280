// A sweep step's measured curve on its mask or reference band, drawn in the window with the
// same geometry as the HTML report's plot (station/SweepPlot.h), scaled to the widget.
#pragma once

#include <QWidget>
#include <optional>

#include "station/Results.h"

namespace stationwindow {

class SweepCurve : public QWidget {
 public:
  explicit SweepCurve(QWidget* parent = nullptr);
  // The sweep to draw, or none: the widget then says that the run measured no sweep.
  void Show(std::optional<station::StepResult> sweep);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<station::StepResult> sweep_;
};

}  // namespace stationwindow
