// The animation: frames, each a whole scene, and a frame rate. The frame shown is the window's own
// scene (every editing unit works on it unchanged); the others wait here, and going to another
// frame swaps the two scenes' arrays, so it allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Scene.h"

/// The most frames an animation holds, and the warning when more are asked for.
inline constexpr std::size_t kMaxFrames = 10000;
inline constexpr const char* kAnimationFullMessage = "An animation holds at most 10000 frames";
/// The frame rate's range, in frames a second, and the rate a new animation has.
inline constexpr int kMinFrameRate = 1;
inline constexpr int kMaxFrameRate = 60;
inline constexpr int kFirstFrameRate = 12;

/// The frames of the window's animation. `shown` (the window's scene) holds the current frame's
/// figures; that frame's own place here stays empty until another frame is current.
class TAnimation {
 public:
  /// One frame, `shown` itself; `shown` must outlive this.
  explicit TAnimation(TScene& shown) : shown_(shown), frames_(1) {}
  TAnimation(const TAnimation&) = delete;
  TAnimation& operator=(const TAnimation&) = delete;

  std::size_t Count() const { return frames_.size(); }
  /// The frame shown, from 0.
  std::size_t Current() const { return current_; }
  /// Frames a second, kMinFrameRate .. kMaxFrameRate.
  int FrameRate() const { return rate_; }
  void SetFrameRate(int rate);

  /// The scene of frame i; the shown scene for the current one.
  const TScene& Frame(std::size_t i) const { return i == current_ ? shown_ : frames_[i]; }
  TScene& Frame(std::size_t i) { return i == current_ ? shown_ : frames_[i]; }

  /// Makes frame i current: its scene becomes the shown one, by swaps alone.
  void GoTo(std::size_t i);
  /// Puts `scene` in as frame `at` (0 .. Count()); the current frame stays current, under the
  /// number it then has.
  void Insert(std::size_t at, TScene&& scene);
  /// Takes frame `at` out and returns its scene. Precondition: Count() > 1. The current frame
  /// stays current unless it is the one taken; then the frame after it becomes current, or the
  /// one before it when it was the last.
  TScene Erase(std::size_t at);
  /// Moves frame `from` to place `to`, the others closing up behind it; the current frame stays
  /// current.
  void Move(std::size_t from, std::size_t to);
  /// Replaces frames [at, at + count) with `with`, then makes frame `shown` current. At least
  /// one frame is left.
  void Replace(std::size_t at, std::size_t count, std::vector<TScene>&& with, std::size_t shown);
  /// Gives the animation these frames (at least one) and rate, frame `current` shown.
  void Assign(std::vector<TScene>&& frames, int rate, std::size_t current = 0);
  /// Every frame's scene, in order, the shown one moved out of the window as well; the window's
  /// scene is left empty.
  std::vector<TScene> Release();

  /// An identity no figure of any frame has: one more than the greatest there is, or, where that
  /// would pass the greatest a pose text holds, the least that is free.
  std::uint32_t FreshId() const { return FreshIds(1).front(); }
  /// `count` such identities, all different, in rising order.
  std::vector<std::uint32_t> FreshIds(std::size_t count) const;
  /// Counts changes of any frame's order or count, for what keeps pictures of the frames.
  std::uint64_t Generation() const { return generation_; }

 private:
  TScene& shown_;
  std::vector<TScene> frames_;
  std::size_t current_ = 0;
  int rate_ = kFirstFrameRate;
  std::uint64_t generation_ = 0;
};

/// Gives the figures of `scene` the identities 1, 2, ... in their order, as a scene read from a
/// text without identities gets them.
void NumberFigures(TScene& scene);

/// Gives the figures of `pasted`, which is to replace the shown scene of `animation`, the
/// identities of the shown figures in the same places, and fresh ones beyond them: a scene pasted
/// over itself is the same scene, and over another frame's the same figures again.
void TakeIdsInPlace(TScene& pasted, const TAnimation& animation);
