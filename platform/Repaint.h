// Deciding what a frame changed: the calls of the frame being drawn, kept and compared with those
// of the frame the image shows, and the parts of the image to paint again. Plain C++, tested
// without Qt; the raster canvas only paints what it is told to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "DrawCall.h"

/// Where the pixels of an image changed: up to kParts boxes, in fixed room so that keeping them
/// allocates nothing. What moved may lie along a diagonal (a chain turned about its root) whose
/// bounding box holds most of the surface, so a few boxes paint and copy far less than one.
class TDamage {
 public:
  static constexpr std::size_t kParts = 8;

  /// Takes in `box`: joined with a part where the two painted as one cost no more than apart,
  /// else a part of its own; with no room left, joined with the part it grows least. An empty box
  /// changes nothing.
  void Add(const TRect& box);
  std::size_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  const TRect& operator[](std::size_t i) const { return parts_[i]; }
  /// The sum of the parts' areas; overlaps count twice.
  std::int64_t TotalArea() const;
  /// Whether `box` shares a pixel with any part.
  bool Touches(const TRect& box) const;
  /// Whether one part holds all of `box`.
  bool Holds(const TRect& box) const;
  /// The box that holds every part; empty when there are none.
  TRect Bounds() const;

 private:
  void JoinInto(std::size_t i);

  std::array<TRect, kParts> parts_{};
  std::size_t count_ = 0;
};

/// The calls of one frame and of the frame before it, and what the image must be painted with.
/// A frame is kept from BeginFrame on: its calls are held, not painted, and where it ends they are
/// compared, at each place in the list, with those of the frame the image shows. Where no call
/// differs, every call that touches a pixel is the same in both frames, in the same order, so the
/// pixel is too: only the boxes of the calls that differ, old and new, are painted again, on
/// white. A call painted there is painted whole, unclipped, and may reach beyond those boxes: the
/// parts either grow until every call that touches them lies inside them, or are painted on an
/// image aside and copied in, whichever touches fewer pixels. A call outside a kept frame is
/// painted when it is made. Room for the calls is taken up front, so a frame allocates nothing.
class TFrameRecord {
 public:
  /// Calls one frame may keep. The start-up scene makes some thirty, a chain of 255 links some
  /// 520, a manikin about 25, so a full scene of 100 manikins some 2,500; a frame of more is
  /// painted as it is drawn, correctly but whole.
  static constexpr std::size_t kCapacity = 4096;

  /// A kept call and the device pixels it may touch.
  struct TKept {
    TDrawCall Call;
    TRect Box;
  };

  /// What to do with a call just made.
  enum class TRoute : std::uint8_t {
    kKept,      // held, to be painted when the frame ends
    kPaint,     // paint it now
    kOutgrown,  // the frame has no room left: lay the image white, paint Kept() on it, then this
                // call; the rest of the frame is painted as it comes
  };

  /// What the end of a frame leaves to paint. kWhole: lay the whole image white and paint every
  /// call of Shown(); kParts: lay each part white and paint, unclipped, the calls of Shown() whose
  /// boxes touch one, each once; where Aside, do that on another image and copy the parts in, as
  /// those calls reach beyond them.
  struct TRepaint {
    enum class TKind : std::uint8_t { kNothing, kWhole, kParts };
    TKind Kind = TKind::kNothing;
    TDamage Parts;  // device pixels, for kParts
    bool Aside = false;
  };

  explicit TFrameRecord(const TDevice& device, std::size_t capacity = kCapacity);

  /// The image calls are boxed on.
  const TDevice& Device() const { return device_; }
  /// A new image, holding none of the frame shown: the next frame is painted whole, and all of it
  /// counts as changed. An unfinished frame is dropped.
  void SetDevice(const TDevice& device);
  /// Whether a frame may repaint only where it differs from the last (on by default); off, every
  /// frame is painted whole.
  void SetPartial(bool on) { partial_ = on; }

  /// A whole frame begins: what the image held is no part of it, and its calls are kept. Drops the
  /// calls of a frame already begun.
  void Begin();
  /// Whether a frame is being kept.
  bool Keeping() const { return state_ == TState::kKeeping; }
  /// Takes in a call just made. A fill that covers the whole image, within a kept frame, leaves
  /// nothing of the calls before it, and is the white the frame is painted on: the frame starts
  /// over, and the fill is kept as nothing.
  TRoute Take(const TDrawCall& call);
  /// The calls kept of the frame being drawn (or that outgrew its room), in order.
  std::span<const TKept> Kept() const { return frame_; }
  /// Ends the frame: a kept frame becomes the one shown, and the result says what to paint of it.
  /// The changed pixels are added to the damage.
  TRepaint End();
  /// The calls of the frame the image shows (after End, the one just ended).
  std::span<const TKept> Shown() const { return shown_; }
  /// The image no longer holds what Shown() paints (a setting of the painting changed): the next
  /// frame is painted whole.
  void Forget() { shown_valid_ = false; }

  /// Counts the whole image as changed.
  void DamageAll();
  /// The parts of the surface, in surface pixels, whose pixels may have changed since the last
  /// call; none where none did.
  TDamage TakeDamage();

 private:
  /// `parts` grown until every kept call that touches them lies in one of them.
  TDamage Closed(TDamage parts) const;

  enum class TState : std::uint8_t {
    kIdle,     // no call since the last End
    kKeeping,  // a frame begun: its calls are kept
    kPainted,  // calls painted as they were made
  };

  TDevice device_;
  std::size_t capacity_;
  TState state_ = TState::kIdle;
  std::vector<TKept> frame_;  // with room for capacity_ calls, never grown
  std::vector<TKept> shown_;  // likewise
  bool shown_valid_ = false;  // whether shown_ is what the image holds
  bool partial_ = true;
  TDamage damage_;  // device pixels
};
