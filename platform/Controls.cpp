/*
 * Builds each control by creating a Qt widget under the parent's ClientWidget() and handing it to
 * TControl, which places it and later deletes it. The methods cast Widget() back to the type their
 * own constructor created, so the two must be changed together. Nearly all state lives in the
 * widget and is read back from it; a label also keeps its original caption. Handlers set off by Qt
 * signals go through RunHandler, while setters that raise an event call the handler directly,
 * after the widget holds the new value.
 */
#include "platform/Controls.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>

#include "platform/QtBridge.h"

using platform::FromQString;
using platform::RunHandler;
using platform::TBounds;
using platform::ToQColor;
using platform::ToQFont;
using platform::ToQString;
using platform::TPixelArt;
using platform::WithoutAccelerators;

// The widget must come from new, since the destructor deletes it. The bounds are relative to its
// Qt parent.
TControl::TControl(QWidget* widget, const TBounds& bounds) : widget_(widget) {
  widget_->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

// Before the parent's widget, which still lists this one as its child until now (Controls.h).
TControl::~TControl() { delete widget_; }

// isHidden gives the widget's own state; isVisible would also be false whenever a parent is not
// shown. A control on a hidden panel can therefore still count as visible.
bool TControl::Visible() const { return !widget_->isHidden(); }
void TControl::SetVisible(bool visible) { widget_->setVisible(visible); }
// Unlike Visible, this follows the parents too: a control inside a disabled panel reports false
// even if it was never disabled itself.
bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
void TControl::SetLeft(int left) { widget_->move(left, widget_->y()); }

// A QFont carries no colour, so the colour goes into the palette. Three roles are set because
// widgets draw their text from different ones: labels from WindowText, edits and lists from Text,
// buttons from ButtonText.
void TControl::SetFont(const TFont& font) {
  widget_->setFont(ToQFont(font));
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(font.color));
  palette.setColor(QPalette::Text, ToQColor(font.color));
  palette.setColor(QPalette::ButtonText, ToQColor(font.color));
  widget_->setPalette(palette);
}

// ---------------------------------------------------------------------------------------------

TLabel::TLabel(TWinControl& parent, const TBounds& bounds, const std::string& caption)
    : TControl(new QLabel(parent.ClientWidget()), bounds) {
  auto* label = static_cast<QLabel*>(Widget());
  // Without this QLabel guesses the format, and a caption that looks like HTML would be rendered
  // as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetCaption(caption);
}

// Keeps the caption as given for Caption() and shows a version without accelerator marks, because
// a QLabel with no buddy would draw the "&" itself. ShownText reads that second version back.
void TLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  static_cast<QLabel*>(Widget())->setText(ToQString(WithoutAccelerators(caption)));
}

std::string TLabel::ShownText() const {
  return FromQString(static_cast<QLabel*>(Widget())->text());
}

// ---------------------------------------------------------------------------------------------

TEdit::TEdit(TWinControl& parent, const TBounds& bounds, const std::string& text)
    : TControl(new QLineEdit(parent.ClientWidget()), bounds) {
  auto* edit = static_cast<QLineEdit*>(Widget());
  edit->setText(ToQString(text));
  // textEdited comes from the user only; changes from code raise OnChange in SetText.
  QObject::connect(edit, &QLineEdit::textEdited, [this] {
    // OnChange is tested when the signal arrives, not when it is connected, so it may be assigned
    // or replaced at any time after construction.
    if (OnChange) RunHandler(OnChange);
  });
}

std::string TEdit::Text() const { return FromQString(static_cast<QLineEdit*>(Widget())->text()); }

// The early return also ends recursion: a handler that sets the same text again stops here. Text()
// already gives the new text when OnChange runs.
void TEdit::SetText(const std::string& text) {
  if (text == Text()) return;
  static_cast<QLineEdit*>(Widget())->setText(ToQString(text));
  if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------------------------

namespace {

// A push button that also reports presses and releases of any mouse button.
class PushButton : public QPushButton {
 public:
  // Runs while the TButton is still being constructed, so it may store the reference but must not
  // use the owner's members yet.
  PushButton(TButton& owner, QWidget* parent) : QPushButton(parent), owner_(owner) {}

 protected:
  // The base class goes first, so the button is already drawn as pressed when the handler runs.
  // The coordinates are relative to the button, rounded to whole pixels.
  void mousePressEvent(QMouseEvent* event) override {
    QPushButton::mousePressEvent(event);
    if (owner_.OnMouseDown) {
      const QPoint at = event->position().toPoint();
      RunHandler([&] { owner_.OnMouseDown(at.x(), at.y()); });
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The base class emits clicked from here, so for a normal left click OnClick runs before
    // OnMouseUp. The button must still exist after OnClick, as owner_ is read next.
    QPushButton::mouseReleaseEvent(event);
    if (owner_.OnMouseUp) {
      const QPoint at = event->position().toPoint();
      RunHandler([&] { owner_.OnMouseUp(at.x(), at.y()); });
    }
  }

 private:
  TButton& owner_;
};

}  // namespace

TButton::TButton(TWinControl& parent, const TBounds& bounds, const std::string& caption)
    : TControl(new PushButton(*this, parent.ClientWidget()), bounds) {
  auto* button = static_cast<QPushButton*>(Widget());
  // Inside a QDialog an auto-default button can be triggered by Enter while the focus is
  // elsewhere.
  button->setAutoDefault(false);
  SetCaption(caption);
  QObject::connect(button, &QPushButton::clicked, [this] {
    if (OnClick) RunHandler(OnClick);
  });
}

std::string TButton::Caption() const {
  return FromQString(static_cast<QPushButton*>(Widget())->text());
}

// The "&" is passed on unchanged, since QPushButton handles accelerators itself; Caption()
// therefore returns it too, with no separate copy needed.
void TButton::SetCaption(const std::string& caption) {
  static_cast<QPushButton*>(Widget())->setText(ToQString(caption));
}

// Bypasses the widget: no press is drawn, the mouse handlers are not called and the enabled state
// is not consulted.
void TButton::Click() {
  if (OnClick) OnClick();
}

// ---------------------------------------------------------------------------------------------

TCheckBox::TCheckBox(TWinControl& parent, const TBounds& bounds, const std::string& caption)
    : TControl(new QCheckBox(ToQString(caption), parent.ClientWidget()), bounds) {
  // clicked comes from the user only; changes from code raise OnClick in SetChecked.
  QObject::connect(static_cast<QCheckBox*>(Widget()), &QCheckBox::clicked, [this] {
    if (OnClick) RunHandler(OnClick);
  });
}

bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(Widget())->isChecked(); }

void TCheckBox::SetChecked(bool checked) {
  if (checked == Checked()) return;
  // setChecked emits toggled but not clicked, so the call below is the only one that raises
  // OnClick for this change.
  static_cast<QCheckBox*>(Widget())->setChecked(checked);
  if (OnClick) OnClick();
}

std::string TCheckBox::Caption() const {
  return FromQString(static_cast<QCheckBox*>(Widget())->text());
}

// ---------------------------------------------------------------------------------------------

TRadioButton::TRadioButton(TWinControl& parent, const TBounds& bounds, const std::string& caption,
                           bool checked)
    : TControl(new QRadioButton(ToQString(caption), parent.ClientWidget()), bounds) {
  // Checking a button here unchecks a sibling checked earlier, so of several made with checked
  // set, the last one wins.
  static_cast<QRadioButton*>(Widget())->setChecked(checked);
}

bool TRadioButton::Checked() const { return static_cast<QRadioButton*>(Widget())->isChecked(); }

void TRadioButton::SetChecked(bool checked) {
  auto* radio = static_cast<QRadioButton*>(Widget());
  // The toolkit refuses to uncheck the checked button of a group; the VCL allows it.
  radio->setAutoExclusive(checked);
  radio->setChecked(checked);
  // Joins the group again after an uncheck. Left out of it, this button would stay checked when a
  // sibling is checked, and the other way round.
  radio->setAutoExclusive(true);
}

std::string TRadioButton::Caption() const {
  return FromQString(static_cast<QRadioButton*>(Widget())->text());
}

// ---------------------------------------------------------------------------------------------

TScrollBar::TScrollBar(TWinControl& parent, const TBounds& bounds, TScrollBarKind kind, int min,
                       int max)
    : TControl(new QScrollBar(kind == TScrollBarKind::Horizontal ? Qt::Horizontal : Qt::Vertical,
                              parent.ClientWidget()),
               bounds) {
  auto* bar = static_cast<QScrollBar*>(Widget());
  // Qt raises a maximum below the minimum up to the minimum, so Min() <= Max() holds, which
  // std::clamp in SetPosition requires. Range and value are set before the connection, so
  // construction raises no OnChange.
  bar->setRange(min, max);
  bar->setSingleStep(1);
  bar->setPageStep(1);
  bar->setValue(min);
  QObject::connect(bar, &QScrollBar::valueChanged, [this] {
    if (OnChange) RunHandler(OnChange);
  });
}

int TScrollBar::Position() const { return static_cast<QScrollBar*>(Widget())->value(); }
int TScrollBar::Min() const { return static_cast<QScrollBar*>(Widget())->minimum(); }
int TScrollBar::Max() const { return static_cast<QScrollBar*>(Widget())->maximum(); }

// With a range of 0 to 10 and the bar at 10, a request for 15 clamps to 10, equals the current
// position and raises nothing. From 4 the same request moves the bar and raises OnChange once.
void TScrollBar::SetPosition(int position) {
  const int clamped = std::clamp(position, Min(), Max());
  if (clamped == Position()) return;
  {
    // valueChanged fires for changes from code as well, so without the blocker OnChange would run
    // twice. The block ends before the handler is called, so signals work again while it runs.
    const QSignalBlocker quiet(Widget());
    static_cast<QScrollBar*>(Widget())->setValue(clamped);
  }
  if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------------------------

namespace {

// A raised panel with its caption in the middle, behind its children.
class PanelFrame : public QFrame {
 public:
  PanelFrame(const std::string& caption, QWidget* parent)
      : QFrame(parent), caption_(ToQString(WithoutAccelerators(caption))) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // A plain QFrame leaves its background to the parent; this fills it with the panel's own
    // window colour.
    setAutoFillBackground(true);
  }
  const QString& Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // Qt paints children after their parent, so controls placed on the panel cover the caption.
    painter.drawText(rect(), Qt::AlignCenter, caption_);
  }

 private:
  QString caption_;
};

}  // namespace

TPanel::TPanel(TWinControl& parent, const TBounds& bounds, const std::string& caption)
    : TWinControl(new PanelFrame(caption, parent.ClientWidget()), bounds) {}

// Returns the text as drawn, with accelerator marks already removed, unlike TLabel::Caption, which
// returns what was passed in.
std::string TPanel::Caption() const {
  return FromQString(static_cast<PanelFrame*>(Widget())->Caption());
}

// ---------------------------------------------------------------------------------------------

namespace {

// Copies its lines rather than only the current one, as the toolkit's list does.
class CopyingListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  // Handles the platform's copy shortcut alone; other keys, such as the arrows and Ctrl+A, keep
  // the list's usual behaviour.
  void keyPressEvent(QKeyEvent* event) override {
    if (!event->matches(QKeySequence::Copy)) {
      QListWidget::keyPressEvent(event);
      return;
    }
    event->accept();
    // An empty list leaves the clipboard as it was instead of clearing it.
    if (count() == 0) return;
    const bool onlySelected = !selectedItems().isEmpty();
    QString text;
    // Walks by index because selectedItems() promises no order. With lines A, B and C, selecting C
    // and then A still copies "A\nC\n".
    for (int i = 0; i < count(); ++i)
      if (!onlySelected || item(i)->isSelected()) text += item(i)->text() + '\n';
    QGuiApplication::clipboard()->setText(text);
  }
};

}  // namespace

TListBox::TListBox(TWinControl& parent, const TBounds& bounds)
    : TControl(new CopyingListWidget(parent.ClientWidget()), bounds) {
  auto* list = static_cast<QListWidget*>(Widget());
  // Lets the view measure one line and reuse its size, which speeds up long lists but requires
  // lines of equal height.
  list->setUniformItemSizes(true);
  // Ctrl+A and shift or control clicks select several lines, for copying.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TListBox::Clear() { static_cast<QListWidget*>(Widget())->clear(); }

void TListBox::Add(const std::string& item) {
  static_cast<QListWidget*>(Widget())->addItem(ToQString(item));
}

// Converts everything first and inserts it in one step, so the view handles one insertion rather
// than one per line.
void TListBox::AddAll(const std::vector<std::string>& items) {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string& item : items) lines.append(ToQString(item));
  static_cast<QListWidget*>(Widget())->addItems(lines);
}

int TListBox::Count() const { return static_cast<QListWidget*>(Widget())->count(); }

std::string TListBox::Item(int index) const {
  // Qt returns null for an index below 0 or from Count() upwards, which becomes an empty string.
  // An empty line looks the same, so compare with Count() where the difference matters.
  const QListWidgetItem* item = static_cast<QListWidget*>(Widget())->item(index);
  return item != nullptr ? FromQString(item->text()) : std::string();
}

// ---------------------------------------------------------------------------------------------

TProgressBar::TProgressBar(TWinControl& parent, const TBounds& bounds)
    : TControl(new QProgressBar(parent.ClientWidget()), bounds) {
  auto* bar = static_cast<QProgressBar*>(Widget());
  bar->setRange(0, 100);
  // A new QProgressBar starts below its range, at -1; this makes Position() begin at 0.
  bar->setValue(0);
  bar->setTextVisible(false);
}

int TProgressBar::Position() const { return static_cast<QProgressBar*>(Widget())->value(); }

// ---------------------------------------------------------------------------------------------

namespace {

// Draws one pixel per character, as wide as the longest row. Rows "ab" and "a" give a 2 by 2
// picture whose pixel (1, 1) stays transparent; so does a character with no ink in the palette.
QPixmap PixmapOf(const TPixelArt& art) {
  const int height = static_cast<int>(art.rows.size());
  int width = 0;
  for (const std::string& row : art.rows) width = std::max(width, static_cast<int>(row.size()));
  QImage image(width, height, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, and the loop below skips some of them.
  image.fill(Qt::transparent);
  for (int y = 0; y < height; ++y) {
    const std::string& row = art.rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      // The search does not stop at a match, so if two inks share a key, the later one sets the
      // colour.
      for (const TPixelArt::Ink& ink : art.palette)
        if (ink.key == row[static_cast<std::size_t>(x)])
          image.setPixelColor(x, y, ToQColor(ink.color));
    }
  }
  return QPixmap::fromImage(image);
}

}  // namespace

TSpeedButton::TSpeedButton(TWinControl& parent, const TBounds& bounds, const TPixelArt& glyph)
    : TControl(new QLabel(parent.ClientWidget()), bounds) {
  auto* label = static_cast<QLabel*>(Widget());
  // The picture keeps its own size in the middle of the bounds; it is not stretched to fill them.
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(PixmapOf(glyph));
}
