#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>
#include <vector>

namespace {
std::function<void(int)>& SleepHandler() {
  static std::function<void(int)> handler;
  return handler;
}
}  // namespace

void Sleep(int ms) {
  if (SleepHandler()) {
    SleepHandler()(ms);
  } else if (ms > 0) {
    QThread::msleep(static_cast<unsigned long>(ms));
  }
}

void SetSleepHandler(std::function<void(int ms)> handler) { SleepHandler() = std::move(handler); }

std::string GetCurrentDir() {
  return QDir::toNativeSeparators(QDir::currentPath()).toUtf8().toStdString();
}

bool FileExists(const std::string& path) {
  return !path.empty() && QFileInfo(QString::fromUtf8(path)).isFile();
}

int ParamCount() { return static_cast<int>(QCoreApplication::arguments().size()) - 1; }

std::string ParamStr(int index) {
  const QStringList arguments = QCoreApplication::arguments();
  if (index < 0 || index >= arguments.size()) return {};
  return arguments[index].toUtf8().toStdString();
}

#if defined(_WIN32)
const char PathDelimiter = '\\';
std::string LibraryFileName(const std::string& base) { return base + ".dll"; }
#else
const char PathDelimiter = '/';
std::string LibraryFileName(const std::string& base) { return "lib" + base + ".so"; }
#endif

ModuleHandle LoadLibrary(const std::string& fileName) {
  // Loaded libraries stay loaded for the life of the program.
  static std::vector<std::unique_ptr<QLibrary>> loaded;
  const QString name = QString::fromUtf8(fileName);
  const QStringList candidates = {QCoreApplication::applicationDirPath() + '/' + name, name};
  for (const QString& candidate : candidates) {
    auto library = std::make_unique<QLibrary>(candidate);
    if (library->load()) {
      loaded.push_back(std::move(library));
      return loaded.back().get();
    }
  }
  return nullptr;
}

std::string ToSystemCodePage(const std::string& utf8) {
  return QString::fromUtf8(utf8).toLocal8Bit().toStdString();
}

std::string FromSystemCodePage(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes).toUtf8().toStdString();
}
