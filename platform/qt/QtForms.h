// The window library on Qt 6 Widgets: the form (a top-level window whose caption is its title),
// the image control (a retained bitmap with a canvas and three mouse events) and the application
// object (Initialize, CreateForm, Run).
//
// Sections: events and their arguments, TImage, TForm, TApplication.
//
// Every handler the program installs runs inside a guard: an exception that escapes it ends that
// handler, is shown in a standard message box with its message, and the event loop carries on.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "Graphics.h"

class QApplication;
class QImage;
class TBitmapCanvas;

/// Who raised an event. Handlers are free to ignore it.
using TObject = QObject;

/// The button of a press or a release.
enum TMouseButton { mbLeft, mbRight, mbMiddle, mbExtra1, mbExtra2 };

/// Keys and buttons held while a mouse event happened: a set of the flags below.
using TShiftState = std::uint8_t;
inline constexpr TShiftState ssShift = 1 << 0;
inline constexpr TShiftState ssAlt = 1 << 1;
inline constexpr TShiftState ssCtrl = 1 << 2;
inline constexpr TShiftState ssLeft = 1 << 3;
inline constexpr TShiftState ssRight = 1 << 4;
inline constexpr TShiftState ssMiddle = 1 << 5;

/// A press or a release at (X, Y), in surface pixels.
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
/// A move to (X, Y), in surface pixels.
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
/// A plain notification.
using TNotifyEvent = std::function<void(TObject* Sender)>;

/// The pointer's shape over an image.
enum TCursor { crArrow, crOpenHand, crClosedHand };
/// Which pointer to show at (X, Y), in surface pixels. Must change nothing.
using TCursorQuery = std::function<TCursor(int X, int Y)>;

/// The image control: a widget showing a retained bitmap that the program draws into through
/// Canvas. Pixels of the bitmap, of the canvas and of the mouse events are the same surface pixels:
/// origin at the top left of the image, y downwards.
///
/// Mouse delivery: a press of any button captures the mouse until the last button is released, so
/// moves and the release keep arriving while the pointer is outside the image, with coordinates
/// below 0 or beyond the image's size. OnMouseMove fires only while a button is held; moves
/// without a button only choose the pointer's shape through OnCursorAt. The second press of a
/// double click is an ordinary press. When its window is unmapped or minimized while buttons are
/// held, the image gets no releases any more: OnMouseUp fires for each of them at once, at the
/// last position seen. Every change to the
/// bitmap schedules one repaint, which happens after the running handler has returned.
class TImage : public QWidget {
 public:
  explicit TImage(QWidget* parent);
  ~TImage() override;

  /// Places the control in its parent's client area and gives it its size, in pixels.
  void SetBounds(int left, int top, int width, int height);
  int Width() const { return width(); }
  int Height() const { return height(); }
  /// (0, 0, Width, Height).
  TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }

  /// The canvas of the bitmap. The first use creates a white bitmap of the control's size; every
  /// later use returns the same canvas. The brush stays solid white.
  TCanvas& Canvas();
  /// The bitmap itself, created as Canvas does.
  const QImage& Bitmap();

  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  /// Asked after every mouse event; without it the pointer stays the arrow.
  TCursorQuery OnCursorAt;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Surface;
  void UpdateCursor(int x, int y);
  void LetGo();
  std::unique_ptr<Surface> surface_;
  // The buttons pressed here and not yet released, and where the pointer was at the last press or
  // drag, for letting go when the window loses the mouse.
  Qt::MouseButtons held_;
  QPoint last_;
};

/// Where a form appears when it is first shown.
enum TPosition {
  poDesigned,      ///< where its geometry says
  poScreenCenter,  ///< centred on its screen
};

/// A top-level window. Its Caption is the window title. While it has the keyboard, its key events
/// keep the key state of Caps Lock, Shift and Ctrl (GetKeyState) up to date; when it loses the
/// keyboard every key counts as released, since the releases would go elsewhere. On X11 the
/// server's own key state overrides that when the window gains the keyboard and at every pointer
/// event (X11Keys.h).
class TForm : public QWidget, public TCustomForm {
 public:
  TForm();
  ~TForm() override;

  /// Where the window appears when it is first shown.
  TPosition Position = poDesigned;
  /// Runs once the form is completely built, inside TApplication::CreateForm.
  TNotifyEvent OnCreate;

  /// Size of the client area, the part inside the frame, in pixels.
  void SetClientSize(int width, int height) { resize(width, height); }

 protected:
  void CaptionChanged() override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class TApplication;
  void DoCreate();
  bool placed_ = false;
};

/// The application object. One exists at a time, reachable as Application; it owns the Qt
/// application and every form it created.
class TApplication {
 public:
  /// argc and argv must outlive the object, as Qt requires.
  TApplication(int& argc, char** argv);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  /// Starts the window system. Comes before everything else.
  void Initialize();

  /// Builds a form of class T, stores it in Reference, makes the first form created the main
  /// window (MainForm() in Forms.h) and then runs its OnCreate.
  template <class T>
  void CreateForm(T*& Reference) {
    T* form = new T();
    Reference = form;
    Adopt(form);
  }

  /// Shows the main window and runs the event loop until the main window is closed. Returns the
  /// exit code.
  int Run();

  /// The main window, or nullptr.
  TForm* MainForm() const { return main_form_.data(); }

  /// Called with the message of every exception that escapes a handler. When empty, the message is
  /// shown in a standard message box.
  std::function<void(TObject* Sender, const std::string& Message)> OnException;

  /// Reports the exception being handled; call only inside a catch block.
  void HandleException(TObject* Sender);

  /// Shows an error message in a standard message box and waits until it is closed.
  void ShowException(const std::string& Message);

 private:
  void Adopt(TForm* form);

  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> qt_;
  // Forms are owned here but are QObjects that may also be deleted elsewhere (tests close their
  // form); the guarded pointers forget a form that is gone, so it is never deleted twice.
  std::vector<QPointer<TForm>> forms_;
  QPointer<TForm> main_form_;
};

/// The one application object, or nullptr while none exists.
extern TApplication* Application;
