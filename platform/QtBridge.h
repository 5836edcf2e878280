// Inside the window layer only: the toolkit's forms of colours, fonts and texts.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string>

#include "platform/Graphics.h"

namespace platform {

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text); }
inline std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }
inline QColor ToQColor(TColor c) { return QColor(c.r, c.g, c.b); }

// The installed font that stands for a Windows font, at its pixel height.
QFont ToQFont(const TFont& font);

// A caption as shown where the toolkit has no accelerators: "&&" is one "&", a single "&" goes.
std::string WithoutAccelerators(const std::string& caption);

}  // namespace platform
