// The window library's backend on Qt 6 Widgets: a form is a top-level QWidget whose title is the
// caption, an image control a child QWidget that shows a retained QImage painted through the
// raster canvas, the event loop QApplication's.
//
// Supported:
// - X11 (xcb) fully: held keys read from the server (X11Keys); a window destroyed by another client
//   ending the program, a box or dialog unmapped by one dismissed, resizes held to the form's size
//   (X11Window); the pointer grab lost on unmap letting go.
// - Wayland, with held keys only as far as the compositor tells them.
// - Qt's offscreen platform, for tests and for exports with no display.
// - Any device pixel ratio; the bitmap drawn again when the window moves to a screen of another.
// - A window of a fixed size, which follows SetClientSize.
// - The clipboard through QClipboard, and on X11 read by the program itself (X11Clipboard).
// - Error and warning boxes through QMessageBox, as modal questions.
// - Close through QWidget::close(), the close button's path, which asks the form's close query.
// - Files, Qt's file dialogs and the program's questions (QtFiles).
// - Drops of one local file or of text, taken in as a copy, read with a bounded wait.
// - The pointer's place asked of the window system where no event says it.
// - Timers (QTimer, precise) and pixel canvases for pictures that leave the program.
// - The wheel, its vertical turns only.
// Not supported:
// - Keys other than Caps Lock, Shift, Ctrl, Esc, Insert, Delete, BackSpace, letters and digits,
//   which never reach the form.
// - Double clicks as events of their own.
// - Menus.
#pragma once

#include <memory>
#include <string>

#include "Forms.h"
#include "QtClipboard.h"
#include "QtFiles.h"
#include "QtRecovery.h"
#include "WidgetSet.h"

class QApplication;
class QSocketNotifier;
class QImage;
class QWidget;

/// The Qt backend. argc and argv must outlive it, as Qt requires; Qt takes its own arguments
/// (-platform, -display, ...) out of them in Initialize.
class TQtWidgetSet : public TWidgetSet {
 public:
  TQtWidgetSet(int& argc, char** argv);
  ~TQtWidgetSet() override;

  void Initialize() override;
  std::unique_ptr<TFormPeer> CreateForm(TForm& form) override;
  int Run(TForm& mainForm) override;
  void ShowError(TForm* owner, const std::string& message) override;
  void ShowWarning(TForm* owner, const std::string& message) override;
  TClipboard& Clipboard() override { return clipboard_; }
  TFiles& Files() override { return files_; }
  TRecoveryStore& Recovery() override { return recovery_; }
  /// SIGTERM and SIGHUP reach `keep` through a pipe that their handler writes a byte into, read by
  /// the event loop; the session manager's commitDataRequest and saveStateRequest call it too.
  void OnEnding(std::function<void()> keep) override;
  void QueueCall(std::function<void()> call) override;
  std::unique_ptr<TTimer> StartTimer(std::chrono::milliseconds period, bool repeat,
                                     std::function<void()> tick) override;
  TClock::time_point Now() override { return TClock::now(); }
  std::unique_ptr<TPixelCanvas> MakePixelCanvas(int width, int height, int ratio,
                                                bool transparent) override;

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> qt_;
  TQtClipboard clipboard_;
  TQtFiles files_;
  TQtRecovery recovery_;
  std::function<void()> ending_;
  std::unique_ptr<QSocketNotifier> ending_notifier_;
};

/// The widget that shows a form or an image control of the Qt backend, for tests and tools that
/// look at Qt's side.
QWidget& Widget(TForm& form);
QWidget& Widget(TImage& image);

/// The bitmap of an image control of the Qt backend, complete with every call made on its canvas
/// so far; made as Canvas makes it if it does not exist yet.
const QImage& Bitmap(TImage& image);
