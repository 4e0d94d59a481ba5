#include "QtForms.h"
#include "Unit1.h"

// The application object deletes the window before the backend shuts Qt down, when main returns;
// FigureTypes, which the window's figures read, is a global of FigureTypeUnit and is released
// only after that.
int main(int argc, char* argv[]) {
  TQtWidgetSet widgets(argc, argv);
  TApplication application(widgets);
  Application->Initialize();
  Application->CreateForm(Form1);
  return Application->Run();
}
