#include "QtForms.h"
#include "Unit1.h"

// The application object deletes the window when main returns; FigureTypes, which the window's
// figures read, is a global of FigureTypeUnit and is released only after that.
int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  Application->Initialize();
  Application->CreateForm(Form1);
  return Application->Run();
}
