/*
 * Runs the browser to its end with a fixed set of switches plus the caller's, and hands back its
 * exit code and both output streams.
 */
#include "tests/measure/HeadlessChromium.h"

#include <gtest/gtest.h>

#include <QProcess>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

// Generous, for a sanitizer build on a busy machine.
constexpr int BrowserLimitMs = 120000;

}  // namespace

MeasureRun Chromium(const ScratchFolder& folder, const QStringList& extra) {
  QStringList arguments = {
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--user-data-dir=" + QString::fromStdString((folder.Path() / "profile").string())};
#if !defined(_WIN32)
  if (geteuid() == 0) arguments << "--no-sandbox";
#endif
  QProcess process;
  process.start("chromium", arguments + extra);
  MeasureRun run;
  // ASSERT needs a void function, so a failed start or wait is only recorded and the caller still
  // gets a run.
  EXPECT_TRUE(process.waitForStarted()) << "headless Chromium (Debian's chromium) is needed";
  // A browser still running after 120 s is killed when `process` is destroyed.
  EXPECT_TRUE(process.waitForFinished(BrowserLimitMs));
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}
