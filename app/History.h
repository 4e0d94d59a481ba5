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
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Animation.h"
#include "Files.h"
#include "Scene.h"
#include "SceneCopy.h"
#include "SceneWindow.h"


/// Steps the window keeps: the oldest is dropped when one more is recorded.
inline constexpr std::size_t kHistorySteps = 10000;
/// Bytes the steps may hold in all; beyond it the oldest are dropped too. Only steps of large
/// scenes come near it: 10,000 drags take some 9 MB.
inline constexpr std::size_t kHistoryBytes = std::size_t{64} << 20;

/// The file a scene belongs to, and what the program last wrote there or read from it. Shared by
/// the steps that took the scene to it or away from it, and by the window while the scene belongs
/// to it: a save changes what it holds for all of them, since the file then holds that.
struct TFileTie {
  std::string Path;
  std::string Saved;
  /// The file as it was right after that read or write: another program's write since changes it.
  TFileIdentity Identity;
  /// Whether that was a read (an open) rather than a write.
  bool Read = false;
};
using TTie = std::shared_ptr<TFileTie>;

/// The steps, oldest first, with a place among them: steps before it can be undone, steps after
/// it redone. Holds at most `capacity` steps of at most `bytes` in all, in slots that are made
/// once and reused for the steps that follow (a slot grows only for a step larger than any it
/// held), so the memory stops growing once `capacity` steps of the figures at hand were recorded.
class TSceneHistory {
 public:
  explicit TSceneHistory(std::size_t capacity = kHistorySteps, std::size_t bytes = kHistoryBytes)
      : capacity_(capacity), bytes_limit_(bytes) {}

  /// Records the change from `before` to `after` as one step, if any bit differs, with the titles
  /// the window showed before and after it and, for a change that took the scene to another file,
  /// the ties before and after it (both null for one that did not); drops the steps that could
  /// have been redone. Returns whether a step was recorded. The step keeps the figures from the
  /// first that differs to the last that differs, before and after.
  /// `frame`: the frame of an animation that the scene is, which an undo or redo shows again.
  bool Record(const TSceneCopy& before, const TScene& after, std::string_view titleBefore,
              std::string_view titleAfter, TTie tieBefore = {}, TTie tieAfter = {},
              std::size_t frame = 0);
  /// Records, as one step, that frames at, at + 1, ... of an animation (`before`, in order) gave
  /// way to `after`, frame `shownBefore` being current before and `shownAfter` after, at those
  /// frame rates; the title stays `title`, the ties go as Record's. Returns whether a step was
  /// recorded: none when nothing differs.
  bool RecordFrames(std::size_t at, const std::vector<const TScene*>& before,
                    const std::vector<TScene>& after, std::size_t shownBefore,
                    std::size_t shownAfter, int rateBefore, int rateAfter, std::string_view title,
                    TTie tieBefore = {}, TTie tieAfter = {});
  /// Takes back the step recorded last, without changing the scene, when it is the last that can
  /// be undone; its slot stays for the next step.
  void DiscardLast();
  /// Forgets every step; the slots stay for the steps to come.
  void Clear();
  /// Puts back the scene before the last step done and sets `title` to the title from before it,
  /// and `tie`, if given, to the tie from before it when the step changed the tie (else leaves it);
  /// false, changing nothing, when there is none. `title` stays valid until the next Record.
  bool Undo(TScene& scene, std::string_view& title, TTie* tie = nullptr);
  /// Puts back the scene after the first step undone and sets `title` to the title from after it,
  /// and `tie` as Undo does with the tie from after it; false, changing nothing, when there is
  /// none. `title` stays valid until the next Record.
  bool Redo(TScene& scene, std::string_view& title, TTie* tie = nullptr);
  /// Undo and Redo on an animation: the frame a step changed becomes current first, and a step of
  /// whole frames puts them back and the frame current then, and the rate only where the step
  /// changed it.
  bool Undo(TAnimation& animation, std::string_view& title, TTie* tie = nullptr);
  bool Redo(TAnimation& animation, std::string_view& title, TTie* tie = nullptr);

  std::size_t UndoCount() const { return done_; }
  std::size_t RedoCount() const { return count_ - done_; }
  /// Every step recorded gets the next number, from 1, never used again.
  std::uint64_t LastRecorded() const { return serials_; }
  /// Bytes held: the slots and every value and record in them, the texts of the files a step took
  /// the scene to included (not the allocator's own overhead).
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
    TTie tie_before, tie_after;  // null unless the step took the scene to another file
    // Which frame the figures belong to; for a step of whole frames, the first frame replaced.
    std::uint32_t frame = 0;
    // A step of whole frames: `frames_before` frames gave way to the rest of `sizes`, which holds
    // each one's count of figures (the figures themselves in shapes and values, `removed` of them
    // before).
    bool whole_frames = false;
    std::uint32_t frames_before = 0;
    std::vector<std::uint32_t> sizes;
    std::uint32_t shown_before = 0, shown_after = 0;
    int rate_before = kFirstFrameRate, rate_after = kFirstFrameRate;
    // What SlotBytes gave when the step was recorded: the tie's text may change since (a save
    // shares it with every step), and what is given back must be what was counted.
    std::size_t bytes = 0;
  };
  // A new step in the next slot, the steps that could have been redone dropped.
  TStep& NextSlot();
  // Counts the step just filled in.
  void Filled(TStep& step, std::size_t held);
  // Puts back the frames of a step of whole frames, those from before it or from after it.
  static void PutBackFrames(const TStep& step, bool after, TAnimation& animation);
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
};

/// The window's history: follows the grip to take the press-time copy and record a step at the
/// release, undoes, redoes and cancels, and keeps the tie of the scene to its file, which travels
/// with the steps that changed it: what an undo gives back (the pose, the pins, the title, the
/// file the scene belongs to) all comes from here.
class TWindowHistory {
 public:
  /// `form` must outlive this. The press-time copy has room for two figures at the largest type
  /// size, and for any title the window shows, before the first press; scenes made since make
  /// room for themselves.
  explicit TWindowHistory(TSceneWindow& form);

  /// Call after every press and release has been handled: a grip that began takes the press-time
  /// copy of the scene and the title, a grip that ended records a step if the scene changed.
  void FollowGrip();
  /// Undo, redo, and cancel of the drag going on, each with one redraw; each returns whether it
  /// changed anything, and puts back the title that belongs to the scene it puts back: undo the
  /// one from before the step, redo the one from after it, cancel the one from the press. Undo and
  /// redo do nothing while a handle is held: the pose belongs to the drag, and Esc is the way back.
  /// Each ends a run of joined changes.
  bool Undo();
  bool Redo();
  bool Cancel();

  /// Runs `change`, which changes the scene outside a drag and leaves the title as it is, and
  /// records the change as one step if any bit of it differs. During a drag the change becomes
  /// part of the drag's step, and Esc takes it back with the rest. Does not redraw. If `change`
  /// throws, nothing is recorded.
  template <class Change>
  void RecordChange(Change&& change) {
    Record(kNoRun, {}, std::forward<Change>(change));
  }
  /// As RecordChange, but a change of the same `run` right after it, with no press, release, key
  /// or other change between, joins its step: the step then goes from the scene before the first
  /// of them to the scene after the last (no step, if that is the same).
  template <class Change>
  void RecordJoinedChange(std::size_t run, Change&& change) {
    Record(run, {}, std::forward<Change>(change));
  }
  /// Ends a run of joined changes, for an event between them that changed nothing itself.
  void EndRun() { run_ = kNoRun; }

  /// Makes `scene` the window's whole scene as one step and redraws once; with `tie`, the scene
  /// belongs to that file from then on, and undoing the step gives back the file it belonged to
  /// before. The title stays.
  void ReplaceScene(TScene&& scene, TTie tie = {});
  /// Replaces frames at .. at + count - 1 of the animation with `with` as one step, then frame
  /// `shown` is current and the rate `rate`; with `tie`, as ReplaceScene. The title stays.
  /// Redraws once. Nothing while a handle is held.
  void ChangeFrames(std::size_t at, std::size_t count, std::vector<TScene>&& with,
                    std::size_t shown, int rate, TTie tie = {});

  /// Makes `frames` (one or more) at `rate` the window's whole animation where the history begins
  /// (no step, every step forgotten), the first frame shown, belonging to the file of `tie`, or to
  /// none when null; redraws once.
  void Begin(std::vector<TScene>&& frames, int rate, TTie tie);

  /// The file the scene belongs to, or null.
  const TFileTie* Tie() const { return tie_.get(); }
  /// The scene was written to `path` as `text`: it belongs to that file from now on, by the one
  /// tie of that file (TieOf). `identity` is the file's right after, and `read` whether it was
  /// opened rather than written.
  void Saved(const std::string& path, std::string text, const TFileIdentity& identity = {},
             bool read = false);
  /// The one tie of the file at `path`, which every step and the window that know the file share
  /// (a new one if none does), now holding `text` as what the file holds, and the file's
  /// `identity` then.
  TTie TieOf(const std::string& path, std::string text, const TFileIdentity& identity = {},
             bool read = false);

  const TSceneHistory& History() const { return history_; }
  /// Forgets every step, for a scene that begins anew; the tie stays.
  void Clear() {
    history_.Clear();
    run_ = kNoRun;
  }

 private:
  static constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);

  template <class Change>
  void Record(std::size_t run, TTie tie, Change&& change) {
    if (dragging_) {
      std::forward<Change>(change)();
      return;
    }
    const bool joined = run != kNoRun && run == run_;
    run_ = kNoRun;
    if (!joined) change_before_.Take(form_.Figures);
    std::forward<Change>(change)();
    // The run's step so far gives way to one from the run's start to now.
    if (joined && run_recorded_) history_.DiscardLast();
    run_ = run;
    const std::string_view title = form_.Caption();
    const std::size_t frame = form_.Animation.Current();
    if (tie) {
      run_recorded_ =
          history_.Record(change_before_, form_.Figures, title, title, tie_, tie, frame);
      tie_ = std::move(tie);
    } else {
      run_recorded_ = history_.Record(change_before_, form_.Figures, title, title, {}, {}, frame);
    }
    // Room for the scene as it is now, so that the next press copies it without allocating.
    press_.ReserveFor(form_.Figures);
  }
  // Redraws after an undo, a redo or a cancel that put back `title`.
  void Shown(std::string_view title);

  TSceneWindow& form_;
  TSceneHistory history_;
  TSceneCopy press_;
  std::string press_title_;
  bool dragging_ = false;
  TSceneCopy change_before_;   // the scene before the change, or before the first of a run
  std::size_t run_ = kNoRun;   // the run the last change belonged to, while it may go on
  bool run_recorded_ = false;  // whether the run's changes so far made a step
  TTie tie_;                   // the file the scene belongs to, or null
  // The tie of every file some step or the window holds one of, by path, so that a file has one.
  std::map<std::string, std::weak_ptr<TFileTie>, std::less<>> ties_;
};
