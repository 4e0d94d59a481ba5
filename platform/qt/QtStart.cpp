#include "QtStart.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A message Qt logged while starting, with copies of what its context points to.
struct HeldMessage {
  QtMsgType Type;
  std::string Category, File, Function;
  int Line;
  QString Text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The platform's own reason comes first (no connection to the X server, no compositor); the
// plugin loader's verdict and Qt's closing words only repeat that it failed.
QString Cause(const QString& fatal) {
  const HeldMessage* platform = nullptr;
  const HeldMessage* loader = nullptr;
  for (const HeldMessage& m : held) {
    const HeldMessage*& first = StartsWith(m.Category, "qt.qpa.plugin") ? loader : platform;
    if (first == nullptr) first = &m;
  }
  QString cause = platform != nullptr ? platform->Text
                  : loader != nullptr ? loader->Text
                                      : fatal.section(QLatin1Char('\n'), 0, 0);
  cause = cause.trimmed();
  if (cause.endsWith(QLatin1Char('.'))) cause.chop(1);
  // xcb names the display it tried, which is nothing when none was given.
  if (cause.endsWith(QLatin1String("display")) && qEnvironmentVariableIsEmpty("DISPLAY")) {
    cause += QLatin1String(" (DISPLAY is not set)");
  }
  return cause;
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::lock_guard<std::mutex> lock(heldMutex);
  if (type == QtFatalMsg) {
    const QByteArray line = "stickpose: cannot open a display: " + Cause(text).toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // Qt would abort once this returns. Nothing of the half-made application needs tearing down.
    std::_Exit(1);
  }
  held.push_back(HeldMessage{type, context.category != nullptr ? context.category : "",
                             context.file != nullptr ? context.file : "",
                             context.function != nullptr ? context.function : "", context.line,
                             text});
}

}  // namespace

std::unique_ptr<QApplication> StartQt(int& argc, char** argv) {
  const QtMessageHandler passOn = qInstallMessageHandler(Hold);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(passOn);
  std::vector<HeldMessage> messages;
  {
    const std::lock_guard<std::mutex> lock(heldMutex);
    messages.swap(held);
  }
  for (const HeldMessage& m : messages) {
    const QMessageLogContext context(m.File.c_str(), m.Line, m.Function.c_str(),
                                     m.Category.c_str());
    passOn(m.Type, context, m.Text);
  }
  return application;
}
