#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>

#include "BuiltinTypes.h"
#include "CommandLine.h"
#include "ExportCommand.h"
#include "QtFiles.h"
#include "QtForms.h"
#include "QtPicture.h"
#include "Unit1.h"

namespace {

// Without a window and without a display: the pictures are painted on Qt's offscreen platform.
int Export(const stickpose::CommandLineVerdict& verdict, int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // An error is one line of the program's own; what Qt would say of the platform it starts on,
  // which shows nothing, is no part of it.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) std::fputs(("stickpose: " + text.toStdString() + "\n").c_str(), stderr);
  });
  const QGuiApplication qt(argc, argv);
  BuildFigureTypes();
  TQtFiles files;
  TExportCommand command;
  command.File = verdict.File;
  command.To = verdict.ExportTo;
  command.Scale = verdict.Scale;
  command.FirstFrame = verdict.FirstFrame;
  command.LastFrame = verdict.LastFrame;
  command.Transparent = verdict.Transparent;
  command.Handles = verdict.Handles;
  const std::string why = RunExportCommand(command, files, MakePixelCanvas);
  if (why.empty()) return 0;
  std::fputs(("stickpose: " + why + "\n").c_str(), stderr);
  return 1;
}

}  // namespace

// The application object deletes the window before the backend shuts Qt down, when main returns;
// FigureTypes, which the window's figures read, is a global of FigureTypeUnit and is released
// only after that.
int main(int argc, char* argv[]) {
  // Before Qt starts, so --help and --version work without a display.
  const auto verdict = stickpose::JudgeCommandLine(argc, argv);
  if (verdict.What == stickpose::CommandLineVerdict::Action::Export) {
    return Export(verdict, argc, argv);
  }
  if (verdict.What != stickpose::CommandLineVerdict::Action::Run) {
    std::fputs(verdict.Text.c_str(), verdict.ExitCode == 0 ? stdout : stderr);
    return verdict.ExitCode;
  }
  TQtWidgetSet widgets(argc, argv);
  TApplication application(widgets);
  Application->Initialize();
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/stickpose-%1.png").arg(size), QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
  Application->CreateForm(Form1);
  if (!verdict.File.empty()) Form1->Editing->SceneFile().OpenAtStartUp(verdict.File);
  return Application->Run();
}
