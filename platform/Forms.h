// The window library in plain C++: a form (a top-level window with a caption), an image control
// (a retained bitmap with a canvas, three mouse events and a pointer shape), the application
// object (Initialize, CreateForm, Run) and the guard that turns an exception escaping a handler
// into the standard message. What shows them on a screen is a backend (TWidgetSet, in
// WidgetSet.h): platform/qt on Qt 6 Widgets, platform/null without any display.
//
// Sections: the caption and the main window, events and their arguments, the guard, TImage,
// TForm, TApplication.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Graphics.h"

class TFormPeer;
class TImagePeer;
class TWidgetSet;

/// A window with a caption: the part of a form that the figures write to.
class TCustomForm {
 public:
  TCustomForm() { caption_.reserve(64); }
  virtual ~TCustomForm() = default;
  TCustomForm(const TCustomForm&) = delete;
  TCustomForm& operator=(const TCustomForm&) = delete;

  /// The caption text, UTF-8.
  const std::string& Caption() const { return caption_; }

  /// Replaces the caption. A caption that fits the reserved room costs no allocation here.
  void SetCaption(std::string_view text) {
    caption_.assign(text);
    CaptionChanged();
  }

 protected:
  /// Called after every SetCaption, also when the text is the same.
  virtual void CaptionChanged() {}

 private:
  std::string caption_;
};

/// The program's main window: the first form the application created, or nullptr before that.
TCustomForm* MainForm();

/// Makes `form` the main window (nullptr: none). The application object calls it; so do tests.
void SetMainForm(TCustomForm* form);

/// Whatever can raise an event. Handlers are free to ignore it.
class TObject {
 public:
  virtual ~TObject() = default;
};

/// The button of a press or a release.
enum TMouseButton { mbLeft, mbRight, mbMiddle, mbExtra1, mbExtra2 };

/// Keys and buttons held while a mouse or key event happened: a set of the flags below.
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
/// The wheel turned with the pointer at (X, Y), in surface pixels: WheelDelta in eighths of a
/// degree, 120 a notch of a common wheel, less for finer wheels and touchpads; positive away from
/// the user.
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, int X, int Y)>;
/// A key that went down or came up: its virtual-key code (Keyboard.h) and the modifiers with it.
using TKeyEvent = std::function<void(TObject* Sender, int Key, TShiftState Shift)>;
/// A plain notification.
using TNotifyEvent = std::function<void(TObject* Sender)>;
/// Asked before a form closes; clearing CanClose keeps it open.
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

/// What was dropped onto a form: the paths of local files, or when there are none, text (UTF-8),
/// or why no text came from the program it was dragged from.
struct TDropData {
  /// How the text was taken from the other program.
  enum class TTextRead {
    Read,      ///< Text holds it (or the drop was of files)
    TooLong,   ///< it was longer than the form takes (TForm::DropTextLimit); TextSize says how long
    NoAnswer,  ///< the other program did not answer in time, or went away while it was waited for
  };
  std::vector<std::string> Files;
  std::string Text;
  TTextRead TextRead = TTextRead::Read;
  std::size_t TextSize = 0;  ///< when TooLong: its bytes, as far as the other program told
  bool TextSizeAtLeast = false;  ///< when TooLong: TextSize is only the least it holds
};
/// A drop onto a form.
using TDragDropEvent = std::function<void(TObject* Sender, const TDropData& Data)>;

/// The pointer's shape over an image.
enum TCursor { crArrow, crOpenHand, crClosedHand };
/// Which pointer to show at (X, Y), in surface pixels. Must change nothing.
using TCursorQuery = std::function<TCursor(int X, int Y)>;

/// Reports the exception being handled through the application object (its OnException, else the
/// standard message box); call only inside a catch block.
void ReportException(TObject* sender);

/// Runs a handler of the program; whatever it throws ends the handler and is reported, so no
/// exception ever unwinds into the backend's event delivery. An empty handler does nothing.
template <class Handler, class... Args>
void GuardedCall(TObject* sender, const Handler& handler, const Args&... args) {
  if (!handler) return;
  try {
    handler(args...);
  } catch (...) {
    ReportException(sender);
  }
}

class TForm;

/// Holds the user's input to the program's windows for as long as one lives: keys, mouse events,
/// the loss of the keyboard and requests to close that come meanwhile are kept, in order, and
/// carried out once no hold is left and the handler that made the hold (with whatever it showed
/// after, a warning box among it) has returned. Made by whatever waits for another program with
/// the event loop running, so that no handler runs inside another and nothing the user did is
/// lost; a hold made outside every handler hands its input back through the backend's queue.
class TInputHold {
 public:
  TInputHold();
  ~TInputHold();
  TInputHold(const TInputHold&) = delete;
  TInputHold& operator=(const TInputHold&) = delete;

  /// Whether input is held now (a hold lives, or held input waits to be carried out).
  static bool Holding();
};

/// Marks a modal question of the program (a dialog, a message box) as up while it lives; backends
/// make one around every question they ask. While any is up, every form refuses a request to
/// close without asking the program: the question stays until it is answered.
class TModalQuestion {
 public:
  TModalQuestion();
  ~TModalQuestion();
  TModalQuestion(const TModalQuestion&) = delete;
  TModalQuestion& operator=(const TModalQuestion&) = delete;

  /// Whether a question is up now.
  static bool Up();
};

/// The image control: a retained bitmap that the program draws into through Canvas. Pixels of the
/// bitmap, of the canvas and of the mouse events are the same surface pixels: origin at the top
/// left of the image, y downwards.
///
/// Mouse delivery: a press of any button captures the mouse until the last button is released, so
/// moves and the release keep arriving while the pointer is outside the image, with coordinates
/// below 0 or beyond the image's size. OnMouseMove fires only while a button is held; moves
/// without a button only choose the pointer's shape through OnCursorAt. The second press of a
/// double click is an ordinary press. The wheel reaches OnMouseWheel over the image, held button
/// or not. Every change to the bitmap asks for one repaint, which happens after the running
/// handler has returned.
class TImage : public TObject {
 public:
  /// A control of size 0 x 0 in `owner`'s client area, which owns it from now on.
  explicit TImage(TForm* owner);
  ~TImage() override;
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  /// Places the control in its parent's client area and gives it its size, in pixels.
  void SetBounds(int left, int top, int width, int height);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// (0, 0, Width, Height).
  TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }

  /// The canvas of the bitmap. The first use creates a white bitmap of the control's size; every
  /// later use returns the same canvas. The brush stays solid white.
  TCanvas& Canvas();
  /// Whether the bitmap exists yet.
  bool HasCanvas() const { return canvas_ != nullptr; }

  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  /// Asked after every mouse event; without it the pointer stays the arrow.
  TCursorQuery OnCursorAt;
  /// The bitmap was rebuilt for a screen of another density, holding its old picture only scaled;
  /// the program draws it again here.
  TNotifyEvent OnResolutionChange;

  /// What the backend calls for each mouse event, in surface pixels. Each runs its handler inside
  /// the guard and then chooses the pointer's shape. The modifiers of a mouse event are what the
  /// window system saw, which also covers a Shift or Ctrl that went down while another window had
  /// the keyboard, so they update the held state of Shift and Ctrl first. A move reaches
  /// OnMouseMove only when `buttonHeld`.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y, bool buttonHeld);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void MouseWheel(TShiftState shift, int delta, int x, int y);
  /// What the backend calls when the pointer leaves the image (the first mouse event after it
  /// tells that it is back).
  void MouseLeave();
  /// What the backend calls when it has rebuilt the bitmap at another device pixel ratio.
  void ResolutionChanged();
  /// Chooses the pointer's shape again where the last mouse event left the pointer, for a change
  /// that no mouse event brought (a key that cancelled a drag or moved the handles). Nothing
  /// before the first mouse event or once the pointer has left the image.
  void RefreshCursor();
  /// Where the pointer is over the image: as the last mouse event left it, and where no event
  /// tells (before the first one, after a leave that a dialog or a box caused as well as one the
  /// pointer made) as the window system says it is now; nothing while it lies beyond the image's
  /// edges or the window system cannot tell.
  std::optional<TPoint> PointerPosition() const;

  /// The backend's side of this control.
  TImagePeer& Peer() { return *peer_; }

 private:
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void DoMouseMove(TShiftState shift, int x, int y, bool buttonHeld);
  void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void DoMouseWheel(TShiftState shift, int delta, int x, int y);
  void UpdateCursor(int x, int y);

  std::unique_ptr<TImagePeer> peer_;
  TCanvas* canvas_ = nullptr;  // owned by the peer
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool pointer_seen_ = false;
  bool pointer_left_ = false;          // MouseLeave came after the last mouse event
  int pointer_x_ = 0, pointer_y_ = 0;  // where the last mouse event was
};

/// Where a form appears when it is first shown.
enum TPosition {
  poDesigned,      ///< where its geometry says
  poScreenCenter,  ///< centred on its screen
};

/// A top-level window. Its Caption is the window title. While it has the keyboard, its key events
/// keep the held state of Caps Lock, Shift, Ctrl and the key in B's place (GetKeyState) up to
/// date; when it loses the keyboard every key counts as released, since the releases would go
/// elsewhere.
class TForm : public TObject, public TCustomForm {
 public:
  /// Needs the application object, whose backend shows the form.
  TForm();
  ~TForm() override;

  /// Where the window appears when it is first shown.
  TPosition Position = poDesigned;
  /// Runs once the form is completely built, inside TApplication::CreateForm.
  TNotifyEvent OnCreate;
  /// Every key press, auto-repeated ones included, after the held state is updated.
  TKeyEvent OnKeyDown;
  /// Every key release, after the held state is updated.
  TKeyEvent OnKeyUp;
  /// Asked whenever the window is to close: by its close button, the window manager or the
  /// program. Without it the window closes.
  TCloseQueryEvent OnCloseQuery;
  /// A drop of one local file or of text onto the window; without it the window takes no drops.
  TDragDropEvent OnDragDrop;
  /// The most bytes of dropped text the window takes in; a longer text is a drop that says so.
  std::size_t DropTextLimit = std::numeric_limits<std::size_t>::max();

  /// Size of the client area, the part inside the frame, in pixels.
  void SetClientSize(int width, int height);
  /// Closes the window as its close button does; closing the main window ends the program.
  void Close();
  int ClientWidth() const { return client_width_; }
  int ClientHeight() const { return client_height_; }

  /// What the backend calls for key events and for the loss of the keyboard. `key` is the
  /// virtual-key code of what the layout gives; `usLetter` the letter a US layout prints on the
  /// same physical key (UsLetterAt), or 0 when that is not a letter or not known. A repeat of a
  /// held key (`autoRepeat`) leaves the held state as it is: X11 repeats as release-press pairs.
  void KeyDown(int key, TShiftState shift, bool autoRepeat, int usLetter = 0);
  void KeyUp(int key, TShiftState shift, bool autoRepeat, int usLetter = 0);
  /// Inside OnKeyDown: whether the press is the keyboard's auto-repeat of a held key, for keys
  /// that toggle something and so must act once per press.
  bool KeyRepeated() const { return key_repeated_; }
  void Deactivate();
  /// What the backend calls when the window is asked to close: whether it may. OnCloseQuery runs
  /// inside the guard; one that throws keeps the window open. While input is held (TInputHold)
  /// the window stays open for now and is closed again by its peer once the hold is over.
  /// While a question is up
  /// (TModalQuestion) the answer is no, and OnCloseQuery is not asked.
  bool CloseQuery();
  /// Whether the window takes drops at all (it has OnDragDrop): a drag is taken in by what it
  /// offers alone, before anything is fetched.
  bool TakesDrops() const { return static_cast<bool>(OnDragDrop); }
  /// Whether the window takes that drop: with OnDragDrop, one local file, or text and no file
  /// (also text that did not come, which the handler explains).
  bool AcceptsDrop(const TDropData& data) const;
  /// What the backend calls for a drop that AcceptsDrop took.
  void DragDrop(const TDropData& data);

  /// The backend's side of this form.
  TFormPeer& Peer() { return *peer_; }

 protected:
  void CaptionChanged() override;

 private:
  friend class TApplication;
  friend class TImage;
  void DoCreate();
  void DoKeyDown(int key, TShiftState shift, bool autoRepeat, int usLetter);
  void DoKeyUp(int key, TShiftState shift, bool autoRepeat, int usLetter);

  std::unique_ptr<TFormPeer> peer_;
  // Controls are destroyed with the form, before its own peer, whose window holds theirs.
  std::vector<std::unique_ptr<TImage>> controls_;
  int client_width_ = 0, client_height_ = 0;
  bool key_repeated_ = false;
};

/// The application object. One exists at a time, reachable as Application; it owns every form it
/// created and shows them through its backend.
class TApplication {
 public:
  /// `widgets` must outlive the object.
  explicit TApplication(TWidgetSet& widgets);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  /// Starts the window system. Comes before everything else.
  void Initialize();

  /// Builds a form of class T, stores it in Reference, makes the first form created the main
  /// window (MainForm()) and then runs its OnCreate.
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
  TForm* MainForm() const { return main_form_; }

  /// The backend the forms are shown through.
  TWidgetSet& WidgetSet() { return widgets_; }

  /// Called with the message of every exception that escapes a handler. When empty, the message is
  /// shown in a standard message box.
  std::function<void(TObject* Sender, const std::string& Message)> OnException;

  /// Reports the exception being handled; call only inside a catch block.
  void HandleException(TObject* Sender);

  /// Shows an error message in a standard message box and waits until it is closed.
  void ShowException(const std::string& Message);

  /// Shows a message in the standard warning box over the main window and waits until it is
  /// closed.
  void ShowWarning(const std::string& Message);

 private:
  friend class TForm;
  void Adopt(TForm* form);
  void Forget(TForm* form);

  TWidgetSet& widgets_;
  bool initialized_ = false;
  // Forms may also be deleted by their owner's code (tests close their form); a deleted form
  // takes itself off this list, so it is never deleted twice.
  std::vector<TForm*> forms_;
  TForm* main_form_ = nullptr;
};

/// The one application object, or nullptr while none exists.
extern TApplication* Application;
