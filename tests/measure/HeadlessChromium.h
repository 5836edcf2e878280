// Headless Chromium (Debian's chromium) run by a test on a page: its DOM as rendered
// (--dump-dom), or a screenshot of it (--screenshot=FILE --window-size=W,H).
#pragma once

#include <QStringList>

#include "tests/measure/MeasureRun.h"

// In a profile of its own that goes with `folder`; as root it needs --no-sandbox, which it is
// given only then.
MeasureRun Chromium(const ScratchFolder& folder, const QStringList& extra);
