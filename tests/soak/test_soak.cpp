// Randomized soak of the program's real window, started headless: presses, moves and releases of
// any button at integer pointer positions, key presses, repeats and releases of Caps Lock, Shift
// and Ctrl, undo, redo and Esc, copy and paste, the keys that add, duplicate and remove figures,
// P pinning and unpinning ends and M mirroring figures, the keys that add, remove and show frames
// and put in-betweens between them, the wheel, the pointer leaving the surface and the window
// losing the keyboard, all delivered through the window's own events. After every
// event the whole scene is checked, every pinned end on its pin or its limb stretched towards it,
// and with it the grip, the caption, the repaints and the held keys; whenever nothing is held the
// scene is, bit for bit, the one a model of the history says it must be.
//
// The run is deterministic: each scene has a fixed seed, printed with any failure together with
// the event that broke the pose. STICKPOSE_SOAK_SEED replays another seed, STICKPOSE_SOAK_EVENTS
// sets the number of events (the long run under the CTest label "soak" asks for ten million);
// either refuses a value that is not a whole number.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ForgetsFigureTypes.h"
#include "FigureUnit.h"
#include "FrameStrip.h"
#include "HeadlessProgram.h"
#include "History.h"
#include "Keyboard.h"
#include "LongChainScene.h"
#include "Mirror.h"
#include "Pins.h"
#include "ScenePicture.h"
#include "ReachProperties.h"
#include "RecordingCanvas.h"
#include "Scene.h"
#include "SysUtils.h"

namespace {

using Ext = long double;
constexpr double pi = std::numbers::pi;
// How near a limb placed again by its pin must come back to where it was: far above the few
// units in the last place of rounding, far below anything a user could see.
constexpr double kPlacedAgain = 1e-9;

// The whole number in the environment variable `name` (decimal, or hexadecimal with 0x), the
// fallback when it is unset or empty, or nothing when it holds anything else: a typo must not
// quietly become seed 0 or a run of no events.
std::optional<std::uint64_t> EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  if (*text < '0' || *text > '9') return std::nullopt;  // strtoull would take a sign or blanks
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 0);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return value;
}

// Draws from the engine's raw output, whose sequence the standard fixes, rather than through the
// library's distributions, whose results differ between implementations.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  double Real(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(engine_() >> 11) * 0x1p-53;
  }
  std::int64_t Int(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(engine_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool Chance(double p) { return Real(0, 1) < p; }

 private:
  std::mt19937_64 engine_;
};

// A figure as the soak keeps it: its type, scale, pose and pins.
struct Pose {
  std::vector<TRealPoint> Points;
  std::vector<double> Angles, Bends;
  std::uint8_t Type = 0;
  float Scale = 1;
  std::vector<TPin> Pins;
};

Pose PoseOf(const TSceneFigure& f) {
  return {f.Points, f.Angles, f.Bends, f.TypeIndex, f.Scale, f.Pins};
}

std::vector<Pose> PosesOf(const TScene& scene) {
  std::vector<Pose> poses;
  for (const TSceneFigure& f : scene) poses.push_back(PoseOf(f));
  return poses;
}

// Empty when the two figures are the same bit for bit, else where they first differ.
// Whether b is a, bit for bit; or, with a tolerance, within it of a (relative beyond 1).
bool Alike(double a, double b, double tolerance) {
  if (tolerance == 0) return SameBits(a, b);
  return std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(a));
}
bool Alike(TRealPoint a, TRealPoint b, double tolerance) {
  return Alike(a.X, b.X, tolerance) && Alike(a.Y, b.Y, tolerance);
}

// Empty when figure g has pose w, bit for bit, or with a tolerance for the points, angles (up to
// whole turns) and pins, within it; else where they first differ.
std::string Difference(const Pose& w, const TSceneFigure& g, const std::string& figure,
                       double tolerance = 0) {
  if (w.Type != g.TypeIndex) return figure + "is of another type";
  if (std::bit_cast<std::uint32_t>(w.Scale) != std::bit_cast<std::uint32_t>(g.Scale)) {
    return figure + "has another scale";
  }
  if (w.Points.size() != g.Points.size() || w.Angles.size() != g.Angles.size() ||
      w.Bends.size() != g.Bends.size()) {
    return figure + "has other sizes";
  }
  for (std::size_t v = 0; v < w.Points.size(); ++v) {
    if (!Alike(w.Points[v], g.Points[v], tolerance)) {
      return figure + "vertex " + std::to_string(v);
    }
  }
  for (std::size_t i = 0; i < w.Angles.size(); ++i) {
    // A limb placed anew has its angles brought within a turn, so with a tolerance whole turns
    // are no difference: the points, compared above, say where it lies.
    const double turns =
        tolerance == 0 ? 0 : 2 * pi * std::nearbyint((g.Angles[i] - w.Angles[i]) / (2 * pi));
    if (!Alike(w.Angles[i], g.Angles[i] - turns, tolerance)) {
      std::ostringstream out;
      out.precision(17);
      out << figure << "angle " << i << " (" << g.Angles[i] << ", not " << w.Angles[i] << ")";
      return out.str();
    }
    if (!SameBits(w.Bends[i], g.Bends[i])) return figure + "bend " + std::to_string(i);
  }
  if (w.Pins.size() != g.Pins.size()) return figure + "has other pins";
  for (std::size_t k = 0; k < w.Pins.size(); ++k) {
    if (w.Pins[k].Segment != g.Pins[k].Segment || !Alike(w.Pins[k].At, g.Pins[k].At, tolerance)) {
      return figure + "pin " + std::to_string(k);
    }
  }
  return {};
}

// Empty when the scenes are the same bit for bit (or within `tolerance`, as above), else where
// they first differ.
std::string Difference(const std::vector<Pose>& want, const TScene& got, double tolerance = 0) {
  if (want.size() != got.size()) {
    return "the scene has " + std::to_string(got.size()) + " figures, not " +
           std::to_string(want.size());
  }
  for (std::size_t f = 0; f < want.size(); ++f) {
    std::string differs =
        Difference(want[f], got[f], "figure " + std::to_string(f) + " ", tolerance);
    if (!differs.empty()) return differs;
  }
  return {};
}

// What the last event did, kept for the failure message.
struct Event {
  enum Kind {
    kPress,
    kRelease,
    kIdleMove,
    kRootMove,
    kTurn,
    kBend,
    kReach,
    kKey,
    kFocusLost,
    kHistory,
    kCopy,
    kPaste,
    kSceneKey,
    kWheel,
    kLeave,
    kPin,
    kMirror,
    kFrameKey
  };
  Kind kind = kPress;
  std::size_t figure = 0;
  int segment = -1;
  int x = 0, y = 0;  // pointer
  TMouseButton button = mbLeft;
  int key = 0;
  TShiftState keyShift = 0;  // a scene key's modifiers
  int delta = 0;             // the wheel's
  bool down = false, repeat = false;
  bool caps = false, shift = false, ctrl = false, was_bent = false;
  bool redraws = false;        // of an undo, redo, Esc or paste: whether it had anything to do
  bool back_to_first = false;  // a reach move back to its run's first pointer
  std::size_t frame = 0, frames = 0;  // a frame key's: the current frame before it, and the count
};

std::string Describe(const Event& e) {
  static const char* const kNames[] = {"press",       "release", "move with nothing held",
                                       "root move",   "turn",    "bend",
                                       "reach",       "key",     "focus lost",
                                       "history key", "Ctrl+C",  "Ctrl+V",
                                       "scene key",   "wheel",   "pointer left",
                                       "P",           "M",
                                       "frame key"};
  std::ostringstream out;
  out << kNames[e.kind];
  if (e.kind == Event::kHistory) {
    out << (e.key == VK_ESCAPE ? " Esc"
            : e.key == 'Z'     ? " Ctrl+Z"
                               : " Ctrl+Y")
        << (e.redraws ? " that did something" : " that did nothing");
  } else if (e.kind == Event::kKey) {
    out << (e.key == VK_CAPITAL ? " Caps Lock"
            : e.key == VK_SHIFT ? " Shift"
                                : " Ctrl")
        << (e.down ? " down" : " up") << (e.repeat ? " (repeat)" : "");
  } else if (e.kind == Event::kSceneKey) {
    out << " " << e.key << " with modifiers " << int{e.keyShift} << " at (" << e.x << ", " << e.y
        << ") on figure " << static_cast<long>(e.figure);
  } else if (e.kind == Event::kFrameKey) {
    out << " " << (e.key == VK_LEFT    ? "Left"
                   : e.key == VK_RIGHT ? "Right"
                   : e.key == VK_HOME  ? "Home"
                   : e.key == VK_END   ? "End"
                                       : "T")
        << " with modifiers " << int{e.keyShift} << " at frame " << e.frame << " of " << e.frames;
  } else if (e.kind == Event::kPin || e.kind == Event::kMirror) {
    out << " with modifiers " << int{e.keyShift} << " at (" << e.x << ", " << e.y << ") on figure "
        << static_cast<long>(e.figure) << " segment " << e.segment;
  } else if (e.kind == Event::kWheel) {
    out << " " << e.delta << " at (" << e.x << ", " << e.y << ") on figure "
        << static_cast<long>(e.figure);
  } else if (e.kind != Event::kFocusLost && e.kind != Event::kLeave) {
    if (e.kind == Event::kPress || e.kind == Event::kRelease) out << " of button " << e.button;
    out << " on figure " << e.figure;
    if (e.segment >= 0) out << " segment " << e.segment;
    out << " pointer (" << e.x << ", " << e.y << ")";
  }
  out << (e.caps ? " CapsLock" : "") << (e.shift ? " Shift" : "") << (e.ctrl ? " Ctrl" : "")
      << (e.was_bent ? " WasBent" : "");
  return out.str();
}

// The segments hanging below each segment's end vertex, found from the child lists.
std::vector<std::vector<bool>> Subtrees(const TFigureType& type) {
  std::vector<std::vector<bool>> below(type.SegmentCount,
                                       std::vector<bool>(type.SegmentCount, false));
  // Children have higher indices than their parent, so walking down from the last segment finds
  // every child's own subtree complete.
  for (std::size_t i = type.SegmentCount; i-- > 0;) {
    const TVertexStruct& end = type.Vertices[type.Segments[i].EndVertex];
    for (std::size_t c = 0; c < end.ChildCount; ++c) {
      const std::size_t child = end.Children[c];
      below[i][child] = true;
      for (std::size_t k = 0; k < type.SegmentCount; ++k) {
        if (below[child][k]) below[i][k] = true;
      }
    }
  }
  return below;
}

// Feeds the window random events and checks it after each one. The soak knows which keys and
// buttons it holds, as a user does; what the window holds it reads from the window.
class Soak {
 public:
  Soak(THeadlessProgram& program, std::uint64_t seed) : program_(program), random_(seed) {
    for (const TFigureType& type : FigureTypes) subtrees_.push_back(Subtrees(type));
    Remember();
    shown_ = before_;
  }

  // How often the scene changed, for the report: figures added, removed and refused in a full
  // scene, scalings by the wheel and those that joined the step before, the most figures at once
  // and the times the scene was left empty.
  struct Counts {
    long added = 0, removed = 0, refused = 0, scaled = 0, joined = 0, empty = 0;
    long pins = 0, mirrored = 0;  // ends pinned or let go, figures flipped
    long frames = 0, frames_removed = 0;
    long frames_gone_to = 0, inbetweens = 0;  // other frames shown, in-between frames made
    std::size_t largest = 0;
  };
  const Counts& SceneCounts() const { return counts_; }

  // Runs `events` events and returns the first broken invariant, or an empty string.
  std::string Run(std::uint64_t events) {
    Remember();
    Event start;
    start.kind = Event::kIdleMove;
    start.figure = Figures().size();
    if (std::string broken = Check(start, true); !broken.empty()) return "start pose: " + broken;
    for (std::uint64_t i = 0; i < events; ++i) {
      Remember();
      const Event e = Step();
      std::string broken = Check(e, false);
      if (broken.empty()) broken = CheckWindow(e);
      if (broken.empty()) broken = CheckHistory();
      if (!broken.empty()) {
        std::ostringstream out;
        out << "event " << i << " (" << Describe(e) << "): " << broken;
        // Pins change what a move does to a figure: the failure names them.
        for (std::size_t f = 0; f < Figures().size(); ++f) {
          for (const TPin& p : Figures()[f].Pins) {
            out << "\nfigure " << f << " pinned at the end of segment " << int{p.Segment};
          }
        }
        return out.str();
      }
    }
    return {};
  }

 private:
  TScene& Figures() { return program_.Form().Figures; }
  const TScene& Figures() const { return program_.Form().Figures; }
  TForm1& Form() { return program_.Form(); }
  const TForm1& Form() const { return program_.Form(); }
  TShiftState Modifiers() const { return (shift_ ? ssShift : 0) | (ctrl_ ? ssCtrl : 0); }

  void Remember() {
    before_.resize(Figures().size());
    for (std::size_t f = 0; f < Figures().size(); ++f) before_[f] = PoseOf(Figures()[f]);
    paints_before_ = program_.Image().Paints();
    caption_before_ = Form().Caption();
    // Only what the next event draws is looked at; kept, the calls would fill the memory, the
    // strip's as well (its pictures of long chains came to tens of gigabytes in ten million).
    Drawn().Calls.clear();
    if (TImage* strip = Form().Editing->Strip().Image()) {
      static_cast<TRecordingCanvas&>(*NullPeer(*strip).Canvas()).Calls.clear();
    }
  }

  TRecordingCanvas& Drawn() { return static_cast<TRecordingCanvas&>(*program_.Image().Canvas()); }

  Event Step() {
    if (random_.Chance(0.01)) SetKeyToggled(VK_CAPITAL, random_.Chance(0.5));
    Event e;
    const double roll = random_.Real(0, 1);
    const bool again = wheeled_ && random_.Chance(0.6);
    wheeled_ = false;
    if (again) {
      Wheel(e);
    } else if (roll < 0.06) {
      Key(e);
    } else if (roll < 0.065) {
      e.kind = Event::kFocusLost;
      program_.Window().LoseFocus();
      caps_ = shift_ = ctrl_ = false;
    } else if (roll < 0.14) {
      Press(e);
    } else if (roll < 0.17 && !held_.empty()) {
      Release(e);
    } else if (roll < 0.20) {
      HistoryKey(e);
    } else if (roll < 0.21) {
      ClipboardKey(e);
    } else if (roll < 0.22) {
      SceneKey(e);
    } else if (roll < 0.24) {
      Wheel(e);
    } else if (roll < 0.242) {
      e.kind = Event::kLeave;
      e.figure = Figures().size();
      program_.Image().Leave();
      pointer_.reset();
    } else if (roll < 0.252) {
      // A user lets go of the mouse before pinning or flipping; held, the keys do nothing, and
      // that is checked as well now and then.
      if (!held_.empty() && random_.Chance(0.8)) {
        Release(e);
      } else {
        PinKey(e);
      }
    } else if (roll < 0.256) {
      if (!held_.empty() && random_.Chance(0.8)) {
        Release(e);
      } else {
        MirrorKey(e);
      }
    } else if (roll < 0.262) {
      FrameKey(e);
    } else {
      Move(e);
    }
    e.caps = caps_;
    e.shift = shift_;
    e.ctrl = ctrl_;
    return e;
  }

  // Caps Lock, Shift or Ctrl goes down or comes up, now and then with the repeats of a held key.
  void Key(Event& e) {
    e.kind = Event::kKey;
    static constexpr int kKeys[] = {VK_CAPITAL, VK_SHIFT, VK_CONTROL};
    e.key = kKeys[random_.Int(0, 2)];
    bool& held = e.key == VK_CAPITAL ? caps_ : e.key == VK_SHIFT ? shift_ : ctrl_;
    TNullFormPeer& window = program_.Window();
    if (held && random_.Chance(0.3)) {
      // X11 repeats a held key as release-press pairs.
      e.repeat = true;
      window.KeyRelease(e.key, Modifiers(), true);
      window.KeyPress(e.key, Modifiers(), true);
      wheel_run_ = -1;
      e.down = true;
      return;
    }
    held = !held;
    e.down = held;
    if (held) {
      window.KeyPress(e.key, Modifiers());
      wheel_run_ = -1;
    } else {
      window.KeyRelease(e.key, Modifiers());
    }
  }

  // Ctrl+Z, Ctrl+Y or Esc, with Shift as the soak holds it: Ctrl+Shift+Z redoes, Ctrl+Shift+Y is
  // no history key. The model follows what the key must do.
  void HistoryKey(Event& e) {
    static const int kKeys[] = {'Z', 'Z', 'Y', VK_ESCAPE};
    e.kind = Event::kHistory;
    e.key = kKeys[random_.Int(0, 3)];
    const bool held = Form().Grip != GripNone;
    if (e.key == VK_ESCAPE) {
      e.redraws = held;
      dragging_ = false;  // what was dragged goes back: no step
      title_after_key_ = press_title_;
    } else if (!held && (e.key == 'Z' || !shift_)) {
      const bool redo = e.key == 'Y' || shift_;
      e.redraws = redo ? at_ < steps_.size() : at_ > 0;
      if (e.redraws) {
        // Undone, a step shows the scene it was made on, in whichever frame; redone, its end.
        const StepModel& step = steps_[redo ? at_ : at_ - 1];
        title_after_key_ = redo ? step.title_after : step.title_before;
        shown_ = redo ? step.after : step.before;
        at_ = redo ? at_ + 1 : at_ - 1;
      }
    }
    const TShiftState shift = Modifiers() | (e.key == VK_ESCAPE ? 0 : ssCtrl);
    wheel_run_ = -1;
    program_.Window().KeyPress(e.key, shift);
    program_.Window().KeyRelease(e.key, shift);
  }

  // Ctrl+C, or once something was copied Ctrl+V half the time, with Shift as the soak holds it.
  // While a handle is held neither does anything; else a paste gives back the pose of the last
  // copy that took effect, bit for bit, and is a step of the history if it changed any bit.
  void ClipboardKey(Event& e) {
    e.kind = !copied_.empty() && random_.Chance(0.5) ? Event::kPaste : Event::kCopy;
    e.figure = Figures().size();
    // With Shift held too, the key is no Copy or Paste key.
    const TShiftState shift = Modifiers() | ssCtrl;
    const bool takes = Form().Grip == GripNone && shift == ssCtrl;
    const int key = e.kind == Event::kCopy ? 'C' : 'V';
    wheel_run_ = -1;
    program_.Window().KeyPress(key, shift);
    program_.Window().KeyRelease(key, shift);
    if (e.kind == Event::kCopy && takes) copied_ = before_;
    e.redraws = e.kind == Event::kPaste && takes;
    // A paste leaves the title as it is, before and after.
    if (e.redraws && !Difference(shown_, Figures()).empty()) {
      NewStep(copied_, Form().Caption(), Form().Caption());
    }
  }

  // What a scene key asks for, by the rules a user reads: Ctrl+D, Ctrl+N and Ctrl+Shift+N with
  // no other modifier, Delete and BackSpace with none at all; Ctrl+Shift+D adds a frame after the
  // current one, a copy of it, and shows it, wherever the pointer is; Ctrl+Delete removes the
  // current frame, unless it is the only one, and shows the one after it, else the one before.
  enum class Ask { kNothing, kDuplicate, kManikin, kChain, kRemove, kNewFrame, kRemoveFrame };

  // Whether figure k is the last of a type beyond the built-in two.
  bool Protected(std::size_t k) const {
    const std::uint8_t type = Figures()[k].TypeIndex;
    if (type < 2) return false;
    return std::count_if(Figures().begin(), Figures().end(),
                         [type](const TFigure& f) { return f.TypeIndex == type; }) == 1;
  }

  bool OnSurface() const {
    return pointer_ && pointer_->X >= 0 && pointer_->Y >= 0 && pointer_->X < 340 &&
           pointer_->Y < 340;
  }

  // A key that adds, duplicates or removes a figure, with Shift and Ctrl as the soak holds them.
  // Delete and BackSpace act only with neither held, so they are pressed more often, and so the
  // scene is now and then empty. The
  // figure a key acts on is the window's own answer (FigureUnder, tested on its own); what the
  // key does to it is checked here.
  void SceneKey(Event& e) {
    e.kind = Event::kSceneKey;
    // Beyond a dozen figures only removals: every event checks every figure, and the limit of a
    // hundred has tests of its own.
    const std::int64_t pick = random_.Int(Figures().size() >= 12 ? 5 : 0, 19);
    e.key = pick < 2 ? 'D' : pick < 5 ? 'N' : pick < 12 ? VK_DELETE : VK_BACK;
    e.keyShift = Modifiers();
    if (e.key == 'D' || e.key == 'N') e.keyShift |= ssCtrl;
    if (pick == 4) e.keyShift |= ssShift;
    // Mostly with the pointer brought to a figure first, as a user points before the key; with
    // no button held that move changes nothing.
    if (held_.empty() && random_.Chance(0.8)) {
      const TPoint p = PressPoint();
      program_.Image().Move(p.X, p.Y, Modifiers());
      pointer_ = p;
    }
    Ask ask = Ask::kNothing;
    if (e.key == 'D' && e.keyShift == ssCtrl) ask = Ask::kDuplicate;
    if (e.key == 'N' && e.keyShift == ssCtrl) ask = Ask::kManikin;
    if (e.key == 'N' && e.keyShift == (ssCtrl | ssShift)) ask = Ask::kChain;
    if ((e.key == VK_DELETE || e.key == VK_BACK) && e.keyShift == 0) ask = Ask::kRemove;
    if (ask != Ask::kNewFrame && !OnSurface()) ask = Ask::kNothing;
    if (e.key == 'D' && e.keyShift == (ssCtrl | ssShift)) ask = Ask::kNewFrame;
    if (e.key == VK_DELETE && e.keyShift == ssCtrl) ask = Ask::kRemoveFrame;
    if (Form().Grip != GripNone) ask = Ask::kNothing;
    // The frame that a removal shows, as it is before the key: the key must not change it.
    const TAnimation& frames = Form().Animation;
    if (ask == Ask::kRemoveFrame && frames.Count() < 2) ask = Ask::kNothing;
    if (ask == Ask::kRemoveFrame) {
      const std::size_t c = frames.Current();
      next_frame_ = PosesOf(frames.Frame(c + 1 < frames.Count() ? c + 1 : c - 1));
    }
    int target = -1;
    if (ask == Ask::kDuplicate || ask == Ask::kRemove) target = FigureUnder(Figures(), *pointer_);
    // The scene's own long figure stays to the end, with its copies: what it tests is the soak's
    // point. The key then comes over nothing.
    if (ask == Ask::kRemove && target >= 0 && Protected(static_cast<std::size_t>(target))) {
      pointer_ = Point(-1, -1);
      program_.Image().Move(-1, -1, Modifiers());
      ask = Ask::kNothing;
      target = -1;
    }
    if (pointer_) {
      e.x = pointer_->X;
      e.y = pointer_->Y;
    }
    e.figure = target < 0 ? Figures().size() : static_cast<std::size_t>(target);
    const bool adds =
        ask == Ask::kManikin || ask == Ask::kChain || (ask == Ask::kDuplicate && target >= 0);
    full_ = adds && before_.size() >= kMaxFigures;
    if (full_) {
      ++warnings_;
      warning_ = kSceneFullMessage;
    }
    ask_ = ask;
    target_ = target;
    wheel_run_ = -1;
    program_.Window().KeyPress(e.key, e.keyShift);
    program_.Window().KeyRelease(e.key, e.keyShift);
    e.redraws = ask != Ask::kRemoveFrame && ask != Ask::kNewFrame &&
                !Difference(before_, Figures()).empty();
    // A change of the scene leaves the title as it is, before and after.
    if (e.redraws) NewStep(PosesOf(Figures()), Form().Caption(), Form().Caption());
    if (e.redraws) ++(Figures().size() > before_.size() ? counts_.added : counts_.removed);
    if (ask == Ask::kRemoveFrame) {
      e.redraws = true;
      NewStep(next_frame_, Form().Caption(), Form().Caption());
      ++counts_.frames_removed;
    }
    // A new frame shows the same figures: a step whose undo shows the frame it was made from.
    if (ask == Ask::kNewFrame) {
      e.redraws = true;
      NewStep(PosesOf(Figures()), Form().Caption(), Form().Caption());
      ++counts_.frames;
    }
    counts_.refused += full_;
    counts_.largest = std::max(counts_.largest, Figures().size());
    counts_.empty += Figures().empty() && e.redraws;
  }

  std::string CheckSceneKey() const {
    const TScene& now = Figures();
    const std::size_t n = before_.size();
    if (ask_ == Ask::kRemoveFrame) {
      const std::string differs = Difference(next_frame_, now);
      return differs.empty() ? std::string() : "the frame a removal shows is not as it was: " + differs;
    }
    const bool removes = ask_ == Ask::kRemove && target_ >= 0;
    const bool adds = !full_ && (ask_ == Ask::kManikin || ask_ == Ask::kChain ||
                                 (ask_ == Ask::kDuplicate && target_ >= 0));
    if (!removes && !adds) {
      const std::string differs = Difference(before_, now);
      return differs.empty() ? std::string() : "a key that changes nothing changed " + differs;
    }
    if (now.size() != (removes ? n - 1 : n + 1)) {
      return "the scene has " + std::to_string(now.size()) + " figures after it had " +
             std::to_string(n);
    }
    // The others, in their order: a removal closes the gap, an addition comes last.
    for (std::size_t k = 0; k < std::min(n, now.size()); ++k) {
      const std::size_t was = removes && k >= static_cast<std::size_t>(target_) ? k + 1 : k;
      if (std::string d = Difference(before_[was], now[k], "figure " + std::to_string(k) + " ");
          !d.empty()) {
        return "another figure changed: " + d;
      }
    }
    if (removes) return {};
    const TSceneFigure& added = now.back();
    if (ask_ == Ask::kDuplicate) {
      Pose want = before_[static_cast<std::size_t>(target_)];
      TFigure moved;
      moved.Points = want.Points;
      moved.MoveBy({20, 20});
      want.Points = moved.Points;
      for (TPin& p : want.Pins)
        p.At = {static_cast<double>(Ext{p.At.X} + 20), static_cast<double>(Ext{p.At.Y} + 20)};
      return Difference(want, added, "the copy ");
    }
    const bool manikin = ask_ == Ask::kManikin;
    if (added.TypeIndex != (manikin ? 0 : 1) || added.Scale != (manikin ? 1.4f : 1.0f)) {
      return "the new figure is not a " + std::string(manikin ? "manikin" : "chain");
    }
    if (!(added.Points[0] ==
          RealPoint(static_cast<float>(pointer_->X), static_cast<float>(pointer_->Y)))) {
      return "the new figure's root is not at the pointer";
    }
    const TFigureType& type = FigureTypes[added.TypeIndex];
    for (std::size_t i = 0; i < type.SegmentCount; ++i) {
      if (!SameBits(added.Angles[i], type.Segments[i].Angle) || !SameBits(added.Bends[i], 0)) {
        return "the new figure is not in its type's pose";
      }
    }
    return CheckSound(added, nullptr);
  }

  // Right, Left, Home, End and T with Shift and Ctrl as the soak holds them. With neither, the
  // first four show another frame, without a step, and T puts the frame halfway between the
  // current one and the next and shows it; with Ctrl alone T asks how many to put there, evenly
  // or easing in and out, and is now and then cancelled. Each makes one step. With a few dozen
  // frames T gives way to Left, so that frames come and go.
  void FrameKey(Event& e) {
    static const int kKeys[] = {VK_LEFT, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, 'T', 'T', 'T'};
    constexpr std::size_t kFewFrames = 24;
    e.kind = Event::kFrameKey;
    const TAnimation& frames = Form().Animation;
    e.key = kKeys[random_.Int(0, 7)];
    if (e.key == 'T' && frames.Count() >= kFewFrames) e.key = VK_LEFT;
    e.keyShift = Modifiers();
    e.figure = Figures().size();
    const bool free = Form().Grip == GripNone;
    const std::size_t c = frames.Current(), n = frames.Count();
    e.frame = c;
    e.frames = n;
    frame_to_ = c;
    between_count_ = 0;
    between_ease_ = false;
    if (free && e.keyShift == 0) {
      if (e.key == VK_LEFT && c > 0) frame_to_ = c - 1;
      if (e.key == VK_RIGHT && c + 1 < n) frame_to_ = c + 1;
      if (e.key == VK_HOME) frame_to_ = 0;
      if (e.key == VK_END) frame_to_ = n - 1;
      if (e.key == 'T' && c + 1 < n) between_count_ = 1;
    }
    // The window asks only where there is a next frame to put frames before.
    if (free && e.key == 'T' && e.keyShift == ssCtrl && c + 1 < n) {
      if (random_.Chance(0.1)) {
        program_.Files().InbetweenAnswers.push_back(std::nullopt);
      } else {
        between_count_ = static_cast<int>(random_.Int(1, 4));
        between_ease_ = random_.Chance(0.5);
        program_.Files().InbetweenAnswers.push_back(
            TInbetweenChoices{between_count_, between_ease_});
      }
    }
    if (between_count_ > 0) {
      key_a_ = frames.Frame(c);
      key_b_ = frames.Frame(c + 1);
    }
    frame_shown_ = PosesOf(frames.Frame(frame_to_));
    wheel_run_ = -1;
    program_.Window().KeyPress(e.key, e.keyShift);
    program_.Window().KeyRelease(e.key, e.keyShift);
    e.redraws = frame_to_ != c || between_count_ > 0;
    if (between_count_ > 0) {
      // The title stays, before and after.
      NewStep(PosesOf(Figures()), Form().Caption(), Form().Caption());
      counts_.inbetweens += between_count_;
    } else if (frame_to_ != c) {
      // Only another frame changes what must show: the frame current all along may be the one
      // being dragged, whose pose the model takes when the drag ends.
      shown_ = frame_shown_;
      ++counts_.frames_gone_to;
    }
  }

  // A frame key showed the frame it must, as it was, or put the in-betweens it must between the
  // two keys, which stay as they were, and shows the first of them.
  std::string CheckFrameKey(const Event& e) const {
    const TAnimation& frames = Form().Animation;
    const auto count = static_cast<std::size_t>(between_count_);
    if (frames.Count() != e.frames + count) {
      return std::to_string(frames.Count()) + " frames after " + std::to_string(e.frames);
    }
    const std::size_t want = count > 0 ? e.frame + 1 : frame_to_;
    if (frames.Current() != want) {
      return "frame " + std::to_string(frames.Current()) + " shown, not " + std::to_string(want);
    }
    if (count == 0) {
      const std::string d = Difference(frame_shown_, Figures());
      return d.empty() ? std::string() : "the frame shown is not as it was: " + d;
    }
    if (std::string d = Difference(PosesOf(key_a_), frames.Frame(e.frame)); !d.empty()) {
      return "the first key changed: " + d;
    }
    if (std::string d = Difference(PosesOf(key_b_), frames.Frame(e.frame + count + 1));
        !d.empty()) {
      return "the second key changed: " + d;
    }
    for (std::size_t j = 1; j <= count; ++j) {
      const double even = static_cast<double>(j) / static_cast<double>(count + 1);
      const double t = between_ease_ ? even * even * (3 - 2 * even) : even;
      if (std::string broken = CheckInbetween(frames.Frame(e.frame + j), t); !broken.empty()) {
        return "in-between " + std::to_string(j) + " of " + std::to_string(count) + ": " + broken;
      }
    }
    return {};
  }

  // Frame `between` is the way t from key_a_ to key_b_: each figure of the first key there, in
  // its order; one the second key lacks as it was, every other sound, its root on the straight
  // line between the keys', its scale geometric and its bends linear in t, and pinned where both
  // keys pin it, on the straight line between the two pins, each limb placed on its pin.
  std::string CheckInbetween(const TScene& between, double t) const {
    if (between.size() != key_a_.size()) {
      return std::to_string(between.size()) + " figures where the first key has " +
             std::to_string(key_a_.size());
    }
    for (std::size_t m = 0; m < between.size(); ++m) {
      const TSceneFigure &a = key_a_[m], &f = between[m];
      const std::string which = "figure " + std::to_string(m) + " ";
      if (f.Id != a.Id) return which + "is not the first key's";
      const TSceneFigure* b = nullptr;
      for (const TSceneFigure& g : key_b_) {
        if (g.Id == a.Id && g.TypeIndex == a.TypeIndex) b = &g;
      }
      if (b == nullptr) {
        const std::string d = Difference(PoseOf(a), f, which);
        if (!d.empty()) return "a figure of the first key alone changed: " + d;
        continue;
      }
      if (std::string broken = CheckSound(f, nullptr); !broken.empty()) return which + broken;
      auto along = [t](TRealPoint p, TRealPoint q) {
        return TRealPoint{static_cast<double>(p.X + (Ext{q.X} - p.X) * t),
                          static_cast<double>(p.Y + (Ext{q.Y} - p.Y) * t)};
      };
      auto near = [](TRealPoint p, TRealPoint q) {
        const Ext size = std::max({Ext{1}, std::fabs(Ext{q.X}), std::fabs(Ext{q.Y})});
        return std::hypot(Ext{p.X} - q.X, Ext{p.Y} - q.Y) <= 1e-9L * size;
      };
      if (!near(f.Points[0], along(a.Points[0], b->Points[0]))) {
        return which + "has its root off the line between the keys'";
      }
      const Ext scale = a.Scale * std::pow(Ext{b->Scale} / a.Scale, Ext{t});
      if (!(std::fabs(f.Scale - scale) <= 1e-6L * scale)) {
        return which + "has the scale " + std::to_string(f.Scale) + ", not " +
               std::to_string(static_cast<double>(scale));
      }
      for (std::size_t i = 0; i < f.Bends.size(); ++i) {
        const Ext bend = a.Bends[i] + (Ext{b->Bends[i]} - a.Bends[i]) * t;
        if (!(std::fabs(f.Bends[i] - bend) <= 1e-12L)) {
          return which + "bends segment " + std::to_string(i) + " not linearly";
        }
      }
      std::vector<TPin> pins;
      for (const TPin& p : a.Pins) {
        for (const TPin& q : b->Pins) {
          if (p.Segment == q.Segment) pins.push_back({p.Segment, along(p.At, q.At)});
        }
      }
      if (f.Pins.size() != pins.size()) {
        return which + "has " + std::to_string(f.Pins.size()) + " pins where both keys have " +
               std::to_string(pins.size());
      }
      for (std::size_t k = 0; k < pins.size(); ++k) {
        if (f.Pins[k].Segment != pins[k].Segment || !near(f.Pins[k].At, pins[k].At)) {
          return which + "has pin " + std::to_string(k) + " off the line between the keys'";
        }
      }
      Event none;
      none.kind = Event::kFrameKey;
      if (std::string broken = CheckPlaced(f, PoseOf(f), none, true); !broken.empty()) {
        return which + broken;
      }
    }
    return {};
  }

  // P with Shift and Ctrl as the soak holds them, mostly with the pointer brought to a joint of a
  // figure first. A figure with three pins or more is pointed at one of its pinned ends, which P
  // lets go: every move places again each pinned limb it carries off, and the long chain would
  // gather dozens.
  void PinKey(Event& e) {
    e.kind = Event::kPin;
    LetGoOfModifiers();
    e.keyShift = Modifiers();
    if (held_.empty() && random_.Chance(0.9)) {
      // The ends on the surface (figures wander off it), or of a figure with three pins or more
      // its pinned ones.
      std::vector<TPoint> ends;
      for (const TSceneFigure& f : Figures()) {
        const TFigureType& type = FigureTypes[f.TypeIndex];
        for (std::size_t i = 0; i < type.SegmentCount; ++i) {
          const bool pinned = PinOn(f, static_cast<std::uint8_t>(i)) != nullptr;
          if (f.Pins.size() >= 3 && !pinned) continue;
          const TRealPoint v = f.Points[type.Segments[i].EndVertex];
          const TPoint p = Point(static_cast<std::int32_t>(std::lrint(v.X)),
                                 static_cast<std::int32_t>(std::lrint(v.Y)));
          if (p.X >= 0 && p.Y >= 0 && p.X < 340 && p.Y < 340) ends.push_back(p);
        }
      }
      if (!ends.empty()) {
        const TPoint p = ends[static_cast<std::size_t>(random_.Int(0, std::ssize(ends) - 1))];
        program_.Image().Move(p.X, p.Y, Modifiers());
        pointer_ = p;
      }
    }
    // What P must do: pin or unpin the end whose handle a press would take, if reach moves it.
    target_ = -1;
    e.segment = -1;
    if (Form().Grip == GripNone && OnSurface() && e.keyShift == 0) {
      const int fi = FigureWithHandleAt(Figures(), *pointer_);
      if (fi >= 0) {
        const TSceneFigure& f = Figures()[static_cast<std::size_t>(fi)];
        const std::int16_t handle = f.HandleAt(*pointer_);
        if (handle >= 0 && reach::Reaches(f, static_cast<std::uint8_t>(handle))) {
          target_ = fi;
          e.segment = handle;
        }
      }
    }
    e.figure = target_ < 0 ? Figures().size() : static_cast<std::size_t>(target_);
    if (pointer_) {
      e.x = pointer_->X;
      e.y = pointer_->Y;
    }
    wheel_run_ = -1;
    program_.Window().KeyPress('P', e.keyShift);
    program_.Window().KeyRelease('P', e.keyShift);
    e.redraws = target_ >= 0;
    if (e.redraws) NewStep(PosesOf(Figures()), Form().Caption(), Form().Caption());
    counts_.pins += e.redraws;
  }

  // Mostly Shift and Ctrl come up first, as a user's fingers leave them before a letter.
  void LetGoOfModifiers() {
    if (!random_.Chance(0.75)) return;
    for (const int key : {VK_SHIFT, VK_CONTROL}) {
      bool& held = key == VK_SHIFT ? shift_ : ctrl_;
      if (!held) continue;
      held = false;
      program_.Window().KeyRelease(key, Modifiers());
    }
  }

  // The scene but for figure `target`, as it was.
  std::string OthersKept(int target) const {
    if (Figures().size() != before_.size()) return "the number of figures changed";
    for (std::size_t k = 0; k < before_.size(); ++k) {
      if (static_cast<int>(k) == target) continue;
      if (std::string d = Difference(before_[k], Figures()[k], "figure " + std::to_string(k) + " ");
          !d.empty()) {
        return "another figure changed: " + d;
      }
    }
    return {};
  }

  // Only the pointed figure's pins changed: the end pinned where it is, to the bit, or let go.
  // Letting go puts every other pinned limb back on its pin (one that gave way to the pin let go
  // among them): only their segments and what hangs below them may move, each of those limbs
  // ends where its reach comes nearest to its pin, and the pose stays sound.
  std::string CheckPinKey(const Event& e) const {
    if (std::string d = OthersKept(target_); !d.empty() || target_ < 0) return d;
    const Pose& old = before_[static_cast<std::size_t>(target_)];
    const TSceneFigure& f = Figures()[static_cast<std::size_t>(target_)];
    Pose want = old;
    const auto segment = static_cast<std::uint8_t>(e.segment);
    const auto at = std::find_if(want.Pins.begin(), want.Pins.end(),
                                 [&](const TPin& p) { return p.Segment >= segment; });
    if (at == want.Pins.end() || at->Segment != segment) {
      const std::size_t end = FigureTypes[want.Type].Segments[segment].EndVertex;
      want.Pins.insert(at, TPin{segment, want.Points[end]});
      return Difference(want, f, "the pinned figure ");
    }
    want.Pins.erase(at);
    const TFigureType& type = FigureTypes[f.TypeIndex];
    std::vector<bool> placed(type.SegmentCount, false);
    for (const TPin& p : want.Pins) {
      const std::size_t upper = type.Segments[p.Segment].StartVertex - 1u;
      placed[upper] = true;
      for (std::size_t k = 0; k < type.SegmentCount; ++k) {
        if (subtrees_[f.TypeIndex][upper][k]) placed[k] = true;
      }
    }
    for (std::size_t k = 0; k < type.SegmentCount; ++k) {
      const std::size_t v = type.Segments[k].EndVertex;
      if (!placed[k] &&
          (!SameBits(f.Angles[k], old.Angles[k]) || !SameBits(f.Points[v], old.Points[v]))) {
        return "letting go of a pin moved segment " + std::to_string(k) + ", no pinned limb's";
      }
    }
    want.Points = f.Points;
    want.Angles = f.Angles;
    if (std::string d = Difference(want, f, "the unpinned figure "); !d.empty()) return d;
    if (std::string d = CheckPlaced(f, old, e, true); !d.empty()) return d;
    return CheckSound(f, nullptr);
  }

  // M with Shift and Ctrl as the soak holds them, mostly with the pointer brought to a figure.
  void MirrorKey(Event& e) {
    e.kind = Event::kMirror;
    LetGoOfModifiers();
    e.keyShift = Modifiers();
    if (held_.empty() && random_.Chance(0.8)) {
      // A vertex on the surface, of any figure that has one there.
      std::vector<TPoint> vertices;
      for (const TSceneFigure& f : Figures()) {
        for (const TRealPoint& v : f.Points) {
          const TPoint p = Point(static_cast<std::int32_t>(std::lrint(v.X)),
                                 static_cast<std::int32_t>(std::lrint(v.Y)));
          if (p.X >= 0 && p.Y >= 0 && p.X < 340 && p.Y < 340) vertices.push_back(p);
        }
      }
      const TPoint p =
          vertices.empty()
              ? PressPoint()
              : vertices[static_cast<std::size_t>(random_.Int(0, std::ssize(vertices) - 1))];
      program_.Image().Move(p.X, p.Y, Modifiers());
      pointer_ = p;
    }
    target_ = -1;
    if (Form().Grip == GripNone && OnSurface() && e.keyShift == 0) {
      target_ = FigureUnder(Figures(), *pointer_);
    }
    e.figure = target_ < 0 ? Figures().size() : static_cast<std::size_t>(target_);
    if (pointer_) {
      e.x = pointer_->X;
      e.y = pointer_->Y;
    }
    // A flip that would carry a point beyond what a pose text holds is refused with a warning.
    mirror_refused_ = false;
    if (target_ >= 0) {
      const TSceneFigure& f = Figures()[static_cast<std::size_t>(target_)];
      const Ext axis = f.Points[0].X;
      auto beyond = [&](double x) { return !(std::fabs(2 * axis - x) <= kMaxPoseCoordinate); };
      for (const TRealPoint& p : f.Points) mirror_refused_ = mirror_refused_ || beyond(p.X);
      for (const TPin& p : f.Pins) mirror_refused_ = mirror_refused_ || beyond(p.At.X);
      if (mirror_refused_) {
        ++warnings_;
        warning_ = kMirrorTooFarMessage;
      }
    }
    wheel_run_ = -1;
    program_.Window().KeyPress('M', e.keyShift);
    program_.Window().KeyRelease('M', e.keyShift);
    e.redraws = target_ >= 0 && !mirror_refused_;
    if (e.redraws && !Difference(shown_, Figures()).empty()) {
      NewStep(PosesOf(Figures()), Form().Caption(), Form().Caption());
    }
    counts_.mirrored += e.redraws;
  }

  // Only the pointed figure changed, flipped about the vertical line through its root: x to
  // 2 root.x - x for its points and pins, y kept, a to pi - a within a turn, b to -b.
  std::string CheckMirror() const {
    if (std::string d = OthersKept(target_); !d.empty() || target_ < 0 || mirror_refused_) {
      return !d.empty() || target_ < 0 ? d : Difference(before_, Figures());
    }
    const Pose& old = before_[static_cast<std::size_t>(target_)];
    const TSceneFigure& f = Figures()[static_cast<std::size_t>(target_)];
    const Ext axis = old.Points[0].X;
    auto flipped = [&](TRealPoint was, TRealPoint is) {
      return SameBits(is.X, static_cast<double>(2 * axis - was.X)) && SameBits(is.Y, was.Y);
    };
    if (f.TypeIndex != old.Type || f.Scale != old.Scale) return "the flip changed the figure";
    for (std::size_t v = 0; v < old.Points.size(); ++v) {
      if (!flipped(old.Points[v], f.Points[v]))
        return "vertex " + std::to_string(v) + " not flipped";
    }
    for (std::size_t i = 0; i < old.Angles.size(); ++i) {
      if (!(f.Angles[i] > -pi && f.Angles[i] <= pi) ||
          std::fabs(std::remainder(Ext{f.Angles[i]} - (Pi - old.Angles[i]), 2 * Pi)) > 1e-12L) {
        char both[96];
        std::snprintf(both, sizeof both, " (%.17g, then %.17g)", old.Angles[i], f.Angles[i]);
        return "angle " + std::to_string(i) + " not flipped" + both;
      }
      if (!SameBits(f.Bends[i], old.Bends[i] == 0 ? old.Bends[i] : -old.Bends[i])) {
        return "bend " + std::to_string(i) + " not flipped";
      }
    }
    if (f.Pins.size() != old.Pins.size()) return "the flip changed the pins";
    for (std::size_t k = 0; k < old.Pins.size(); ++k) {
      if (f.Pins[k].Segment != old.Pins[k].Segment || !flipped(old.Pins[k].At, f.Pins[k].At)) {
        return "pin " + std::to_string(k) + " not flipped";
      }
    }
    return CheckSound(f, nullptr);
  }

  // Every pin on a segment reach moves, in segment order.
  static std::string CheckPins(const TSceneFigure& f) {
    const TFigureType& type = FigureTypes[f.TypeIndex];
    for (std::size_t k = 0; k < f.Pins.size(); ++k) {
      const TPin& pin = f.Pins[k];
      if (pin.Segment >= type.SegmentCount || !reach::Reaches(f, pin.Segment) ||
          (k > 0 && f.Pins[k - 1].Segment >= pin.Segment)) {
        return "pin on segment " + std::to_string(pin.Segment) + ": not one a figure may have";
      }
    }
    return {};
  }

  // Each pinned limb a move of f changed (its start or one of its two angles) without dragging it
  // ends where the limb's reach comes nearest to its pin: on it, or out of reach on the line from
  // the limb's start towards it at the farthest (or nearest) the two chords span; within the
  // tolerance of a pasted pose. Pins are placed in segment order, so a pinned end that a later
  // pinned limb turns (its segment is that limb's upper one, or hangs below it: two pinned links
  // in a row) gives way to it.
  // With `every`, each such limb is judged, whether the event changed it or not.
  std::string CheckPlaced(const TSceneFigure& f, const Pose& old, const Event& e,
                          bool every = false) const {
    const TFigureType& type = FigureTypes[f.TypeIndex];
    for (std::size_t k = 0; k < f.Pins.size(); ++k) {
      const TPin& pin = f.Pins[k];
      const std::string which = "pin on segment " + std::to_string(pin.Segment);
      const std::size_t upper = type.Segments[pin.Segment].StartVertex - 1u;
      if (Carried(f, pin, e, true)) continue;
      const std::size_t start = type.Segments[upper].StartVertex;
      if (!every && SameBits(f.Points[start], old.Points[start]) &&
          SameBits(f.Angles[upper], old.Angles[upper]) &&
          SameBits(f.Angles[pin.Segment], old.Angles[pin.Segment])) {
        continue;
      }
      bool givesWay = false;
      for (std::size_t j = k + 1; j < f.Pins.size(); ++j) {
        const std::size_t upper = type.Segments[f.Pins[j].Segment].StartVertex - 1u;
        givesWay = givesWay || upper == pin.Segment || subtrees_[f.TypeIndex][upper][pin.Segment];
      }
      if (givesWay) continue;
      const TSegmentStruct& held = type.Segments[pin.Segment];
      const TRealPoint S = f.Points[type.Segments[held.StartVertex - 1].StartVertex];
      const TRealPoint J = f.Points[held.StartVertex], E = f.Points[held.EndVertex];
      const Ext a = std::hypot(Ext{J.X} - S.X, Ext{J.Y} - S.Y);
      const Ext b = std::hypot(Ext{E.X} - J.X, Ext{E.Y} - J.Y);
      const Ext dx = Ext{pin.At.X} - S.X, dy = Ext{pin.At.Y} - S.Y;
      const Ext d = std::hypot(dx, dy);
      const Ext size = std::max({Ext{1}, std::fabs(Ext{S.X}), std::fabs(Ext{S.Y}),
                                 std::fabs(Ext{pin.At.X}), std::fabs(Ext{pin.At.Y}), a + b});
      if (d <= 1e-9L * size) continue;  // on the limb's start: any direction is as near
      const Ext D = std::clamp(d, std::fabs(a - b), a + b);
      const Ext gx = S.X + dx * D / d, gy = S.Y + dy * D / d;
      if (std::hypot(E.X - gx, E.Y - gy) > kPoseEndTolerance * size) {
        std::ostringstream out;
        out.precision(17);
        out << which << ": its end (" << E.X << ", " << E.Y << ") is not on the pin (" << pin.At.X
            << ", " << pin.At.Y << ") nor as near it as the limb reaches ("
            << static_cast<double>(gx) << ", " << static_cast<double>(gy) << ")";
        return out.str();
      }
    }
    return {};
  }

  // The wheel, by whole and part notches, over a figure or not. Notches on one figure with no
  // other event between are one step of the model too: the run's step gives way to one from the
  // scene before the run to the scene now, none if they are the same.
  void Wheel(Event& e) {
    static constexpr int kDeltas[] = {120, -120, 120, -120, 240, -360, 60, -60, 30, 1200, -1200};
    e.kind = Event::kWheel;
    wheeled_ = true;
    e.delta = kDeltas[random_.Int(0, std::size(kDeltas) - 1)];
    // Turned again where it was turned last, half the time: a run of notches.
    const TPoint p = pointer_ && last_wheel_ == *pointer_ && random_.Chance(0.5) ? *pointer_
                     : random_.Chance(0.15)                                      ? Far()
                                                                                 : PressPoint();
    last_wheel_ = p;
    e.x = p.X;
    e.y = p.Y;
    const bool held = Form().Grip != GripNone;
    // Off the surface the wheel is over no figure, as the keys are.
    const bool onSurface = p.X >= 0 && p.Y >= 0 && p.X < 340 && p.Y < 340;
    target_ = held || !onSurface ? -1 : FigureUnder(Figures(), p);
    e.figure = target_ < 0 ? Figures().size() : static_cast<std::size_t>(target_);
    program_.Image().Wheel(p.X, p.Y, e.delta, Modifiers());
    pointer_ = p;
    if (held) return;
    if (target_ != wheel_figure_) {
      wheel_figure_ = target_;
      wheel_run_ = -1;
    }
    e.redraws = !Difference(before_, Figures()).empty();
    if (!e.redraws) return;
    if (wheel_run_ == target_ && run_pushed_) {
      shown_ = steps_.back().before;
      steps_.pop_back();
      --at_;
    }
    counts_.joined += wheel_run_ == target_;
    run_pushed_ = !Difference(shown_, Figures()).empty();
    if (run_pushed_) NewStep(PosesOf(Figures()), Form().Caption(), Form().Caption());
    wheel_run_ = target_;
    ++counts_.scaled;
  }

  // Only the figure under the pointer changes, only in its scale and the points that follow from
  // it, about its root.
  std::string CheckWheel() const {
    const TScene& now = Figures();
    if (now.size() != before_.size()) return "the wheel changed the number of figures";
    for (std::size_t k = 0; k < now.size(); ++k) {
      if (static_cast<int>(k) == target_) continue;
      if (std::string d = Difference(before_[k], now[k], "figure " + std::to_string(k) + " ");
          !d.empty()) {
        return "a figure not under the pointer changed: " + d;
      }
    }
    if (target_ < 0) return {};
    const TSceneFigure& f = now[static_cast<std::size_t>(target_)];
    Pose want = before_[static_cast<std::size_t>(target_)];
    if (!(f.Scale >= kMinFigureScale && f.Scale <= kMaxFigureScale)) {
      return "the scale " + std::to_string(f.Scale) + " is out of bounds";
    }
    if (f.Scale == want.Scale) return Difference(want, f, "the unscaled figure ");
    want.Scale = f.Scale;
    want.Points = f.Points;
    want.Pins = f.Pins;  // they go along with their ends; CheckPins judges where they are
    if (std::string d = Difference(want, f, "the scaled figure "); !d.empty()) return d;
    if (!SameBits(f.Points[0], before_[static_cast<std::size_t>(target_)].Points[0])) {
      return "the root moved";
    }
    return CheckSound(f, nullptr);
  }

  // A step to `pose` after the one the model is on, with the titles before and after it: the
  // steps that could have been redone are gone, and so is the oldest beyond the limit.
  void NewStep(const std::vector<Pose>& pose, const std::string& before, const std::string& after) {
    steps_.resize(at_);
    steps_.push_back({shown_, pose, before, after});
    shown_ = pose;
    ++at_;
    // Beyond its count of steps, or its bytes (steps of whole frames of long chains come near
    // them), the window drops the oldest; the bound has tests of its own.
    const std::size_t kept = Form().Editing->History().History().UndoCount();
    while (steps_.size() > kHistorySteps || at_ > kept) {
      steps_.pop_front();
      --at_;
    }
  }

  // The history as a model: every step a user can go back and forth through, and the scene the
  // window must show. Going to another frame shows it without a step, so a step starts on the
  // scene shown when it was made, not always where the one before it ended. A drag that let go
  // with any bit changed is a new step, as is such a paste; with nothing held the pose is exactly
  // the one the model shows.
  std::string CheckHistory() {
    const bool held = Form().Grip != GripNone;
    if (dragging_ && !held && !Difference(shown_, Figures()).empty()) {
      Remember();
      NewStep(before_, press_title_, Form().Caption());
    }
    // A press shows nothing new in the title, so the title now is the one at the press.
    if (!dragging_ && held) press_title_ = Form().Caption();
    dragging_ = held;
    if (held) return {};
    const std::string differs = Difference(shown_, Figures());
    if (differs.empty()) return {};
    return "the pose is not the one the history is on (" + std::to_string(at_) + " of " +
           std::to_string(steps_.size()) + " steps): " + differs;
  }

  void Press(Event& e) {
    // A button that is down cannot go down again; with all three down, one comes up instead.
    TMouseButton up[3];
    int count = 0;
    for (const TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
      if (held_.count(b) == 0) up[count++] = b;
    }
    if (count == 0) {
      Release(e);
      return;
    }
    e.kind = Event::kPress;
    e.button = up[random_.Int(0, count - 1)];
    const TPoint p = PressPoint();
    e.x = p.X;
    e.y = p.Y;
    held_.insert(e.button);
    reaching_ = false;
    program_.Image().Press(p.X, p.Y, e.button, Modifiers());
    pointer_ = p;
    wheel_run_ = -1;
  }

  void Release(Event& e) {
    e.kind = Event::kRelease;
    auto it = held_.begin();
    std::advance(it, random_.Int(0, static_cast<std::int64_t>(held_.size()) - 1));
    e.button = *it;
    held_.erase(it);
    reaching_ = false;
    e.x = static_cast<int>(random_.Int(-50, 400));
    e.y = static_cast<int>(random_.Int(-50, 400));
    program_.Image().Release(e.x, e.y, e.button, Modifiers());
    pointer_ = Point(e.x, e.y);
    wheel_run_ = -1;
  }

  // Mostly on or next to a handle, so that drags happen; sometimes anywhere.
  TPoint PressPoint() {
    if (random_.Chance(0.1) || Figures().empty()) return Far();
    const TFigure& f = Figures()[static_cast<std::size_t>(random_.Int(0, Figures().size() - 1))];
    const TRealPoint v = f.Points[static_cast<std::size_t>(random_.Int(0, f.Points.size() - 1))];
    return Point(static_cast<std::int32_t>(std::lrint(v.X) + random_.Int(-5, 5)),
                 static_cast<std::int32_t>(std::lrint(v.Y) + random_.Int(-5, 5)));
  }

  TPoint Far() {
    return Point(static_cast<std::int32_t>(random_.Int(-100000, 100000)),
                 static_cast<std::int32_t>(random_.Int(-100000, 100000)));
  }

  void Move(Event& e) {
    TForm1& form = Form();
    e.figure = static_cast<std::size_t>(form.GripFigure);
    TPoint p = Far();
    const bool reaching = reaching_;
    reaching_ = false;
    if (held_.empty() || form.Grip == GripNone) {
      e.kind = Event::kIdleMove;
      if (!random_.Chance(0.1)) p = PressPoint();
    } else if (form.Grip == GripRoot) {
      e.kind = Event::kRootMove;
      if (!random_.Chance(0.1)) {
        p = Point(static_cast<std::int32_t>(form.LastX + random_.Int(-40, 40)),
                  static_cast<std::int32_t>(form.LastY + random_.Int(-40, 40)));
      }
    } else {
      const auto segment = static_cast<std::uint8_t>(form.Grip);
      const TFigure& f = Figures()[e.figure];
      e.kind = caps_ && FigureTypes[f.TypeIndex].Segments[segment].Kind == skStroke ? Event::kBend
                                                                                    : Event::kTurn;
      e.segment = segment;
      e.was_bent = form.GripWasBent;
      p = DragPointer(f, segment);
      if (ctrl_ && !caps_ && reach::Reaches(f, segment)) {
        // A run of reach moves starts from the pose before its first move, and now and then goes
        // back to its first pointer, where it must find its first pose again.
        e.kind = Event::kReach;
        reaching_ = true;
        reach_moves_ = reaching ? reach_moves_ + 1 : 1;
        if (!reaching) {
          reach_base_ = f;
          reach_first_ = p;
        } else if (random_.Chance(0.15)) {
          p = reach_first_;
        }
        e.back_to_first = reaching && p == reach_first_;
      }
    }
    e.x = p.X;
    e.y = p.Y;
    program_.Image().Move(p.X, p.Y, Modifiers());
    pointer_ = p;
    if (e.kind == Event::kReach && !reaching) {
      reach_first_pose_.clear();
      reach_first_pose_ = PosesOf(Figures());
    }
  }

  // A pointer where the drag geometry has its edges: on the start vertex, on or next to the
  // segment's line in front of and behind it, square to it, or far outside the surface, at the
  // whole pixels a mouse event carries.
  TPoint DragPointer(const TFigure& f, std::uint8_t segment) {
    const TRealPoint P = f.Points[FigureTypes[f.TypeIndex].Segments[segment].StartVertex];
    const Ext a = f.Angles[segment];
    const Ext dx = std::cos(a), dy = std::sin(a);
    Ext along = 0, across = 0;
    switch (random_.Int(0, 5)) {
      case 0:  // on the start vertex
        break;
      case 1:  // on or beside the line, in front
      case 2:  // behind
        along = random_.Real(0.25, 300) * (random_.Chance(0.5) ? 1 : -1);
        across = random_.Real(-1, 1);
        break;
      case 3:  // square to it
        across = random_.Real(0.25, 300) * (random_.Chance(0.5) ? 1 : -1);
        break;
      case 4:
        return Far();
      default:  // anywhere near
        along = random_.Real(-150, 150);
        across = random_.Real(-150, 150);
        break;
    }
    return Point(static_cast<std::int32_t>(std::lrint(P.X + along * dx - across * dy)),
                 static_cast<std::int32_t>(std::lrint(P.Y + along * dy + across * dx)));
  }

  // What the window shows and holds after the event: the keys it counts as held, a valid grip,
  // the readout of a joint drag in the caption and nothing else there, exactly one repaint after
  // a move while something is held and none after anything else.
  std::string CheckWindow(const Event& e) {
    const TForm1& form = Form();
    if (((GetKeyState(VK_CAPITAL) & 0x80) != 0) != caps_) return "Caps Lock's held state is wrong";
    if (((GetKeyState(VK_SHIFT) & 0x80) != 0) != shift_) return "Shift's held state is wrong";
    if (((GetKeyState(VK_CONTROL) & 0x80) != 0) != ctrl_) return "Ctrl's held state is wrong";
    if (form.Grip != GripNone) {
      if (form.GripFigure < 0 || static_cast<std::size_t>(form.GripFigure) >= Figures().size()) {
        return "the grip names no figure";
      }
    }
    const bool drag = e.kind == Event::kTurn || e.kind == Event::kBend || e.kind == Event::kReach;
    const bool redraw = drag || e.kind == Event::kRootMove || e.redraws;
    if (program_.Warnings().size() != warnings_) {
      return program_.Warnings().empty() ? "no warning"
                                         : "a warning: " + program_.Warnings().back();
    }
    if (warnings_ != 0 && program_.Warnings().back() != warning_) {
      return "the warning \"" + program_.Warnings().back() + "\"";
    }
    const int paints = program_.Image().Paints() - paints_before_;
    if (paints != (redraw ? 1 : 0)) {
      return "the surface was shown " + std::to_string(paints) + " times";
    }
    const std::vector<TCanvasCall>& calls = Drawn().Calls;
    if (redraw != !calls.empty()) return std::to_string(calls.size()) + " calls drawn";
    if (redraw && !(calls.front().Kind == TCallKind::FillRect && calls.front().X1 == 0 &&
                    calls.front().Y1 == 0 && calls.front().X2 == 340 && calls.front().Y2 == 340)) {
      return "the redraw did not begin by clearing the whole surface";
    }
    if (drag) {
      const TFigure& f = Figures()[e.figure];
      const auto i = static_cast<std::size_t>(e.segment);
      const std::string readout = FloatToStrF(Ext{f.Angles[i]} * 180 / Pi, 3, 0) + " , " +
                                  FloatToStrF(Ext{f.Bends[i]} * 180 / Pi, 3, 0);
      if (form.Caption() != readout) return "caption \"" + form.Caption() + "\", not " + readout;
    } else if (e.kind == Event::kHistory && e.redraws) {
      if (form.Caption() != title_after_key_) {
        return "caption \"" + form.Caption() + "\", not the step's \"" + title_after_key_ + "\"";
      }
    } else if (form.Caption() != caption_before_) {
      return "the caption changed to \"" + form.Caption() + "\"";
    }
    if (program_.Window().Title() != form.Caption()) return "the title is not the caption";
    return {};
  }

  // `all`: check every end vertex, also those whose inputs did not change since the last check.
  std::string Check(const Event& e, bool all) const {
    for (std::size_t fi = 0; fi < Figures().size(); ++fi) {
      if (std::string broken = CheckPins(Figures()[fi]); !broken.empty()) {
        return "figure " + std::to_string(fi) + ": " + broken;
      }
    }
    if (e.kind == Event::kSceneKey) return CheckSceneKey();
    if (e.kind == Event::kFrameKey) return CheckFrameKey(e);
    if (e.kind == Event::kWheel) return CheckWheel();
    if (e.kind == Event::kPin) return CheckPinKey(e);
    if (e.kind == Event::kMirror) return CheckMirror();
    if (e.kind == Event::kPaste && e.redraws) {
      if (std::string differs = Difference(copied_, Figures()); !differs.empty()) {
        return "the paste did not give back the copied pose: " + differs;
      }
    }
    for (std::size_t fi = 0; fi < Figures().size(); ++fi) {
      std::string broken = CheckFigure(fi, e, all);
      if (!broken.empty()) return "figure " + std::to_string(fi) + ": " + broken;
    }
    return {};
  }

  // Whether the figure is a sound pose of its type: finite, bent less than a turn, every end where
  // its segment ends. With `old` of the same shape, only the segments that changed from it.
  static std::string CheckSound(const TFigure& f, const Pose* old) {
    const TFigureType& type = FigureTypes[f.TypeIndex];
    if (old != nullptr && (old->Type != f.TypeIndex || old->Points.size() != f.Points.size())) {
      old = nullptr;
    }
    std::ostringstream out;
    out.precision(17);
    for (std::size_t v = 0; v < f.Points.size(); ++v) {
      if (!std::isfinite(f.Points[v].X) || !std::isfinite(f.Points[v].Y)) {
        out << "vertex " << v << " is not finite";
        return out.str();
      }
    }
    for (std::size_t i = 0; i < type.SegmentCount; ++i) {
      if (!std::isfinite(f.Angles[i]) || !std::isfinite(f.Bends[i])) {
        out << "angle or bend of segment " << i << " is not finite";
        return out.str();
      }
      // A bend only ever comes from dragging.
      if (!(std::fabs(f.Bends[i]) < 2 * pi)) {
        out << "bend of segment " << i << " is " << f.Bends[i] << ", not inside (-2 pi, 2 pi)";
        return out.str();
      }
      // The check is a pure function of these four values; where none changed it passed before.
      const TSegmentStruct& seg = type.Segments[i];
      if (old != nullptr && SameBits(f.Points[seg.StartVertex], old->Points[seg.StartVertex]) &&
          SameBits(f.Points[seg.EndVertex], old->Points[seg.EndVertex]) &&
          SameBits(f.Angles[i], old->Angles[i]) && SameBits(f.Bends[i], old->Bends[i])) {
        continue;
      }
      std::string end = CheckEnd(f, i);
      if (!end.empty()) return end;
    }
    return {};
  }

  // The segments whose pose the pins of f may change in a move that drags none of their limbs:
  // the two of each pinned limb and everything below them.
  std::vector<bool> Pinnable(const TSceneFigure& f) const {
    const TFigureType& type = FigureTypes[f.TypeIndex];
    std::vector<bool> mask(type.SegmentCount, false);
    for (const TPin& pin : f.Pins) {
      const std::size_t upper = type.Segments[pin.Segment].StartVertex - 1u;
      mask[upper] = true;
      for (std::size_t k = 0; k < type.SegmentCount; ++k) {
        if (subtrees_[f.TypeIndex][upper][k]) mask[k] = true;
      }
    }
    return mask;
  }

  // Whether the event, a drag of f when `moved`, holds the pin's limb: its segment, or with a
  // reach the one it hangs from, is either of the limb's two.
  static bool Carried(const TSceneFigure& f, const TPin& pin, const Event& e, bool moved) {
    if (!moved || !(e.kind == Event::kTurn || e.kind == Event::kBend || e.kind == Event::kReach)) {
      return false;
    }
    const TFigureType& type = FigureTypes[f.TypeIndex];
    const int upper = type.Segments[pin.Segment].StartVertex - 1;
    const int held = e.segment;
    const int reachUpper = e.kind == Event::kReach
                               ? type.Segments[static_cast<std::size_t>(held)].StartVertex - 1
                               : -1;
    return held == pin.Segment || held == upper || reachUpper == upper || reachUpper == pin.Segment;
  }

  // Pins stay, but for those of a limb the drag holds, which go along with their ends.
  std::string CheckPinsKept(const TSceneFigure& f, const Pose& old, const Event& e,
                            bool moved) const {
    if (f.Pins.size() != old.Pins.size()) return "the pins changed in number";
    const TFigureType& type = FigureTypes[f.TypeIndex];
    for (std::size_t k = 0; k < f.Pins.size(); ++k) {
      const TPin& pin = f.Pins[k];
      if (pin.Segment != old.Pins[k].Segment) return "a pin changed its segment";
      if (Carried(f, pin, e, moved)) {
        if (!SameBits(pin.At, f.Points[type.Segments[pin.Segment].EndVertex])) {
          return "the pin of a dragged limb is not on its end";
        }
      } else if (!SameBits(pin.At, old.Pins[k].At)) {
        return "the pin on segment " + std::to_string(pin.Segment) + " moved";
      }
    }
    return {};
  }

  std::string CheckFigure(std::size_t fi, const Event& e, bool all) const {
    const TSceneFigure& f = Figures()[fi];
    const TFigureType& type = FigureTypes[f.TypeIndex];
    const bool kept = fi < before_.size();
    if (std::string broken = CheckSound(f, all || !kept ? nullptr : &before_[fi]);
        !broken.empty()) {
      return broken;
    }
    std::ostringstream out;
    out.precision(17);

    // Undo, redo and Esc may change anything; the model of the history checks what.
    if (e.kind == Event::kHistory) return {};
    if (e.kind == Event::kPaste && e.redraws) return {};  // Check compared it with the copy
    const Pose& old = before_[fi];

    const bool moved = fi == e.figure;
    if (std::string broken = CheckPinsKept(f, old, e, moved); !broken.empty()) return broken;
    if (moved && (e.kind == Event::kRootMove || e.kind == Event::kTurn || e.kind == Event::kBend ||
                  e.kind == Event::kReach)) {
      if (std::string broken = CheckPlaced(f, old, e); !broken.empty()) return broken;
    }
    if (moved && e.kind == Event::kTurn) {
      const double angle = f.Angles[static_cast<std::size_t>(e.segment)];
      if (!(std::fabs(angle) <= pi)) {
        out << "turned segment " << e.segment << " has angle " << angle << ", outside [-pi, pi]";
        return out.str();
      }
    }
    if (moved && e.kind == Event::kRootMove) return CheckTranslated(f, old, Pinnable(f));
    if (moved && e.kind == Event::kReach) {
      // Judged against the run's base pose, which covers what stays and what moves; a pinned
      // limb the reach carries along (below it, not its own) is placed again and so not rigid,
      // and CheckPins judges it.
      const TRealPoint T = RealPoint(static_cast<float>(e.x), static_cast<float>(e.y));
      const auto segment = static_cast<std::uint8_t>(e.segment);
      const TFigureType& type = FigureTypes[f.TypeIndex];
      const std::size_t upper = type.Segments[segment].StartVertex - 1u;
      bool carriesPins = false;
      for (const TPin& pin : f.Pins) {
        const std::size_t pinUpper = type.Segments[pin.Segment].StartVertex - 1u;
        const bool own = pin.Segment == segment || pinUpper == segment || pin.Segment == upper ||
                         pinUpper == upper;
        carriesPins = carriesPins || (!own && subtrees_[f.TypeIndex][upper][pinUpper]);
      }
      std::string broken = carriesPins ? std::string() : reach::Fault(reach_base_, f, segment, T, reach_moves_);
      if (broken.empty() && e.back_to_first) {
        // A pinned limb the reach carries is placed anew from where the last move left it, so
        // it comes back within rounding, not to the bit (seen: 8e-15 of an upper arm's angle
        // after five million events).
        const std::string differs =
            Difference(reach_first_pose_, Figures(), carriesPins ? kPlacedAgain : 0);
        if (!differs.empty()) {
          broken = "back at its run's first pointer, not its first pose: " + differs;
        }
      }
      return broken;
    }

    // Every other event leaves a figure bit for bit as it was, except that a drag may change the
    // dragged segment's angle and bend, and the angles and end vertices of it and of the segments
    // below it. The dragged segment's start vertex is outside that set.
    const bool dragged = moved && (e.kind == Event::kTurn || e.kind == Event::kBend);
    const auto seg = static_cast<std::size_t>(e.segment);
    for (std::size_t i = 0; i < type.SegmentCount; ++i) {
      const bool self = dragged && i == seg;
      const bool below = dragged && subtrees_[f.TypeIndex][seg][i];
      if (!self && !below && !SameBits(f.Angles[i], old.Angles[i])) {
        out << "angle of segment " << i << " changed from " << old.Angles[i] << " to "
            << f.Angles[i];
        return out.str();
      }
      if (!self && !SameBits(f.Bends[i], old.Bends[i])) {
        out << "bend of segment " << i << " changed from " << old.Bends[i] << " to " << f.Bends[i];
        return out.str();
      }
      const std::size_t v = type.Segments[i].EndVertex;
      if (!self && !below && !SameBits(f.Points[v], old.Points[v])) {
        out << "vertex " << v << " moved from (" << old.Points[v].X << ", " << old.Points[v].Y
            << ") to (" << f.Points[v].X << ", " << f.Points[v].Y << ")";
        return out.str();
      }
    }
    if (!SameBits(f.Points[0], old.Points[0])) return "the root moved";
    return {};
  }

  // A drag places an end vertex with the arc length Length * Scale, the forward pass with that
  // length rounded to single precision; either is a correct placement, nothing else is.
  static std::string CheckEnd(const TFigure& f, std::size_t i) {
    const TSegmentStruct& seg = FigureTypes[f.TypeIndex].Segments[i];
    const TRealPoint S = f.Points[seg.StartVertex];
    const TRealPoint E = f.Points[seg.EndVertex];
    const double lengths[] = {static_cast<double>(seg.Length) * f.Scale,
                              static_cast<float>(Ext{seg.Length} * f.Scale)};
    double worst = 0;
    for (const double L : lengths) {
      const TRealPoint want = SegmentEnd(S, f.Angles[i], f.Bends[i], L);
      const double size = std::max({1.0, std::fabs(S.X), std::fabs(S.Y), L});
      const double off = std::max(std::fabs(E.X - want.X), std::fabs(E.Y - want.Y)) / size;
      if (off <= 1e-9) return {};
      worst = off;
    }
    std::ostringstream out;
    out.precision(17);
    out << "end vertex " << seg.EndVertex << " of segment " << i << " at (" << E.X << ", " << E.Y
        << ") is " << worst << " (relative) away from SegmentEnd of its start";
    return out.str();
  }

  // A root drag moves every vertex by the pointer's whole-pixel movement and nothing else.
  // `placed`: the segments of pinned limbs and below them, which the pins place again.
  std::string CheckTranslated(const TFigure& f, const Pose& old,
                              const std::vector<bool>& placed) const {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    const double dx = f.Points[0].X - old.Points[0].X;
    const double dy = f.Points[0].Y - old.Points[0].Y;
    // By whole pixels; a root between them (an in-between's) within the rounding of where it is.
    auto whole = [](double d, double at) {
      return std::fabs(d - std::nearbyint(d)) <= 2 * eps * std::max(1.0, std::fabs(at));
    };
    if (!whole(dx, f.Points[0].X) || !whole(dy, f.Points[0].Y)) {
      return "the root moved by a fraction";
    }
    for (std::size_t i = 0; i < f.Angles.size(); ++i) {
      if ((!placed[i] && !SameBits(f.Angles[i], old.Angles[i])) ||
          !SameBits(f.Bends[i], old.Bends[i])) {
        return "a root move changed segment " + std::to_string(i);
      }
    }
    for (std::size_t v = 0; v < f.Points.size(); ++v) {
      if (v > 0 && placed[v - 1]) continue;  // segment v - 1 ends at vertex v
      const double wx = old.Points[v].X + std::nearbyint(dx);
      const double wy = old.Points[v].Y + std::nearbyint(dy);
      if (std::fabs(f.Points[v].X - wx) > eps * std::fabs(wx) ||
          std::fabs(f.Points[v].Y - wy) > eps * std::fabs(wy)) {
        return "vertex " + std::to_string(v) + " did not move with the root";
      }
    }
    return {};
  }

  THeadlessProgram& program_;
  Random random_;
  std::vector<std::vector<std::vector<bool>>> subtrees_;
  std::vector<Pose> before_;
  std::vector<Pose> next_frame_;  // what the last frame removal was to show
  // The last frame key: the frame it was to show and that frame as it was, or the in-betweens it
  // was to make (none: 0), their timing and the two keys they were made between.
  std::size_t frame_to_ = 0;
  std::vector<Pose> frame_shown_;
  int between_count_ = 0;
  bool between_ease_ = false;
  TScene key_a_, key_b_;
  int paints_before_ = 0;
  std::string caption_before_;
  std::multiset<TMouseButton> held_;
  bool caps_ = false, shift_ = false, ctrl_ = false;
  // The steps, at most kHistorySteps, oldest first: each the scene it was made on and the one it
  // left, which frames may tell apart from the ones around it, and the titles before and after.
  struct StepModel {
    std::vector<Pose> before, after;
    std::string title_before, title_after;
  };
  std::deque<StepModel> steps_;
  std::size_t at_ = 0;        // the steps done
  std::vector<Pose> shown_;   // the scene the window must show with nothing held
  bool dragging_ = false;
  std::string press_title_;      // the title when the drag going on began
  std::string title_after_key_;  // what the last history key that did something must show
  // The run of reach moves going on: whether there is one, its base pose, its first pointer and
  // the pose that gave.
  bool reaching_ = false;
  std::size_t reach_moves_ = 0;  // in the run going on
  TFigure reach_base_;
  TPoint reach_first_;
  std::vector<Pose> reach_first_pose_;
  std::vector<Pose> copied_;       // the pose at the last copy that took effect
  std::optional<TPoint> pointer_;  // where the last mouse event was, until the pointer left
  std::size_t warnings_ = 0;       // the warnings the window must have shown
  std::string warning_;            // and the last of them
  bool mirror_refused_ = false;    // the last M was refused
  // The last scene key's ask, the figure it or the last wheel acted on, and whether the scene was
  // full for it.
  Ask ask_ = Ask::kNothing;
  int target_ = -1;
  bool full_ = false;
  // The window's wheel, as a model: the figure it was last turned on, the run of notches whose
  // changes join one step (the figure, or -1 once another event came between) and whether the
  // run made a step.
  bool wheeled_ = false;  // the last event was the wheel: the next may well be too
  TPoint last_wheel_;
  int wheel_figure_ = -1;
  int wheel_run_ = -1;
  bool run_pushed_ = false;
  Counts counts_;
};

// The long chain (LongChainScene.h). The grip keeps segment indices in a signed byte, so the
// chain's segments from 128 on are held under negative codes and its last one (254, the code of
// nothing) cannot be taken: the pose must stay sound all the same.
void StartupScene(TForm1&) {}

struct Scene {
  const char* name;
  void (*make)(TForm1& form);
  std::uint64_t seed;
};

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

const Scene kScenes[] = {
    {"BuiltinFigures", StartupScene, 0x5eed0001},
    {"Chain255", LongChainScene, 0x5eed0255},
};

class SoakTest : public ForgetsFigureTypes<::testing::TestWithParam<Scene>> {
 protected:
};

TEST_P(SoakTest, EveryEventKeepsThePoseSound) {
  const std::optional<std::uint64_t> seed = EnvNumber("STICKPOSE_SOAK_SEED", GetParam().seed);
  ASSERT_TRUE(seed) << "STICKPOSE_SOAK_SEED is \"" << std::getenv("STICKPOSE_SOAK_SEED")
                    << "\", not a whole number (decimal, or hexadecimal with 0x)";
  const std::optional<std::uint64_t> events = EnvNumber("STICKPOSE_SOAK_EVENTS", 100000);
  ASSERT_TRUE(events) << "STICKPOSE_SOAK_EVENTS is \"" << std::getenv("STICKPOSE_SOAK_EVENTS")
                      << "\", not a whole number";
  ASSERT_GT(*events, 0u) << "a soak of no events tests nothing";
  THeadlessProgram program;
  GetParam().make(program.Form());
  Soak soak(program, *seed);
  const std::string broken = soak.Run(*events);
  EXPECT_TRUE(broken.empty()) << "seed 0x" << std::hex << *seed << std::dec << ", " << broken
                              << "\nreplay: STICKPOSE_SOAK_SEED=0x" << std::hex << *seed;
  const auto& n = soak.SceneCounts();
  std::printf(
      "%s: %ld figures added, %ld removed, %ld refused, at most %zu, empty %ld times; %ld "
      "scalings, %ld of them joined to the one before; %ld ends pinned or let go, %ld figures "
      "mirrored; %ld frames added, %ld removed, %ld in-betweens made, %ld times another frame "
      "shown\n",
      GetParam().name, n.added, n.removed, n.refused, n.largest, n.empty, n.scaled, n.joined,
      n.pins, n.mirrored, n.frames, n.frames_removed, n.inbetweens, n.frames_gone_to);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SoakTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Malformed settings fail the run rather than quietly testing something else.
TEST(SoakSettings, OnlyWholeNumbersAreTaken) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {"", 7},
      {"12", 12},
      {"0x1f", 31},
      {"seed", std::nullopt},
      {"12abc", std::nullopt},
      {"-5", std::nullopt},
      {" 5", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setenv("STICKPOSE_SOAK_TEST_NUMBER", c.text, 1);
    EXPECT_EQ(EnvNumber("STICKPOSE_SOAK_TEST_NUMBER", 7), c.value);
  }
  unsetenv("STICKPOSE_SOAK_TEST_NUMBER");
  EXPECT_EQ(EnvNumber("STICKPOSE_SOAK_TEST_NUMBER", 7), 7u);
}

}  // namespace

