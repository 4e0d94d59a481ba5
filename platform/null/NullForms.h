// The window library's backend with no display: forms and image controls that exist only in
// memory, driven by calls. Tests, the soak and the benchmarks run the program's real window on it:
// they press, move and release the mouse and press and release keys by calling the peers, and
// read back the caption, the pointer shape, the repaints and the canvas.
//
// Events are delivered as the Qt backend delivers them: a press of any button captures the mouse
// until the last button is released, a move reaches the move handler only while a button is held,
// and the repaints asked for during one event are merged into one, which happens when the event
// has been handled.
//
// Supported:
// - Forms and image controls with their caption, size and pointer shape.
// - The mouse: press, move, release, any button, with modifiers; the wheel; leaving the image; the
//   pointer's place as the window system would tell it (SetServerPointer).
// - Key presses, releases and repeats; losing the keyboard.
// - A recording canvas or any other the test makes (a raster one paints pixels); repaints, counted.
// - The clipboard in memory, with other programs' text or picture.
// - Error and warning boxes, kept as their messages, with a hook that runs while one is up.
// - Files in memory, the file dialogs answered from scripts, failures scripted (NullFiles.h).
// - Closing, by the program or a request, through the form's close query, counted.
// - Drops.
// - Queued calls, run by Run and RunQueuedCalls.
// - Timers, run by moving the clock on (AdvanceTime); pixel canvases that paint nothing.
// Not supported:
// - An event loop: Run shows the main form and returns at once.
// - Screens, device pixel ratios and their changes.
// - Keys held while another window had the keyboard.
// - Anything a real window system adds by itself: exposes, a window manager, other clients.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Forms.h"
#include "NullFiles.h"
#include "NullRecovery.h"
#include "WidgetSet.h"

/// A clipboard in memory. Tests read what the program copied and put there what another program
/// would, or play another program that holds the clipboard and does not answer.
class TNullClipboard : public TClipboard {
 public:
  void Assign(TImage* picture, const std::vector<TClipboardData>& data) override;
  TClipboardRead Read(const std::vector<std::string_view>& formats, std::size_t maxBytes) override;

  /// The bytes offered under that MIME type; empty when it offers none.
  std::string Data(std::string_view format) const;

  /// Another program's entry: only these bytes under that type.
  void SetData(std::string_view format, std::string bytes);
  /// Another program's entry: `size` bytes under that type, which no read may take whole, so
  /// none are held. `inParts`: sent in parts, of which a read tells only at least `size`.
  void SetHugeData(std::string_view format, std::size_t size, bool inParts = false);
  /// Another program's entry: a picture and nothing else.
  void SetForeignPicture();
  /// Another program holds the clipboard and answers no read.
  void SetSilentOwner();
  /// Runs inside every read from now on, standing for what the window takes in while a read
  /// waits for another program; the user's input it makes is held (TInputHold) as on X11.
  std::function<void()> WhileReading;
  /// Empties the clipboard.
  void Clear();

  /// The most bytes the last read would take in, or 0 before any.
  std::size_t LastReadLimit() const { return last_read_limit_; }

  /// The image control whose bitmap the last copy of this program offers, or nullptr.
  const TImage* Picture() const { return picture_; }
  /// How many entries this program put on the clipboard.
  int Assignments() const { return assignments_; }

 private:
  std::map<std::string, std::string, std::less<>> data_;
  std::string huge_format_;
  std::size_t huge_size_ = 0;
  bool huge_in_parts_ = false;
  const TImage* picture_ = nullptr;
  bool foreign_picture_ = false;
  bool silent_owner_ = false;
  std::size_t last_read_limit_ = 0;
  int assignments_ = 0;
};

/// The headless backend. Messages the guard would show in a box are kept in Errors instead, those
/// of warning boxes in Warnings.
class TNullWidgetSet : public TWidgetSet {
 public:
  /// Makes the canvas of every image control, white, of width x height surface pixels. A
  /// recording canvas (RecordingCanvas.h) unless set; a raster canvas paints real pixels.
  std::function<std::unique_ptr<TCanvas>(int width, int height)> MakeCanvas;

  /// Every message shown in the standard message box, in order.
  std::vector<std::string> Errors;
  /// Every message shown in the standard warning box, in order.
  std::vector<std::string> Warnings;
  /// Runs inside every error and warning box, once its message is kept, standing for what the
  /// user or the window system does while it is up (a close request, ...).
  std::function<void()> WhileShowingBox;

  void Initialize() override {}
  std::unique_ptr<TFormPeer> CreateForm(TForm& form) override;
  /// Shows the main form and returns 0 at once: there is no loop to run.
  int Run(TForm& mainForm) override;
  void ShowError(TForm* owner, const std::string& message) override;
  void ShowWarning(TForm* owner, const std::string& message) override;
  TNullClipboard& Clipboard() override { return clipboard_; }
  TNullFiles& Files() override { return files_; }
  TNullRecovery& Recovery() override { return recovery_; }
  /// Keeps `keep` for EndSession and EndBySignal.
  void OnEnding(std::function<void()> keep) override { ending_ = std::move(keep); }
  /// The desktop session asks the program to keep its data.
  void EndSession();
  /// SIGTERM or SIGHUP came: runs what OnEnding gave, and then the program would leave its loop.
  void EndBySignal();
  /// Whether EndBySignal ended the program.
  bool EndedBySignal = false;
  /// Keeps `call` for RunQueuedCalls; Run runs those queued before it.
  void QueueCall(std::function<void()> call) override { queued_.push_back(std::move(call)); }
  /// Runs the calls queued so far, in order, each inside the guard.
  void RunQueuedCalls();
  /// Timers wait for AdvanceTime; Now() is the time they have been advanced to.
  std::unique_ptr<TTimer> StartTimer(std::chrono::milliseconds period, bool repeat,
                                     std::function<void()> tick) override;
  TClock::time_point Now() override { return now_; }
  /// Moves the clock on by `by`, running every timer tick that falls due on the way, in the order
  /// of their times, with Now() at each tick's own time.
  void AdvanceTime(std::chrono::milliseconds by);
  /// Makes the canvases of pictures that leave the program: one that paints nothing and gives
  /// back white (or transparent) pixels unless set.
  std::function<std::unique_ptr<TPixelCanvas>(int width, int height, int ratio, bool transparent)>
      MakePixels;
  std::unique_ptr<TPixelCanvas> MakePixelCanvas(int width, int height, int ratio,
                                                bool transparent) override;
  /// How many timers are running.
  std::size_t Timers() const { return timers_.size(); }

 private:
  struct TNullTimer;
  struct TDue {
    TNullTimer* timer;
    TClock::time_point at;
  };
  std::vector<TNullTimer*> timers_;
  TClock::time_point now_{};

  TNullClipboard clipboard_;
  TNullFiles files_;
  TNullRecovery recovery_;
  std::function<void()> ending_;
  std::vector<std::function<void()>> queued_;
};

/// The headless side of an image control, with the calls that stand for the mouse.
class TNullFormPeer;

class TNullImagePeer : public TImagePeer {
 public:
  TNullImagePeer(TImage& image, TNullWidgetSet& widgets, TNullFormPeer& form);
  ~TNullImagePeer() override;

  void SetBounds(int left, int top, int width, int height) override;
  TCanvas& CreateCanvas(int width, int height) override;
  void Invalidate() override { dirty_ = true; }
  void SetCursor(TCursor cursor) override { cursor_ = cursor; }
  /// Where the last press, move, release or wheel put the pointer, or SetServerPointer did; after
  /// Leave, nothing.
  std::optional<TPoint> PointerPosition() override { return server_pointer_; }

  /// A press of `button` at (x, y); `shift` names the modifier keys (ssShift, ssCtrl, ssAlt).
  void Press(int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
  /// A move to (x, y) with the buttons that are held.
  void Move(int x, int y, TShiftState shift = 0);
  /// A release of `button` at (x, y).
  void Release(int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
  /// The wheel turned by `delta` (120 a notch, positive away from the user) at (x, y).
  void Wheel(int x, int y, int delta, TShiftState shift = 0);
  /// The pointer leaves the image.
  void Leave();
  /// A window (a dialog, a box) comes over the image and takes the pointer from it: the image gets
  /// a leave, while the pointer stays where it was, as the window system then reports it.
  void Covered();
  /// Where the window system reports the pointer from now on, as another program's move of it
  /// would leave it; nothing: off every window of the program.
  void SetServerPointer(std::optional<TPoint> at) { server_pointer_ = at; }

  /// The buttons held now.
  bool ButtonHeld() const { return !held_.empty(); }
  /// The pointer shape shown now.
  TCursor Cursor() const { return cursor_; }
  /// The times the bitmap was shown again since the control was made.
  int Paints() const { return paints_; }
  /// The control's place and size, as last set.
  TRect Bounds() const { return bounds_; }
  /// The canvas, or nullptr before the control made it.
  TCanvas* Canvas() { return canvas_.get(); }

 private:
  friend class TNullFormPeer;
  TShiftState WithButtons(TShiftState shift) const;
  // Shows the bitmap again if anything was drawn while the event was handled.
  void Paint();

  TImage& image_;
  TNullWidgetSet& widgets_;
  TNullFormPeer& form_;
  std::unique_ptr<TCanvas> canvas_;
  std::multiset<TMouseButton> held_;
  TRect bounds_;
  TCursor cursor_ = crArrow;
  std::optional<TPoint> server_pointer_;
  bool dirty_ = false;
  int paints_ = 0;
};

/// The headless side of a form, with the calls that stand for the keyboard.
class TNullFormPeer : public TFormPeer {
 public:
  // The title has room for every readout, so showing one allocates nothing.
  TNullFormPeer(TForm& form, TNullWidgetSet& widgets) : form_(form), widgets_(widgets) {
    title_.reserve(64);
  }

  std::unique_ptr<TImagePeer> CreateImage(TImage& image) override;
  void SetCaption(std::string_view caption) override { title_.assign(caption); }
  void SetClientSize(int width, int height) override;
  /// Shows the window, with every bitmap drawn so far.
  void Show() override {
    shown_ = true;
    Paint();
  }
  /// Closes the window as RequestClose does.
  void Close() override { RequestClose(); }

  /// For `usLetter`: the key of a letter is in that letter's place, as on a US layout.
  static constexpr int kUsLayout = -1;
  /// A key press (or, with `autoRepeat`, its repeat) and a release, with the modifiers held.
  /// `usLetter` names the physical key by the letter a US layout prints on it (TForm::KeyDown).
  void KeyPress(int key, TShiftState shift = 0, bool autoRepeat = false, int usLetter = kUsLayout);
  void KeyRelease(int key, TShiftState shift = 0, bool autoRepeat = false,
                  int usLetter = kUsLayout);
  /// The window loses the keyboard.
  void LoseFocus();
  /// A dialog or a box of the program comes over the window (TNullImagePeer::Covered).
  void Covered();
  /// The window is asked to close, as by its close button: if the form's close query lets it,
  /// hides it and counts the close. Returns whether it closed.
  bool RequestClose();
  /// A drop onto the window; returns whether the window took it (TForm::AcceptsDrop).
  bool Drop(const TDropData& data);

  /// The window title as shown.
  const std::string& Title() const { return title_; }
  bool Shown() const { return shown_; }
  /// How often the window closed, by the program or by a request.
  int Closes() const { return closes_; }
  int ClientWidth() const { return client_width_; }
  int ClientHeight() const { return client_height_; }

 private:
  friend class TNullImagePeer;
  // Shows again every bitmap of the form that was drawn into while the event was handled.
  void Paint();

  TForm& form_;
  TNullWidgetSet& widgets_;
  std::vector<TNullImagePeer*> images_;
  std::string title_;
  bool shown_ = false;
  int closes_ = 0;
  int client_width_ = 0, client_height_ = 0;
};

/// The headless peers of a form and an image control of the null backend.
TNullFormPeer& NullPeer(TForm& form);
TNullImagePeer& NullPeer(TImage& image);
