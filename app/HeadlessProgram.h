// The program started as main.cpp starts it, but on the backend with no display: what tests, the
// soak and the benchmarks run, so that none of them keeps a copy of the window's logic.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Forms.h"
#include "Keyboard.h"
#include "NullForms.h"
#include "Unit1.h"

/// Initialize, CreateForm(Form1) and Run on the null backend; the window is shown and idle, and
/// Form1 is set, until this is destroyed. One at a time, like the program.
class THeadlessProgram {
 public:
  /// `makeCanvas` makes the drawing surface's canvas; a recording canvas when empty.
  explicit THeadlessProgram(
      std::function<std::unique_ptr<TCanvas>(int width, int height)> makeCanvas = {}) {
    widgets_.MakeCanvas = std::move(makeCanvas);
    Start({});
  }
  /// Started as `stickpose FILE` (or with none, when empty); `prepare` first puts into the files
  /// in memory what the program finds there, and `recovery` into the recovery copies.
  THeadlessProgram(const std::string& file, const std::function<void(TNullFiles&)>& prepare,
                   const std::function<void(TNullRecovery&)>& recovery = {}) {
    if (prepare) prepare(widgets_.Files());
    if (recovery) recovery(widgets_.Recovery());
    Start(file);
  }
  /// Closes the window and lets go of every key, as the end of the program would.
  ~THeadlessProgram() {
    application_.reset();
    ReleaseAllKeys();
    SetKeyToggled(VK_CAPITAL, false);
  }
  THeadlessProgram(const THeadlessProgram&) = delete;
  THeadlessProgram& operator=(const THeadlessProgram&) = delete;

  TForm1& Form() { return *Form1; }
  /// The window: keys, focus, title.
  TNullFormPeer& Window() { return NullPeer(*Form1); }
  /// The drawing surface: the mouse, the pointer shape, the repaints and the canvas.
  TNullImagePeer& Image() { return NullPeer(*Form1->Image1); }
  /// Messages the guard would have shown in a box.
  const std::vector<std::string>& Errors() const { return widgets_.Errors; }
  /// Messages shown in warning boxes.
  const std::vector<std::string>& Warnings() const { return widgets_.Warnings; }
  /// The clipboard, in memory.
  TNullClipboard& Clipboard() { return widgets_.Clipboard(); }
  /// The file system and the file dialogs, in memory.
  TNullFiles& Files() { return widgets_.Files(); }
  /// The recovery copies, in memory.
  TNullRecovery& Recovery() { return widgets_.Recovery(); }
  /// The backend: its clock, its queued calls, the end of the session.
  TNullWidgetSet& Widgets() { return widgets_; }

 private:
  void Start(const std::string& file) {
    application_ = std::make_unique<TApplication>(widgets_);
    Application->Initialize();
    Application->CreateForm(Form1);
    if (!file.empty()) Form1->Editing->SceneFile().OpenAtStartUp(file);
    Application->Run();
  }

  TNullWidgetSet widgets_;
  std::unique_ptr<TApplication> application_;
};
