#include "Forms.h"

namespace {
TCustomForm* main_form = nullptr;
}

TCustomForm* MainForm() { return main_form; }

void SetMainForm(TCustomForm* form) { main_form = form; }
