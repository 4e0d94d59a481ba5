// The start of Qt, where a missing display is a plain error of the command line rather than an
// abort: Qt ends a process whose platform it cannot open through qFatal, with a core dump and a
// suggestion to reinstall.
#pragma once

#include <memory>

class QApplication;

/// Makes the application object from argc and argv, which must outlive it. When Qt cannot open
/// its platform (no display, a display that does not answer, an unknown -platform), writes one
/// line to stderr, "stickpose: cannot open a display: " and the cause Qt gave, and ends the
/// process with exit code 1. What Qt logs while it starts is held back until it has started, then
/// passed on as Qt would have written it.
std::unique_ptr<QApplication> StartQt(int& argc, char** argv);
