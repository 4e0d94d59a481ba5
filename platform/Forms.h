// The part of a top-level window that the figures write to: its caption. Plain C++, so the core
// can set it without a display; the Qt form shows it as the window title.
#pragma once

#include <string>
#include <string_view>

/// A window with a caption.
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
