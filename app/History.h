// Undo, redo and cancel. A step is one change of the scene that the user can take back: a drag
// from press to release that changed any bit of a figure, or a change made outside a drag (a
// paste, a figure added, removed or scaled) recorded through RecordChange. A step keeps the
// figures it replaced and the figures that replaced them, whole, so that it can take back a pose
// as well as a figure that came or went. Putting a scene back writes the very values that were
// copied, so an undone scene is the earlier scene bit for bit, however often it is undone and
// redone. The window's title goes back with it: a step keeps the title from before it and the one
// after it, so the readout shown is always that of the pose shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Forms.h"
#include "Scene.h"

class TForm1;

/// Steps the window keeps: the oldest is dropped when one more is recorded.
inline constexpr std::size_t kHistorySteps = 10000;
/// Bytes the steps may hold in all; beyond it the oldest are dropped too. Only steps of large
/// scenes come near it: 10,000 drags take some 9 MB.
inline constexpr std::size_t kHistoryBytes = std::size_t{64} << 20;

/// What the history keeps of a figure besides its values: its type, scale and colour and how many
/// values of each kind it has.
struct TFigureShape {
  std::uint8_t type = 0;
  std::uint8_t pins = 0;  // a figure has at most one pin for each of its at most 255 segments
  float scale = 1;
  TColor color = clBlack;
  std::uint32_t points = 0, angles = 0, bends = 0;
  /// How many doubles hold the figure's values: a pin is its segment, x and y.
  std::size_t Count() const { return std::size_t{points} * 2 + angles + bends + pins * 3u; }
};

/// Every figure of a scene, its shape and its values, in one block, bit for bit.
class TSceneCopy {
 public:
  /// Makes room for `figures` figures of up to `segments` segments each, pins on all of them
  /// included, so that taking a copy of such figures later allocates nothing.
  void Reserve(std::size_t figures, std::size_t segments);
  /// Makes room for a copy of `scene`, without taking one.
  void ReserveFor(const TScene& scene);
  /// Copies `scene`; allocates only for more figures or values than ever held before.
  void Take(const TScene& scene);
  /// Whether `scene` has as many figures as were copied, each with as many values.
  bool SameShape(const TScene& scene) const;
  /// Writes the copied scene back into `scene`, if it still has the shape copied.
  void PutBack(TScene& scene) const;

 private:
  friend class TSceneHistory;
  struct TSpan {
    TFigureShape shape;
    std::size_t first = 0;  // where its values begin in values_
  };
  /// Whether copied figure `c` is scene figure `f` bit for bit, its shape as well.
  bool Matches(std::size_t c, const TScene& scene, std::size_t f) const;

  std::vector<TSpan> spans_;
  std::vector<double> values_;
};

/// The steps, oldest first, with a place among them: steps before it can be undone, steps after
/// it redone. Holds at most `capacity` steps of at most `bytes` in all, in slots that are made
/// once and reused for the steps that follow (a slot grows only for a step larger than any it
/// held), so the memory stops growing once `capacity` steps of the figures at hand were recorded.
class TSceneHistory {
 public:
  explicit TSceneHistory(std::size_t capacity = kHistorySteps, std::size_t bytes = kHistoryBytes)
      : capacity_(capacity), bytes_limit_(bytes) {}

  /// Records the change from `before` to `after` as one step, if any bit differs, with the titles
  /// the window showed before and after it; drops the steps that could have been redone. Returns
  /// whether a step was recorded. The step keeps the figures from the first that differs to the
  /// last that differs, before and after.
  bool Record(const TSceneCopy& before, const TScene& after, std::string_view titleBefore,
              std::string_view titleAfter);
  /// Takes back the step recorded last, without changing the scene, when it is the last that can
  /// be undone; its slot stays for the next step.
  void DiscardLast();
  /// Forgets every step; the slots stay for the steps to come.
  void Clear();
  /// Puts back the scene before the last step done and sets `title` to the title from before it;
  /// false, changing nothing, when there is none. `title` stays valid until the next Record.
  bool Undo(TScene& scene, std::string_view& title);
  /// Puts back the scene after the first step undone and sets `title` to the title from after it;
  /// false, changing nothing, when there is none. `title` stays valid until the next Record.
  bool Redo(TScene& scene, std::string_view& title);

  std::size_t UndoCount() const { return done_; }
  std::size_t RedoCount() const { return count_ - done_; }
  /// Every step recorded gets the next number, from 1, never used again: what the window keeps
  /// beside the scene for one step (the file a scene was opened from) is found by it.
  std::uint64_t LastRecorded() const { return serials_; }
  /// The number of the step the last Undo or Redo put back; 0 before any.
  std::uint64_t LastMoved() const { return moved_; }
  /// Whether the step of that number can still be undone or redone.
  bool Holds(std::uint64_t serial) const;
  /// Bytes held: the slots and every value and record in them (not the allocator's own overhead).
  std::size_t MemoryBytes() const;

 private:
  // The figures from `at` on that a step replaced (the first `removed` shapes, with their values
  // first) and those that replaced them (the rest).
  struct TStep {
    std::uint32_t at = 0, removed = 0;
    std::uint64_t serial = 0;
    std::vector<TFigureShape> shapes;
    std::vector<double> values;
    std::string title_before, title_after;
  };
  TStep& Slot(std::size_t i) { return steps_[(first_ + i) % capacity_]; }
  static std::size_t SlotBytes(const TStep& step);
  // Frees slots beyond the steps held, then the oldest steps, until the slots fit bytes_limit_ or
  // only the newest step is left.
  void KeepWithinBytes();
  void Release(TStep& step);
  static void PutBack(const TStep& step, bool after, TScene& scene);

  std::size_t capacity_;
  std::size_t bytes_limit_;
  std::vector<TStep> steps_;    // a ring of up to capacity_ slots
  std::size_t first_ = 0;       // slot of the oldest step
  std::size_t count_ = 0;       // steps held
  std::size_t done_ = 0;        // steps that can be undone; the rest can be redone
  std::size_t slot_bytes_ = 0;  // SlotBytes of every slot
  std::uint64_t serials_ = 0;   // the number of the step recorded last
  std::uint64_t moved_ = 0;     // the number of the step undone or redone last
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
  /// copy of the scene and the title, a grip that ended records a step if the scene changed.
  void FollowGrip();
  /// Undo, redo or cancel for a history key, and one redraw; returns whether anything changed,
  /// so that a key left alone (Esc with nothing held) can mean something else to others. Each
  /// puts back the title that belongs to the scene it puts back: undo the one from before the
  /// step, redo the one from after it, cancel the one from the press. Any key ends a run of
  /// joined changes.
  bool KeyDown(int key, TShiftState shift);

  /// Runs `change`, which changes the scene outside a drag and leaves the title as it is, and
  /// records the change as one step if any bit of it differs. During a drag the change becomes
  /// part of the drag's step, and Esc takes it back with the rest. Does not redraw. If `change`
  /// throws, nothing is recorded.
  template <class Change>
  void RecordChange(Change&& change) {
    Record(kNoRun, std::forward<Change>(change));
  }
  /// As RecordChange, but a change of the same `run` right after it, with no press, release, key
  /// or other change between, joins its step: the step then goes from the scene before the first
  /// of them to the scene after the last (no step, if that is the same).
  template <class Change>
  void RecordJoinedChange(std::size_t run, Change&& change) {
    Record(run, std::forward<Change>(change));
  }
  /// Ends a run of joined changes, for an event between them that changed nothing itself.
  void EndRun() { run_ = kNoRun; }

  const TSceneHistory& History() const { return history_; }
  /// Forgets every step, for a scene that begins anew.
  void Clear() {
    history_.Clear();
    run_ = kNoRun;
  }

 private:
  static constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);

  template <class Change>
  void Record(std::size_t run, Change&& change) {
    if (dragging_) {
      std::forward<Change>(change)();
      return;
    }
    const bool joined = run != kNoRun && run == run_;
    run_ = kNoRun;
    if (!joined) change_before_.Take(Figures());
    std::forward<Change>(change)();
    // The run's step so far gives way to one from the run's start to now.
    if (joined && run_recorded_) history_.DiscardLast();
    run_ = run;
    run_recorded_ = history_.Record(change_before_, Figures(), Title(), Title());
    // Room for the scene as it is now, so that the next press copies it without allocating.
    press_.ReserveFor(Figures());
  }

  TScene& Figures();
  std::string_view Title() const;
  bool Held() const;

  TForm1& form_;
  TSceneHistory history_;
  TSceneCopy press_;
  std::string press_title_;
  bool dragging_ = false;
  TSceneCopy change_before_;   // the scene before the change, or before the first of a run
  std::size_t run_ = kNoRun;   // the run the last change belonged to, while it may go on
  bool run_recorded_ = false;  // whether the run's changes so far made a step
};
