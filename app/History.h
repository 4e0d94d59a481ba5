// Undo, redo and cancel. A step is one change of the pose that the user can take back: a drag
// from press to release that changed any bit of the figures' Points, Angles or Bends, or a change
// made outside a drag (a paste) recorded through RecordChange. Putting a pose back writes the very
// values that were copied, so an undone pose is the earlier pose bit for bit, however often it is
// undone and redone. The window's title goes back with it: a step keeps the title from before it
// and the one after it, so the readout shown is always that of the pose shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FigureUnit.h"
#include "Forms.h"

class TForm1;

/// Steps the window keeps: the oldest is dropped when one more is recorded.
inline constexpr std::size_t kHistorySteps = 10000;

/// Every figure's Points, Angles and Bends in one block, bit for bit.
class TPoseCopy {
 public:
  /// Makes room for `figures` figures of up to `segments` segments each, so that taking a copy of
  /// such figures later allocates nothing.
  void Reserve(std::size_t figures, std::size_t segments);
  /// Copies the pose of `figures`; allocates only for more values than ever held before.
  void Take(const std::vector<TFigure>& figures);
  /// Whether `figures` are as many, with as many points, angles and bends each, as were copied.
  bool SameShape(const std::vector<TFigure>& figures) const;
  /// Whether figure `f` has exactly the copied values, bit for bit. Needs SameShape.
  bool Matches(const std::vector<TFigure>& figures, std::size_t f) const;
  /// Writes the copied values back into the figures, if they still have the shape copied.
  void PutBack(std::vector<TFigure>& figures) const;

 private:
  friend class TPoseHistory;
  // Where one figure's values lie in values_: its points' X and Y, then its angles, then its bends.
  struct TSpan {
    std::size_t first = 0;
    std::uint32_t points = 0, angles = 0, bends = 0;
    std::size_t Count() const { return std::size_t{points} * 2 + angles + bends; }
  };
  std::vector<TSpan> spans_;
  std::vector<double> values_;
};

/// The steps, oldest first, with a place among them: steps before it can be undone, steps after
/// it redone. Holds at most `capacity` steps, in as many slots that are made once and reused for
/// the steps that follow (a slot grows only for a step larger than any it held), so the memory
/// stops growing once `capacity` steps of the figures at hand were recorded.
class TPoseHistory {
 public:
  explicit TPoseHistory(std::size_t capacity = kHistorySteps) : capacity_(capacity) {}

  /// Records the change from `before` to the pose of `after` as one step, if any bit differs,
  /// with the titles the window showed before and after it; drops the steps that could have been
  /// redone. Returns whether a step was recorded. Only the figures that changed are kept. Figures
  /// of another shape than `before` were made anew, not posed: then every step is forgotten.
  bool Record(const TPoseCopy& before, const std::vector<TFigure>& after,
              std::string_view titleBefore, std::string_view titleAfter);
  /// Forgets every step; the slots stay for the steps to come.
  void Clear();
  /// Puts back the pose before the last step done and sets `title` to the title from before it;
  /// false, changing nothing, when there is none. `title` stays valid until the next Record.
  bool Undo(std::vector<TFigure>& figures, std::string_view& title);
  /// Puts back the pose after the first step undone and sets `title` to the title from after it;
  /// false, changing nothing, when there is none. `title` stays valid until the next Record.
  bool Redo(std::vector<TFigure>& figures, std::string_view& title);

  std::size_t UndoCount() const { return done_; }
  std::size_t RedoCount() const { return count_ - done_; }
  /// Bytes held: the slots and every value and record in them (not the allocator's own overhead).
  std::size_t MemoryBytes() const;

 private:
  // One figure's part of a step: its counts, then its values before and after, in values.
  struct TPart {
    std::uint32_t figure = 0, points = 0, angles = 0, bends = 0;
  };
  struct TStep {
    std::vector<TPart> parts;
    std::vector<double> values;
    std::string title_before, title_after;
  };
  TStep& Slot(std::size_t i) { return steps_[(first_ + i) % capacity_]; }
  static void PutBack(const TStep& step, bool after, std::vector<TFigure>& figures);

  std::size_t capacity_;
  std::vector<TStep> steps_;  // a ring of up to capacity_ slots
  std::size_t first_ = 0;     // slot of the oldest step
  std::size_t count_ = 0;     // steps held
  std::size_t done_ = 0;      // steps that can be undone; the rest can be redone
};

/// What a history key asks for.
enum class THistoryKey { kNone, kUndo, kRedo, kCancel };

/// Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo; Esc, with any modifiers, cancels a drag. Either
/// Ctrl key gives ssCtrl; letters come as their capitals whatever Caps Lock says.
THistoryKey HistoryKeyOf(int key, TShiftState shift);

/// The window's history: follows the grip to take the press-time copy and record a step at the
/// release, and answers the history keys.
class TWindowHistory {
 public:
  /// `form` must outlive this. The press-time copy has room for the window's two figures at the
  /// largest type size, and for any title the window shows, before the first press.
  explicit TWindowHistory(TForm1& form);

  /// Call after every press and release has been handled: a grip that began takes the press-time
  /// copy of the pose and the title, a grip that ended records a step if the pose changed.
  void FollowGrip();
  /// Undo, redo or cancel for a history key, and one redraw; returns whether anything changed,
  /// so that a key left alone (Esc with nothing held) can mean something else to others. Each
  /// puts back the title that belongs to the pose it puts back: undo the one from before the
  /// step, redo the one from after it, cancel the one from the press.
  bool KeyDown(int key, TShiftState shift);

  /// Runs `change`, which changes the pose outside a drag (a paste) and leaves the title as it is,
  /// and records the change as one step if any bit of it differs. During a drag the change becomes
  /// part of the drag's step, and Esc takes it back with the rest. Does not redraw. If `change`
  /// throws, nothing is recorded.
  template <class Change>
  void RecordChange(Change&& change) {
    if (dragging_) {
      std::forward<Change>(change)();
      return;
    }
    TPoseCopy before;
    before.Take(Figures());
    std::forward<Change>(change)();
    history_.Record(before, Figures(), Title(), Title());
  }

  const TPoseHistory& History() const { return history_; }
  /// Forgets every step, for a scene that begins anew.
  void Clear() { history_.Clear(); }

 private:
  std::vector<TFigure>& Figures();
  std::string_view Title() const;
  bool Held() const;

  TForm1& form_;
  TPoseHistory history_;
  TPoseCopy press_;
  std::string press_title_;
  bool dragging_ = false;
};
