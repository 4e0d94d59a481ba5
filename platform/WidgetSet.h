// What a backend of the window library provides: a peer for every form and image control, the
// event loop and the standard message box. The plain classes in Forms.h own their peers and keep
// all behaviour of their own; a peer only shows, and hands the window system's events back to its
// control through TForm::KeyDown and friends and TImage::MouseDown and friends.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Clipboard.h"
#include "Files.h"
#include "Forms.h"
#include "PixelCanvas.h"
#include "Recovery.h"

/// The backend's side of an image control.
class TImagePeer {
 public:
  virtual ~TImagePeer() = default;

  /// The control's place in its form's client area and its size, in pixels.
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  /// Makes the bitmap, white, of width x height surface pixels, and returns its canvas, which the
  /// peer owns. Called once.
  virtual TCanvas& CreateCanvas(int width, int height) = 0;
  /// Asks for the bitmap to be shown again once the running handler has returned; requests made
  /// before that are merged into one.
  virtual void Invalidate() = 0;
  /// Shows that pointer over the control.
  virtual void SetCursor(TCursor cursor) = 0;
  /// Where the window system says the pointer is now, in surface pixels of the control (beyond
  /// its edges too), asked of it on the spot; nothing when it cannot tell.
  virtual std::optional<TPoint> PointerPosition() = 0;
};

/// The backend's side of a form.
class TFormPeer {
 public:
  virtual ~TFormPeer() = default;

  /// A peer for an image control on this form.
  virtual std::unique_ptr<TImagePeer> CreateImage(TImage& image) = 0;
  /// Shows the caption as the window title (UTF-8).
  virtual void SetCaption(std::string_view caption) = 0;
  /// Gives the client area that size, in pixels.
  virtual void SetClientSize(int width, int height) = 0;
  /// Shows the window; the first time, where the form's Position says.
  virtual void Show() = 0;
  /// Closes the window by the path its close button takes, so that whatever answers a close
  /// answers this one too.
  virtual void Close() = 0;
};

/// A timer that runs from the event loop; destroying it stops it.
class TTimer {
 public:
  virtual ~TTimer() = default;
};

/// The clock timers and playback go by: steady, in the event loop's thread.
using TClock = std::chrono::steady_clock;

/// A backend: the window system the forms are shown on. Its message boxes, like the dialogs of
/// its files, are modal questions (TModalQuestion, Forms.h) while they are up.
class TWidgetSet {
 public:
  virtual ~TWidgetSet() = default;

  /// Starts the window system; called once, before any form is made.
  virtual void Initialize() = 0;
  /// A peer for a form that is being built.
  virtual std::unique_ptr<TFormPeer> CreateForm(TForm& form) = 0;
  /// Shows `mainForm` and runs the event loop until it is closed; returns the exit code.
  virtual int Run(TForm& mainForm) = 0;
  /// Shows an error message in the standard message box over `owner` (or none) and returns once
  /// it is closed.
  virtual void ShowError(TForm* owner, const std::string& message) = 0;
  /// Shows a message in the standard warning box over `owner` (or none) and returns once it is
  /// closed.
  virtual void ShowWarning(TForm* owner, const std::string& message) = 0;
  /// The window system's clipboard.
  virtual TClipboard& Clipboard() = 0;
  /// The file system and the file dialogs.
  virtual TFiles& Files() = 0;
  /// Where the recovery copy of unsaved work is kept.
  virtual TRecoveryStore& Recovery() = 0;
  /// `keep` (or nothing, when empty) is what runs when the program is about to end without its
  /// window being closed, or may be: the desktop session asks it to keep its data (it goes on
  /// running), or SIGTERM or SIGHUP comes (it then leaves the event loop with exit code 0).
  virtual void OnEnding(std::function<void()> keep) = 0;
  /// Runs `call` from the event loop once the events already waiting are handled: after Run has
  /// shown the main window when queued before it.
  virtual void QueueCall(std::function<void()> call) = 0;
  /// Runs `tick` from the event loop `period` after now and, when `repeat`, every `period` after
  /// that, inside the guard, until the timer returned is destroyed. A tick that comes late is not
  /// made up for: whoever needs the time reads Now().
  virtual std::unique_ptr<TTimer> StartTimer(std::chrono::milliseconds period, bool repeat,
                                             std::function<void()> tick) = 0;
  /// The time now on the clock the timers go by.
  virtual TClock::time_point Now() = 0;
  /// A canvas of width x height surface pixels, painted at `ratio` device pixels per surface pixel
  /// as the screen paints them, white or, with `transparent`, with no background (FillRect
  /// clears); for pictures that leave the program.
  virtual std::unique_ptr<TPixelCanvas> MakePixelCanvas(int width, int height, int ratio,
                                                        bool transparent) = 0;
};
