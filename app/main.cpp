#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "CommandLine.h"
#include "QtForms.h"
#include "Unit1.h"

// The application object deletes the window before the backend shuts Qt down, when main returns;
// FigureTypes, which the window's figures read, is a global of FigureTypeUnit and is released
// only after that.
int main(int argc, char* argv[]) {
  // Before Qt starts, so --help and --version work without a display.
  const auto verdict = stickpose::JudgeCommandLine(argc, argv);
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
