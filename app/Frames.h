// The frames of the animation on the keys: a new frame made from the current one, going from frame
// to frame, removing and moving frames, the frame rate, the onion skin and playback. Going to a
// frame is no step of the history; a frame added, removed or moved is one. Nothing here acts while
// a handle is held, and while the frames play only what stops them does.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "Commands.h"
#include "Files.h"
#include "Inbetween.h"
#include "WidgetSet.h"

class TSceneWindow;
class TWindowHistory;

/// The warning when in-betweens would carry a figure beyond what a pose text holds.
inline constexpr const char* kInbetweenTooFarMessage =
    "The in-betweens would reach beyond 10000000 pixels";

/// How often playback looks at the clock: a frame is shown at most this late.
inline constexpr std::chrono::milliseconds kPlaybackTick{4};

class TFrames {
 public:
  /// Both must outlive this.
  TFrames(TSceneWindow& form, TWindowHistory& history);
  ~TFrames();
  TFrames(const TFrames&) = delete;
  TFrames& operator=(const TFrames&) = delete;

  /// Does what a frame command says (kNewFrame .. kSlowerRate); returns whether it was one.
  bool Run(TCommand what);
  /// Goes to frame i, as a click on its picture asks; stops playback there first.
  void Pick(std::size_t i);
  /// The frame rate by `steps` frames a second, within its range; nothing with one frame.
  void ChangeRate(int steps);

  /// Puts `count` frames between the current frame and the next, the figures of the current one
  /// a fraction of the way to the next (InbetweenScene, Inbetween.h) at the given timing, as one
  /// step, and shows the first of them; at the last frame, or with one, nothing.
  void MakeInbetweens(int count, TTiming timing);

  /// Whether the frames are playing.
  bool Playing() const { return timer_ != nullptr; }
  /// Plays from the current frame, in a loop, at the frame rate; with one frame, nothing.
  void Play();
  /// Stops at the frame shown, which stays current.
  void Stop();

 private:
  // Shows the frame the clock says, if it is not the one shown.
  void Tick();

  TSceneWindow& form_;
  TWindowHistory& history_;
  std::unique_ptr<TTimer> timer_;
  TInbetweenChoices inbetweens_;  // what Ctrl+T was answered last, for the run
  TClock::time_point start_;
  std::size_t start_frame_ = 0;
};
