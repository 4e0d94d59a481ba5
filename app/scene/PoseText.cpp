// Sections: writing, reading a pose from the JSON, checking it against the figures.
#include "PoseText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

#include "BuiltinTypes.h"
#include "JsonReader.h"
#include "Numeric.h"
#include "Limb.h"

namespace {

// ---- Writing ----

// The shortest text that reads back to the same bits (to_chars without a format), for doubles and
// for floats alike.
template <class Number>
void PutNumber(std::string& out, Number v) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the buffer suffices and ec needs no test.
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

void PutList(std::string& out, const std::vector<double>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ", ";
    PutNumber(out, values[i]);
  }
  out += ']';
}

// The member "figures" with every figure of the scene, its lines indented by `base` and deeper,
// each figure's identity first when `ids`; no line break after the list's closing bracket.
void PutFigures(std::string& out, const TScene& figures, std::string_view base, bool ids) {
  const std::string in1 = std::string(base) + "  ", in2 = in1 + "  ", in3 = in2 + "  ";
  out += base;
  out += "\"figures\": [\n";
  for (std::size_t k = 0; k < figures.size(); ++k) {
    const TSceneFigure& f = figures[k];
    out += in1 + "{\n";
    // The reader looks for "Id" from version 3 on. PoseText passes false here, and the animation
    // form passes true.
    if (ids) {
      out += in2 + "\"Id\": ";
      out += std::to_string(f.Id);
      out += ",\n";
    }
    out += in2 + "\"TypeIndex\": ";
    out += std::to_string(f.TypeIndex);
    out += ",\n" + in2 + "\"Scale\": ";
    // Written at the width the scale is stored in: a float 1.4 comes out as 1.4, not as the longer
    // digits of its double.
    PutNumber(out, f.Scale);
    out += ",\n" + in2 + "\"Points\": [";
    for (std::size_t i = 0; i < f.Points.size(); ++i) {
      out += i == 0 ? "\n" : ",\n";
      out += in3 + "[";
      PutNumber(out, f.Points[i].X);
      out += ", ";
      PutNumber(out, f.Points[i].Y);
      out += ']';
    }
    out += "\n" + in2 + "],\n" + in2 + "\"Angles\": ";
    PutList(out, f.Angles);
    out += ",\n" + in2 + "\"Bends\": ";
    PutList(out, f.Bends);
    // The member is written just for a figure with pins. The first pin also opens the list and the
    // last one closes it, so with a single pin both happen in the same pass.
    for (std::size_t i = 0; i < f.Pins.size(); ++i) {
      out += i == 0 ? ",\n" + in2 + "\"Pins\": [\n" + in3 + "[" : ",\n" + in3 + "[";
      // Segments count from 1 in the text and from 0 in memory; ReadPins takes the 1 off again.
      // The sum is an int, so it cannot wrap at 255.
      out += std::to_string(f.Pins[i].Segment + 1);
      out += ", ";
      PutNumber(out, f.Pins[i].At.X);
      out += ", ";
      PutNumber(out, f.Pins[i].At.Y);
      out += i + 1 < f.Pins.size() ? "]" : "]\n" + in2 + "]";
    }
    out += k + 1 < figures.size() ? "\n" + in1 + "},\n" : "\n" + in1 + "}\n";
  }
  out += base;
  out += "]";
}

// ---- Reading a pose from the JSON ----

constexpr const char* kNotAPose = "This is not a stickpose pose";

// A number's text for a message: short ones as written.
std::string Shown(std::string_view text) {
  // A text of 30 digits is shown as its first 20 and three dots. The cut form has 23 characters,
  // so it never exceeds the longest text shown whole.
  if (text.size() <= 24) return std::string(text);
  return std::string(text.substr(0, 20)) + "...";
}

// Reads the list `name` of figure `where` into out: numbers within +-bound, each called `item` in
// a message, which says `beyond` for one outside the bound.
bool ReadDoubles(const TJsonValue& list, const std::string& where, const char* name,
                 const char* item, double bound, const char* beyond, std::vector<double>& out,
                 std::string& error) {
  if (list.Kind != TJsonKind::Array) {
    error = where + ", " + name + ": not a list of numbers";
    return false;
  }
  // Sized to what the text gives, not to what the figure needs. CheckFigure compares the counts
  // later, once the type is known to exist.
  out.resize(list.Items.size());
  for (std::size_t i = 0; i < list.Items.size(); ++i) {
    const char* wrong = ReadJsonNumber(list.Items[i], out[i]);
    // The bound is tested just for a number that was read, so an earlier complaint is not
    // overwritten. A value exactly at the bound passes.
    if (wrong == nullptr && !(std::fabs(out[i]) <= bound)) wrong = beyond;
    if (wrong != nullptr) {
      // Items are counted from 1 in messages, as figures, points, pins and frames are.
      error = where + ", " + item + " " + std::to_string(i + 1) + ": " + wrong;
      return false;
    }
  }
  return true;
}

// A coordinate of a point or a pin: why it cannot be one, or nullptr.
const char* ReadCoordinate(const TJsonValue& v, double& out) {
  const char* wrong = ReadJsonNumber(v, out);
  if (wrong == nullptr && !(std::fabs(out) <= kMaxPoseCoordinate)) wrong = "beyond 10000000 pixels";
  return wrong;
}

bool ReadPoints(const TJsonValue& list, const std::string& where, std::vector<TRealPoint>& out,
                std::string& error) {
  if (list.Kind != TJsonKind::Array) {
    error = where + ", Points: not a list of [x, y] pairs";
    return false;
  }
  out.resize(list.Items.size());
  for (std::size_t i = 0; i < list.Items.size(); ++i) {
    const std::string point = where + ", point " + std::to_string(i + 1);
    const TJsonValue& pair = list.Items[i];
    // The length is tested first, since the loop below indexes both items. A third number is
    // refused rather than ignored.
    if (pair.Kind != TJsonKind::Array || pair.Items.size() != 2) {
      error = point + ": not an [x, y] pair";
      return false;
    }
    // Pointers to both coordinates let one loop check them alike and write straight into the
    // point.
    double* const xy[2] = {&out[i].X, &out[i].Y};
    for (int k = 0; k < 2; ++k) {
      const char* wrong = ReadCoordinate(pair.Items[k], *xy[k]);
      if (wrong != nullptr) {
        error = point + ": " + wrong;
        return false;
      }
    }
  }
  return true;
}

// The pins as [segment, x, y] triples, the segment counted from 1 as messages count it.
bool ReadPins(const TJsonValue& list, const std::string& where, std::vector<TPin>& out,
              std::string& error) {
  if (list.Kind != TJsonKind::Array) {
    error = where + ", Pins: not a list of [segment, x, y] triples";
    return false;
  }
  out.resize(list.Items.size());
  for (std::size_t i = 0; i < list.Items.size(); ++i) {
    const std::string pin = where + ", pin " + std::to_string(i + 1);
    const TJsonValue& triple = list.Items[i];
    if (triple.Kind != TJsonKind::Array || triple.Items.size() != 3) {
      error = pin + ": not a [segment, x, y] triple";
      return false;
    }
    std::int64_t segment = 0;
    // The range keeps segment - 1 within a byte, from 0 to 254. Whether the figure has such a
    // segment, and whether it can be pinned, is for CheckFigure to say.
    if (!ReadJsonWhole(triple.Items[0], segment) || segment < 1 || segment > 255) {
      error = pin + ", segment: not a whole number from 1 to 255";
      return false;
    }
    out[i].Segment = static_cast<std::uint8_t>(segment - 1);
    double* const xy[2] = {&out[i].At.X, &out[i].At.Y};
    for (int k = 0; k < 2; ++k) {
      const char* wrong = ReadCoordinate(triple.Items[k + 1], *xy[k]);
      if (wrong != nullptr) {
        error = pin + ": " + wrong;
        return false;
      }
    }
  }
  return true;
}

// `frame`: what goes before the figure's name in a message ("Frame 3, "), empty outside frames.
bool ReadFigure(const TJsonValue& v, std::size_t index, int version, const std::string& frame,
                TFigurePose& out, std::string& error) {
  const std::string where = frame + "Figure " + std::to_string(index + 1);
  if (v.Kind != TJsonKind::Object) {
    error = where + ": not an object";
    return false;
  }
  // The order matters: members[0] to members[4] are used by position below. Names that are not
  // looked up here or further down are passed over without complaint.
  const char* const names[] = {"TypeIndex", "Scale", "Points", "Angles", "Bends"};
  const TJsonValue* members[5];
  for (int k = 0; k < 5; ++k) {
    members[k] = v.Member(names[k]);
    if (members[k] == nullptr) {
      error = where + ": no \"" + names[k] + "\"";
      return false;
    }
  }
  std::int64_t type = 0;
  // This range just makes the cast to a byte lossless. CheckFigure tests the type against the
  // table of figure types.
  if (!ReadJsonWhole(*members[0], type) || type < 0 || type > 255) {
    error = where + ", TypeIndex: not a whole number from 0 to 255";
    return false;
  }
  out.TypeIndex = static_cast<std::uint8_t>(type);
  const char* wrong = ReadJsonNumber(*members[1], out.Scale);
  if (wrong == nullptr && !(out.Scale >= kMinFigureScale && out.Scale <= kMaxFigureScale)) {
    wrong = "not within 0.25 to 8";
  }
  if (wrong != nullptr) {
    error = where + ", Scale: " + wrong;
    return false;
  }
  // The && stops at the first list that fails, so error describes the earliest fault in the order
  // points, angles, bends.
  if (!(ReadPoints(*members[2], where, out.Points, error) &&
        ReadDoubles(*members[3], where, "Angles", "angle", kMaxPoseAngle,
                    "beyond 1000000000 radians", out.Angles, error) &&
        ReadDoubles(*members[4], where, "Bends", "bend", kMaxPoseBend, "more than a full turn",
                    out.Bends, error))) {
    return false;
  }
  // Version 1 had no pins: a member of that name there is one this program does not know.
  const TJsonValue* pins = version >= 2 ? v.Member("Pins") : nullptr;
  // Pins are optional. When the member is absent, out.Pins is left as it was and there is no
  // error.
  if (pins != nullptr && !ReadPins(*pins, where, out.Pins, error)) return false;
  // Nor had version 2 identities.
  if (const TJsonValue* id = version >= 3 ? v.Member("Id") : nullptr) {
    std::int64_t whole = 0;
    // 0 is refused because CheckIds and SceneOf take an Id of 0 to mean that none was given.
    if (!ReadJsonWhole(*id, whole) || whole < 1 || whole > 0xFFFFFFFF) {
      error = where + ", Id: not a whole number from 1 to 4294967295";
      return false;
    }
    out.Id = static_cast<std::uint32_t>(whole);
  }
  return true;
}

// The figures of a scene from its list: at most kMaxFigures.
bool ReadFigures(const TJsonValue* list, int version, const std::string& frame,
                 std::vector<TFigurePose>& out, std::string& error) {
  if (list == nullptr || list->Kind != TJsonKind::Array) {
    // The text in frame also picks the wording: it is empty for a pose outside an animation, where
    // the message has to name the pose itself.
    error = frame.empty() ? "The pose has no list of figures"
                          : frame + "no list of figures";
    return false;
  }
  // Tested before the resize, so an overlong list is turned away before its figures are allocated
  // or read.
  if (list->Items.size() > kMaxFigures) {
    error = (frame.empty() ? "The pose holds " : frame + "holds ") +
            std::to_string(list->Items.size()) + " figures; a scene holds at most " +
            std::to_string(kMaxFigures);
    return false;
  }
  out.resize(list->Items.size());
  for (std::size_t k = 0; k < list->Items.size(); ++k) {
    // A failure leaves the figures read so far in out, and ParsePoseText clears them.
    if (!ReadFigure(list->Items[k], k, version, frame, out[k], error)) return false;
  }
  return true;
}

// Identities for every figure of every frame or for none, and none twice in a frame.
std::string CheckIds(const std::vector<std::vector<TFigurePose>>& frames) {
  const TFigurePose* withId = nullptr;
  const TFigurePose* without = nullptr;
  std::size_t withFrame = 0, withoutFrame = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (const TFigurePose& f : frames[i]) {
      // Remembers the first figure with an Id and the first without, across all frames. If both
      // exist, the text mixes the two kinds, and the message can name a place for each.
      if (f.Id != 0 && withId == nullptr) withId = &f, withFrame = i;
      if (f.Id == 0 && without == nullptr) without = &f, withoutFrame = i;
    }
  }
  if (withId != nullptr && without != nullptr) {
    // The figure's index in its frame, from its distance to the frame's first element. It must be
    // measured in the frame where it was found, hence withoutFrame.
    const std::size_t k = static_cast<std::size_t>(without - frames[withoutFrame].data());
    return "Frame " + std::to_string(withoutFrame + 1) + ", Figure " + std::to_string(k + 1) +
           ": no \"Id\", where frame " + std::to_string(withFrame + 1) + " gives them";
  }
  std::vector<std::pair<std::uint32_t, std::size_t>> ids;
  // Without any Id the loop does not run; otherwise all those zeros would count as duplicates.
  for (std::size_t i = 0; i < frames.size() && withId != nullptr; ++i) {
    ids.clear();
    for (std::size_t k = 0; k < frames[i].size(); ++k) ids.emplace_back(frames[i][k].Id, k);
    // Sorting pairs of Id and index puts equal Ids side by side, the lower index first. Ids 7, 3,
    // 7 become (3,1), (7,0), (7,2), reported as figures 1 and 3 with Id 7.
    std::sort(ids.begin(), ids.end());
    for (std::size_t j = 1; j < ids.size(); ++j) {
      if (ids[j].first == ids[j - 1].first) {
        return "Frame " + std::to_string(i + 1) + ": figures " +
               std::to_string(ids[j - 1].second + 1) + " and " + std::to_string(ids[j].second + 1) +
               " have one Id (" + std::to_string(ids[j].first) + ")";
      }
    }
  }
  return {};
}

// Starts from a fresh result, so a refusal carries its message and nothing that had been read
// before it.
TPoseRead Refused(std::string message) {
  TPoseRead read;
  read.Error = std::move(message);
  return read;
}

// ---- Checking against the figures ----

// A distance for a message, to three digits.
std::string Pixels(double v) {
  char buf[32];
  // Three significant digits, not decimals: 0.012345 gives 0.0123 and 1234.5 gives 1.23e+03.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 3);
  return std::string(buf, end);
}

// A figure that a version-1 pose held: always the window's own two.
struct TFixedFigure {
  std::uint8_t type;
  float scale;
};
// In the order the pose must list them: CheckPose pairs entry k with figure k.
constexpr TFixedFigure kVersion1Figures[] = {{ManikinType, 1.4f}, {ChainType, 1.0f}};

// `fixed`: the type and scale the figure must have, or nullptr for any.
std::string CheckFigure(const TFigurePose& pose, const TFixedFigure* fixed, std::size_t index,
                        const std::string& frame) {
  const std::string where = frame + "Figure " + std::to_string(index + 1);
  // Comes first because the rest of the check, and later the scene's own code, index FigureTypes
  // with this number.
  if (pose.TypeIndex >= FigureTypes.size()) {
    return where + ": there is no figure type " + std::to_string(pose.TypeIndex);
  }
  if (fixed != nullptr && pose.TypeIndex != fixed->type) {
    return where + " is of type " + std::to_string(fixed->type) + ", not " +
           std::to_string(pose.TypeIndex);
  }
  // An exact comparison. Both numbers are written in shortest form, so two scales that differ in
  // the last bit still read differently in the message.
  if (fixed != nullptr && pose.Scale != fixed->scale) {
    std::string scales = where + " has scale ";
    PutNumber(scales, fixed->scale);
    scales += "; the pose gives ";
    PutNumber(scales, pose.Scale);
    return scales;
  }
  const TFigureType& type = FigureTypes[pose.TypeIndex];
  const std::size_t n = type.SegmentCount;
  // Segment k ends at vertex k + 1 and vertex 0 is the root, so n segments need n + 1 points. The
  // counts must be right before the loops below index the lists.
  const struct {
    const char* what;
    std::size_t given, wanted;
  } counts[] = {{"points", pose.Points.size(), n + 1},
                {"angles", pose.Angles.size(), n},
                {"bends", pose.Bends.size(), n}};
  for (const auto& c : counts) {
    if (c.given != c.wanted) {
      return where + " has " + std::to_string(c.wanted) + " " + c.what + "; the pose gives " +
             std::to_string(c.given);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Before the end: an arc too slight for its angle puts its end anywhere, or at infinity.
    const double bend = pose.Bends[i];
    // The same limit that InbetweenFigure applies when it sets a slight bend to 0. It grows with
    // the angle: at 5 radians it is five times the ratio, and at 1 radian or less the ratio
    // itself.
    if (bend != 0 &&
        std::fabs(bend) < kMinPoseBendRatio * std::max(1.0, std::fabs(pose.Angles[i]))) {
      return where + ", bend " + std::to_string(i + 1) + ": too small; 0 is straight";
    }
    const TSegmentStruct& seg = type.Segments[i];
    const TRealPoint S = pose.Points[seg.StartVertex];
    const TRealPoint E = pose.Points[seg.EndVertex];
    const double L = static_cast<double>(seg.Length) * pose.Scale;
    // The end is worked out from the start point as given, not from the previous computed end, so
    // rounding does not add up along a chain of segments.
    const TRealPoint want = SegmentEnd(S, pose.Angles[i], pose.Bends[i], L);
    // The larger of the two axis offsets, not the straight distance: 3 across and 4 down count as
    // 4.
    const double off =
        static_cast<double>(std::max(std::fabs(Ext{E.X} - want.X), std::fabs(Ext{E.Y} - want.Y)));
    // The tolerance scales with the numbers involved, as their rounding does. A segment of length
    // 50 starting at x = 2000 and y = 100 is allowed 2000 times the tolerance, and one near the
    // origin never less than 1 times.
    const double size = std::max({1.0, std::fabs(S.X), std::fabs(S.Y), L});
    if (!(off <= kPoseEndTolerance * size)) {
      return where + ", point " + std::to_string(seg.EndVertex + 1) + ": not where segment " +
             std::to_string(i + 1) + " ends (" + Pixels(off) + " pixels away)";
    }
  }
  for (std::size_t k = 0; k < pose.Pins.size(); ++k) {
    const std::string pin = where + ", pin " + std::to_string(k + 1);
    const std::uint8_t s = pose.Pins[k].Segment;
    const std::string segment = "segment " + std::to_string(s + 1);
    // Must precede WhyItCannotReach, which looks the segment up in the type without a range test.
    if (s >= n) {
      return pin + ": there is no " + segment + "; the figure has " + std::to_string(n);
    }
    if (const char* why = WhyItCannotReach(type, s)) {
      return pin + ": " + segment + " cannot be pinned: " + why;
    }
    // Compares with the pins before this one, so the later of two pins on a segment is the one
    // named.
    for (std::size_t j = 0; j < k; ++j) {
      if (pose.Pins[j].Segment == s) return pin + ": " + segment + " is pinned twice";
    }
  }
  return {};
}

}  // namespace

std::string PoseText(const TScene& figures) {
  std::string out = "{\n  \"format\": \"";
  out += kPoseFormatName;
  out += "\",\n  \"version\": ";
  // The plain form with "figures" at the top level carries this version, not the
  // kPoseFormatVersion that the animation form writes.
  out += std::to_string(kSceneFormatVersion);
  out += ",\n";
  PutFigures(out, figures, "  ", false);
  // PutFigures stops right after its closing bracket, so the line break belongs here.
  out += "\n}\n";
  return out;
}

namespace {

template <class FrameOf>
std::string AnimationTextOf(std::size_t count, int rate, FrameOf&& frameOf) {
  // A single frame at the starting rate is written as a plain pose, without rate or identities;
  // SceneOf numbers the figures again on reading. One frame at another rate takes the long form,
  // which keeps the rate.
  if (count == 1 && rate == kFirstFrameRate) return PoseText(frameOf(0));
  std::string out = "{\n  \"format\": \"";
  out += kPoseFormatName;
  out += "\",\n  \"version\": ";
  out += std::to_string(kPoseFormatVersion);
  out += ",\n  \"FrameRate\": ";
  out += std::to_string(rate);
  out += ",\n  \"Frames\": [\n";
  for (std::size_t i = 0; i < count; ++i) {
    out += "    {\n";
    // Identities are written in this form so that a figure can be followed from frame to frame.
    PutFigures(out, frameOf(i), "      ", true);
    out += i + 1 < count ? "\n    },\n" : "\n    }\n";
  }
  out += "  ]\n}\n";
  return out;
}

}  // namespace

std::string AnimationText(const TAnimation& animation) {
  // The lambda's return type is spelled out because a deduced one would copy the whole scene for
  // each frame.
  return AnimationTextOf(animation.Count(), animation.FrameRate(),
                         [&](std::size_t i) -> const TScene& { return animation.Frame(i); });
}

std::string PoseRefusal(std::string_view text, const std::string& error, std::string_view notAPose,
                        std::string_view unsound) {
  // Searching backwards from 0 tests the start of error alone. The two openings are those
  // ParsePoseText and TooLongForAPose write, so a change of wording there must be made here too.
  const bool none = error.rfind(kNotAPose, 0) == 0 || error.rfind("The text is too long", 0) == 0;
  std::string lead(none ? notAPose : unsound);
  if (none) {
    // How it begins, on one line and short: what the user can tell it by.
    constexpr std::size_t kShown = 24;
    // A blank text has no such character. The npos is brought down to the size, which leaves start
    // empty instead of making substr throw.
    const std::size_t from = std::min(text.find_first_not_of(" \t\r\n"), text.size());
    std::string_view start = text.substr(from);
    start = start.substr(0, std::min(start.find_first_of("\r\n"), start.size()));
    std::size_t cut = std::min(start.size(), kShown);
    // Not inside a character of several bytes.
    while (cut < start.size() && cut > 0 && (static_cast<unsigned char>(start[cut]) & 0xC0) == 0x80) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character fills
      // offsets 23 and 24, the cut moves from 24 to 23 and drops it whole.
      --cut;
    }
    std::string shown(start.substr(0, cut));
    for (char& c : shown) {
      // Tabs and other control characters become spaces, so the quoted start cannot break up the
      // message.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    if (shown.empty()) {
      lead += " (it is blank)";
    } else {
      // The dots say that the first line goes on past the cut. Further lines of the text do not
      // bring them on.
      lead += " (it starts with \"" + shown + (cut < start.size() ? "...\")" : "\")");
    }
  }
  return lead + "\n" + error;
}

std::string AnimationText(const std::vector<TScene>& frames, int rate) {
  return AnimationTextOf(frames.size(), rate,
                         [&](std::size_t i) -> const TScene& { return frames[i]; });
}

std::string TooLongForAPose(std::size_t size, std::size_t limit, bool atLeast) {
  // PoseRefusal recognizes this message by its opening words.
  return "The text is too long for a pose (" + std::string(atLeast ? "at least " : "") +
         std::to_string(size) + " bytes; a pose has at most " + std::to_string(limit) + ")";
}

TPoseRead ParsePoseText(std::string_view text, std::size_t limit) {
  // The size is tested before anything looks at the text, so the limit also bounds the work of
  // parsing.
  if (text.size() > limit) return Refused(TooLongForAPose(text.size(), limit));
  // Caught here for a plainer message; the JSON reader would report that the text ends too soon.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return Refused(std::string(kNotAPose) + ": the text is empty");
  }
  // The tree points into text, so it is good just for this call. What goes into the result is
  // converted or copied out of it.
  TJsonValue doc;
  std::string broken;
  if (!ReadJson(text, kMaxPoseNesting, doc, broken)) {
    return Refused(std::string(kNotAPose) + ": not JSON (" + broken + ")");
  }
  if (doc.Kind != TJsonKind::Object) return Refused(kNotAPose);
  const TJsonValue* format = doc.Member("format");
  if (format == nullptr || format->Kind != TJsonKind::String ||
      format->String() != kPoseFormatName) {
    return Refused(kNotAPose);
  }
  const TJsonValue* version = doc.Member("version");
  if (version == nullptr) return Refused("The pose has no version");
  std::int64_t v = 0;
  // v counts only together with whole: for 2.5 the conversion leaves 2 in v, yet whole is false.
  const bool whole = ReadJsonWhole(*version, v);
  const std::string readable =
      " this one reads version " + std::to_string(kPoseFormatVersion) + " and older";
  // Tested ahead of the figures, so that a newer pose is reported as newer and not as broken by
  // whatever it does differently.
  if (whole && v > kPoseFormatVersion) {
    return Refused("Made by a newer version (" + std::to_string(v) + ");" + readable);
  }
  if (!whole || v < 1) {
    // The text is quoted for a number such as 0 or 2.5. A version of another kind gets the
    // sentence without it.
    return Refused("The pose's version " +
                   (version->Kind == TJsonKind::Number ? "(" + Shown(version->Text) + ") " : "") +
                   "is not one that exists;" + readable);
  }
  TPoseRead read;
  read.Version = static_cast<int>(v);
  // Before version 3 the figures stand at the top level and there is no rate. Frames stays empty
  // then, which ReadPose relies on.
  if (read.Version < 3) {
    if (!ReadFigures(doc.Member("figures"), read.Version, {}, read.Figures, read.Error)) {
      // Drops the figures read before the fault, while Version and Error stay set.
      read.Figures.clear();
    }
    return read;
  }
  const TJsonValue* rate = doc.Member("FrameRate");
  std::int64_t r = 0;
  if (rate == nullptr) return Refused("The animation has no \"FrameRate\"");
  if (!ReadJsonWhole(*rate, r) || r < kMinFrameRate || r > kMaxFrameRate) {
    return Refused("FrameRate: not a whole number from " + std::to_string(kMinFrameRate) + " to " +
                   std::to_string(kMaxFrameRate));
  }
  read.FrameRate = static_cast<int>(r);
  const TJsonValue* frames = doc.Member("Frames");
  if (frames == nullptr || frames->Kind != TJsonKind::Array) {
    return Refused("The animation has no list of frames");
  }
  if (frames->Items.empty()) return Refused("The animation has no frame");
  if (frames->Items.size() > kMaxFrames) {
    return Refused("The animation holds " + std::to_string(frames->Items.size()) +
                   " frames; an animation holds at most " + std::to_string(kMaxFrames));
  }
  // All frames are made at once, so that ReadFigures can fill each in place.
  read.Frames.resize(frames->Items.size());
  for (std::size_t i = 0; i < frames->Items.size(); ++i) {
    const std::string where = "Frame " + std::to_string(i + 1) + ", ";
    const TJsonValue& frame = frames->Items[i];
    if (frame.Kind != TJsonKind::Object) {
      read.Frames.clear();
      return Refused("Frame " + std::to_string(i + 1) + ": not an object");
    }
    // The frame's name goes along as a prefix, so a fault deep inside reads like "Frame 3, Figure
    // 2, point 5: ...".
    if (!ReadFigures(frame.Member("figures"), read.Version, where, read.Frames[i], read.Error)) {
      read.Frames.clear();
      return read;
    }
  }
  // Waits until all frames are read, because whether identities are given is settled over the
  // whole animation.
  if (std::string wrong = CheckIds(read.Frames); !wrong.empty()) return Refused(std::move(wrong));
  return read;
}

std::string CheckPose(const std::vector<TFigurePose>& pose, int version, const std::string& where) {
  constexpr std::size_t kVersion1Count = std::size(kVersion1Figures);
  // Must come before the loop, which indexes kVersion1Figures with the figure's number.
  if (version == 1 && pose.size() != kVersion1Count) {
    return "The pose holds " + std::to_string(pose.size()) + " figures; a version-1 pose holds " +
           std::to_string(kVersion1Count);
  }
  for (std::size_t k = 0; k < pose.size(); ++k) {
    std::string wrong =
        CheckFigure(pose[k], version == 1 ? &kVersion1Figures[k] : nullptr, k, where);
    if (!wrong.empty()) return wrong;
  }
  return {};
}

TPoseRead ReadPose(std::string_view text, std::size_t limit) {
  TPoseRead read = ParsePoseText(text, limit);
  // For an animation Figures is empty and this finds nothing; for an older pose the loop below has
  // no frames. So both calls can stand without asking for the version.
  if (read.Error.empty()) read.Error = CheckPose(read.Figures, read.Version);
  for (std::size_t i = 0; i < read.Frames.size() && read.Error.empty(); ++i) {
    read.Error = CheckPose(read.Frames[i], read.Version, "Frame " + std::to_string(i + 1) + ", ");
  }
  // The result is all or nothing: with an error set, neither figures nor frames are handed on,
  // even those that passed.
  if (!read.Error.empty()) {
    read.Figures.clear();
    read.Frames.clear();
  }
  return read;
}

// Takes the poses apart: their lists are moved into the scene, so the caller must not use them
// afterwards.
TScene SceneOf(std::vector<TFigurePose>&& poses) {
  TScene scene(poses.size());
  for (std::size_t k = 0; k < poses.size(); ++k) {
    TSceneFigure& f = scene[k];
    f.TypeIndex = poses[k].TypeIndex;
    f.Scale = poses[k].Scale;
    // The text form has no colour, so a figure that is read back is black.
    f.Color = clBlack;
    f.Points = std::move(poses[k].Points);
    f.Angles = std::move(poses[k].Angles);
    f.Bends = std::move(poses[k].Bends);
    f.Pins = std::move(poses[k].Pins);
    // Figures without an Id are numbered by position from 1. CheckIds lets a text give all Ids or
    // none, so for poses that passed it these numbers cannot clash with given ones.
    f.Id = poses[k].Id != 0 ? poses[k].Id : static_cast<std::uint32_t>(k + 1);
    // The text may list pins in any order, but InbetweenFigure goes through them as stored and
    // counts on segment order. Pins on segments 5 and 2 are kept as 2, 5.
    std::sort(f.Pins.begin(), f.Pins.end(),
              [](const TPin& a, const TPin& b) { return a.Segment < b.Segment; });
  }
  return scene;
}

std::vector<TScene> FramesOf(TPoseRead&& read) {
  std::vector<TScene> frames;
  // An older pose becomes an animation of one frame, so callers handle all versions alike.
  if (read.Version < 3) {
    frames.push_back(SceneOf(std::move(read.Figures)));
    return frames;
  }
  frames.reserve(read.Frames.size());
  for (std::vector<TFigurePose>& poses : read.Frames) frames.push_back(SceneOf(std::move(poses)));
  return frames;
}
