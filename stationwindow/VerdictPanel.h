// The verdict as it is read from three metres: the headline in letters as tall as the panel
// allows on its ending's colour, the serial beside it, and what happened under it.
#pragma once

#include <QWidget>

#include "stationwindow/VerdictView.h"

namespace stationwindow {

class VerdictPanel : public QWidget {
 public:
  explicit VerdictPanel(QWidget* parent = nullptr);
  void Show(const VerdictView& view);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VerdictView view_;
};

}  // namespace stationwindow
