// The frame strip: with two frames or more, a strip below the surface with a small picture of each
// frame, the current one marked, its number and the count ("3 / 12") and the frame rate. The
// surface stays where it is; the window grows by the strip's height and shrinks back when one
// frame is left. The pictures follow each change of their frame: at once after a command, and
// during a drag at most once a frame of the screen's refresh, from a timer, never on the move.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Forms.h"
#include "Scene.h"
#include "WidgetSet.h"

class TSceneWindow;

/// The strip's height, in pixels, and its parts': the line of text above the pictures, each
/// picture's side, and the gap around each.
inline constexpr int kStripHeight = 84;
inline constexpr int kStripTextTop = 4;
inline constexpr int kPictureTop = 24;
inline constexpr int kPictureSide = 52;
inline constexpr int kPictureGap = 4;
/// How often a drag repaints the current frame's picture at most: a frame of a 60 Hz screen.
inline constexpr std::chrono::milliseconds kStripRefresh{16};
/// The colour of the mark round the current frame's picture, and of the pictures' frames.
inline constexpr TColor kCurrentMarkColor = 0xC87800;
inline constexpr TColor kPictureEdgeColor = 0xC0C0C0;

class TFrameStrip {
 public:
  /// `form` must outlive this.
  explicit TFrameStrip(TSceneWindow& form);
  ~TFrameStrip();
  TFrameStrip(const TFrameStrip&) = delete;
  TFrameStrip& operator=(const TFrameStrip&) = delete;

  /// The scene was drawn: the strip appears or goes with the count of frames, and its pictures
  /// follow, the current one later while a handle is held. Allocates nothing during a drag.
  void Follow();
  /// A press took a handle, or the mouse let go: the current picture follows the drag from a
  /// timer meanwhile, and once more at the end.
  void Press();
  void Release();

  /// Whether the strip is on the window.
  bool Shown() const { return shown_; }
  /// The strip's image, once it was first shown; else nullptr.
  TImage* Image() const { return image_; }
  /// How many pictures fit across it.
  std::size_t Visible() const;
  /// The first frame whose picture it shows.
  std::size_t First() const { return first_; }
  /// The frame whose picture lies at (x, y) on the strip, or -1.
  int FrameAt(int x, int y) const;
  /// How many times a picture of the current frame was painted, for tests.
  std::uint64_t PicturesPainted() const { return pictures_painted_; }

  /// A click on a frame's picture.
  std::function<void(std::size_t frame)> OnPick;
  /// The wheel over the frame rate, by whole notches: positive away from the user.
  std::function<void(int notches)> OnRateWheel;

 private:
  void Show(bool on);
  void Paint();
  void PaintAll();
  // The count, the current frame's number and the rate, on the line above the pictures.
  void PaintReadout();
  // Frame's picture and its mark, if it is in sight.
  void PaintPicture(std::size_t frame);
  void MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void Wheel(TObject* sender, TShiftState shift, int delta, int x, int y);

  TSceneWindow& form_;
  TImage* image_ = nullptr;  // owned by the form
  bool shown_ = false;
  bool painted_ = false;  // whether the whole strip shows the state below
  bool dirty_ = false;    // the current picture lags behind its frame
  std::uint64_t generation_ = 0;
  std::size_t current_ = 0, count_ = 0, first_ = 0, painted_first_ = 0;
  std::size_t followed_current_ = static_cast<std::size_t>(-1);
  int rate_ = 0;
  int wheel_parts_ = 0;
  std::uint64_t pictures_painted_ = 0;
  std::unique_ptr<TTimer> timer_;
  TSceneFigure scratch_;  // a figure moved to its picture's place, reused
};
