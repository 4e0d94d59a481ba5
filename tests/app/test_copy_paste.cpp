// Copy and paste on the window started headless, with the clipboard in memory: what a copy puts
// there, that a paste gives the pose back bit for bit, and that every unsound text is refused with
// its message and leaves the pose, the surface and the clipboard as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ForgetsFigureTypes.h"
#include "ChordCheck.h"
#include "FigureUnit.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "PoseText.h"
#include "SceneBits.h"
#include "Unit1.h"

namespace {

using Snapshot = SceneBits;
Snapshot Take(const TScene& figures) { return BitsOf(figures); }

// The scene those poses make, for Take.
TScene AsFigures(const std::vector<TFigurePose>& poses) {
  return SceneOf(std::vector<TFigurePose>(poses));
}

class CopyPaste : public ForgetsFigureTypes<> {
 protected:

  TForm1& Form() { return program.Form(); }
  void CtrlKey(int key) { program.Window().KeyPress(key, ssCtrl); }
  void Copy() { CtrlKey('C'); }
  void Paste() { CtrlKey('V'); }

  // Bends the manikin's right forearm and the chain's third link with Caps Lock held, then turns
  // the chain's first link, which carries the bent one along.
  void Bend() {
    program.Window().KeyPress(VK_CAPITAL);
    Drag(Form().Figures[0], 6, 40, 25);
    Drag(Form().Figures[1], 2, -20, -30);
    program.Window().KeyRelease(VK_CAPITAL);
    Drag(Form().Figures[1], 0, 5, -20);
  }
  // Drags the joint at the end of segment i by (dx, dy).
  void Drag(const TFigure& f, int i, int dx, int dy) {
    const TRealPoint p = f.Points[FigureTypes[f.TypeIndex].Segments[i].EndVertex];
    const int x = static_cast<int>(std::lrint(p.X)), y = static_cast<int>(std::lrint(p.Y));
    program.Image().Press(x, y);
    program.Image().Move(x + dx, y + dy);
    program.Image().Release(x + dx, y + dy);
  }

  THeadlessProgram program;
};

TEST_F(CopyPaste, CopyOffersThePicturePoseAndSvgAsOneEntry) {
  Copy();
  TNullClipboard& clip = program.Clipboard();
  EXPECT_EQ(clip.Assignments(), 1);
  EXPECT_EQ(clip.Picture(), Form().Image1);
  const std::string pose = clip.Data(kPoseMimeType);
  EXPECT_EQ(clip.Data("text/plain"), pose);
  EXPECT_EQ(pose, PoseText(Form().Figures));
  EXPECT_NE(clip.Data("image/svg+xml").find("<svg"), std::string::npos);
  // The start-up pose as a person reads it: named, versioned, one block per figure.
  EXPECT_EQ(pose.rfind("{\n  \"format\": \"stickpose pose\",\n  \"version\": 2,\n", 0), 0u) << pose;
  EXPECT_NE(pose.find("\"TypeIndex\": 0,\n      \"Scale\": 1.4,\n      \"Points\": [\n        "
                      "[170, 170],"),
            std::string::npos)
      << pose;
  // Copying changes nothing in the window.
  EXPECT_EQ(Form().Caption(), "Form1");
  EXPECT_EQ(program.Image().Paints(), 1);
}

TEST_F(CopyPaste, PasteGivesBackTheCopiedPoseBitForBitAndRedrawsOnce) {
  Bend();
  const Snapshot bent = Take(Form().Figures);
  Copy();
  Drag(Form().Figures[0], 0, 30, 10);  // the torso, carrying the bent arm
  Drag(Form().Figures[1], 3, 0, 40);
  ASSERT_NE(Take(Form().Figures), bent);
  const int paints = program.Image().Paints();
  Paste();
  EXPECT_EQ(Take(Form().Figures), bent);
  EXPECT_EQ(program.Image().Paints(), paints + 1);
  EXPECT_TRUE(program.Warnings().empty());
  // The text written from the pasted pose is the text that was copied.
  EXPECT_EQ(PoseText(Form().Figures), program.Clipboard().Data(kPoseMimeType));
}

// A paste is one step of the history: Ctrl+Z puts back the pose before it, Ctrl+Y the pasted one;
// pasting the pose the window already has is no step.
TEST_F(CopyPaste, APasteIsOneUndoStep) {
  const Snapshot start = Take(Form().Figures);
  Bend();
  const Snapshot bent = Take(Form().Figures);
  Copy();
  program.Window().KeyPress(VK_ESCAPE);  // nothing held: changes nothing
  for (int i = 0; i < 6; ++i) CtrlKey('Z');
  ASSERT_EQ(Take(Form().Figures), start);
  Paste();
  ASSERT_EQ(Take(Form().Figures), bent);
  EXPECT_EQ(Form().Editing->History().History().UndoCount(), 1u);
  EXPECT_EQ(Form().Editing->History().History().RedoCount(), 0u) << "the paste dropped the redo";
  Paste();
  EXPECT_EQ(Form().Editing->History().History().UndoCount(), 1u);
  CtrlKey('Z');
  EXPECT_EQ(Take(Form().Figures), start);
  CtrlKey('Y');
  EXPECT_EQ(Take(Form().Figures), bent);
}

// A paste leaves the title as it is, and so does its undo: the title from before the paste. The
// undo before that shows the title from before its own step again.
TEST_F(CopyPaste, APasteLeavesTheTitleAndItsUndoShowsTheTitleFromBeforeIt) {
  Bend();
  const std::string bentTitle = Form().Caption();
  Copy();
  Drag(Form().Figures[1], 3, 0, 40);
  const std::string draggedTitle = Form().Caption();
  ASSERT_NE(draggedTitle, bentTitle);
  const Snapshot dragged = Take(Form().Figures);
  Paste();
  EXPECT_EQ(Form().Caption(), draggedTitle) << "the paste";
  CtrlKey('Z');
  ASSERT_EQ(Take(Form().Figures), dragged);
  EXPECT_EQ(Form().Caption(), draggedTitle) << "the paste undone";
  CtrlKey('Z');
  EXPECT_EQ(Form().Caption(), bentTitle) << "the drag before it undone";
  CtrlKey('Y');
  CtrlKey('Y');
  EXPECT_EQ(Form().Caption(), draggedTitle) << "both redone";
  EXPECT_EQ(program.Window().Title(), draggedTitle);
}

TEST_F(CopyPaste, PastePrefersItsOwnTypeAndElseReadsPlainText) {
  const std::string start = PoseText(Form().Figures);
  const Snapshot startBits = Take(Form().Figures);
  Bend();
  const std::string bent = PoseText(Form().Figures);
  const Snapshot bentBits = Take(Form().Figures);

  program.Clipboard().Assign(nullptr, {{"text/plain", bent}, {std::string(kPoseMimeType), start}});
  Paste();
  EXPECT_EQ(Take(Form().Figures), startBits);
  program.Clipboard().SetData("text/plain", bent);
  Paste();
  EXPECT_EQ(Take(Form().Figures), bentBits);
  EXPECT_TRUE(program.Warnings().empty());
}

TEST_F(CopyPaste, TheStandardKeysAndNoOthers) {
  struct Case {
    int key;
    TShiftState shift;
    bool copies, pastes;
  };
  const Case cases[] = {
      {'C', ssCtrl, true, false},
      {VK_INSERT, ssCtrl, true, false},
      {'V', ssCtrl, false, true},
      {VK_INSERT, ssShift, false, true},
      {'C', 0, false, false},
      {'C', ssCtrl | ssShift, false, false},
      {'C', ssCtrl | ssAlt, false, false},
      {'V', ssCtrl | ssShift, false, false},
      {'X', ssCtrl, false, false},
      {VK_INSERT, 0, false, false},
  };
  const std::string start = PoseText(Form().Figures);
  Bend();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " shift " << int{c.shift});
    program.Clipboard().SetData(std::string(kPoseMimeType), start);
    const Snapshot before = Take(Form().Figures);
    program.Window().KeyPress(c.key, c.shift);
    EXPECT_EQ(program.Clipboard().Picture() != nullptr, c.copies);
    EXPECT_EQ(Take(Form().Figures) != before, c.pastes);
    if (c.pastes) Bend();  // back to a pose the next paste changes
  }
}

TEST_F(CopyPaste, NeitherKeyDoesAnythingWhileAHandleIsHeld) {
  const std::string start = PoseText(Form().Figures);
  Bend();
  program.Clipboard().SetData(std::string(kPoseMimeType), start);
  const Snapshot bent = Take(Form().Figures);
  program.Image().Press(10, 310);  // the chain's root
  const int paints = program.Image().Paints();
  Copy();
  Paste();
  program.Clipboard().SetData("text/plain", "not a pose");
  Paste();
  EXPECT_EQ(Take(Form().Figures), bent);
  EXPECT_EQ(program.Image().Paints(), paints);
  EXPECT_EQ(program.Clipboard().Picture(), nullptr) << "copied";
  EXPECT_TRUE(program.Warnings().empty());
  program.Image().Release(10, 310);
  Paste();
  EXPECT_EQ(program.Warnings().size(), 1u);
}

// Replaces the first occurrence of `from` in `text` with `to`.
std::string Edit(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST_F(CopyPaste, UnsoundTextsAreRefusedWithTheirMessageAndChangeNothing) {
  Bend();
  const std::string good = PoseText(Form().Figures);
  // The chain's third point, as written.
  std::size_t p3 = good.find("[", good.find("\"Points\"", good.find("\"TypeIndex\": 1")));
  for (int k = 0; k < 3; ++k) p3 = good.find("[", p3 + 1);
  const std::string point3 = good.substr(p3, good.find(']', p3) - p3 + 1);
  const std::string x3 = point3.substr(1, point3.find(',') - 1);
  // The same pose as the program wrote it before scenes: version 1 held the window's two figures.
  const std::string old = Edit(good, "\"version\": 2", "\"version\": 1");
  std::string crowd = "{\"format\": \"stickpose pose\", \"version\": 2, \"figures\": [{}";
  for (int k = 1; k < 101; ++k) crowd += ", {}";
  crowd += "]}";
  const std::string tooLong(2u << 20, ' ');
  const std::string nearlyTooLong = good + std::string(kMaxPoseTextBytes - good.size(), ' ');

  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"not JSON", "Hello, world",
       "This is not a stickpose pose: not JSON (line 1, column 1: expected a value)"},
      {"truncated", good.substr(0, good.size() / 2),
       "This is not a stickpose pose: not JSON (line " +
           std::to_string(std::count(good.begin(), good.begin() + good.size() / 2, '\n') + 1) +
           ", column "},
      {"empty text", "  \n", "This is not a stickpose pose: the text is empty"},
      {"another format", Edit(good, "stickpose pose", "sketch pose"),
       "This is not a stickpose pose"},
      {"no format", Edit(good, "\"format\"", "\"kind\""), "This is not a stickpose pose"},
      {"a list, not an object", "[1, 2]", "This is not a stickpose pose"},
      {"newer version", Edit(good, "\"version\": 2", "\"version\": 4"),
       "Made by a newer version (4); this one reads version 3 and older"},
      {"version 0", Edit(good, "\"version\": 2", "\"version\": 0"),
       "The pose's version (0) is not one that exists; this one reads version 3 and older"},
      {"no version", Edit(good, "\"version\": 2,", ""), "The pose has no version"},
      {"no figures", Edit(good, "\"figures\"", "\"people\""), "The pose has no list of figures"},
      {"missing field", Edit(good, "\"Bends\"", "\"Bent\""), "Figure 1: no \"Bends\""},
      {"a member twice", Edit(good, "\"Scale\": 1.4,", "\"Scale\": 1.4, \"Scale\": 1.4,"),
       "This is not a stickpose pose: not JSON (line 7, column 21: a member name given twice in "
       "one object)"},
      {"string for a number", Edit(good, point3, "[\"" + x3 + "\", 0]"),
       "Figure 2, point 3: not a number"},
      {"NaN", Edit(good, point3, "[NaN, 0]"), "Figure 2, point 3: not a finite number"},
      {"Infinity", Edit(good, "\"Angles\": [", "\"Angles\": [-Infinity, "),
       "Figure 1, angle 1: not a finite number"},
      {"1e308", Edit(good, point3, "[1e308, 0]"), "Figure 2, point 3: beyond 10000000 pixels"},
      {"1e999", Edit(good, point3, "[1e999, 0]"), "Figure 2, point 3: beyond the range of numbers"},
      {"a huge angle", Edit(good, "\"Angles\": [", "\"Angles\": [2e9, "),
       "Figure 1, angle 1: beyond 1000000000 radians"},
      {"a bend beyond a turn", Edit(good, "\"Bends\": [", "\"Bends\": [6.3, "),
       "Figure 1, bend 1: more than a full turn"},
      {"one point short", Edit(good, point3 + ",", ""), "Figure 2 has 7 points; the pose gives 6"},
      {"an angle too many", Edit(good, "\"Angles\": [", "\"Angles\": [0, "),
       "Figure 1 has 11 angles; the pose gives 12"},
      {"a type that does not exist", Edit(good, "\"TypeIndex\": 1", "\"TypeIndex\": 7"),
       "Figure 2: there is no figure type 7"},
      {"a chain given the manikin's type", Edit(good, "\"TypeIndex\": 1", "\"TypeIndex\": 0"),
       "Figure 2 has 12 points; the pose gives 7"},
      {"version 1, the other figure's type", Edit(old, "\"TypeIndex\": 1", "\"TypeIndex\": 0"),
       "Figure 2 is of type 1, not 0"},
      {"a type index beyond a byte", Edit(good, "\"TypeIndex\": 1", "\"TypeIndex\": 256"),
       "Figure 2, TypeIndex: not a whole number from 0 to 255"},
      {"another scale, the points left", Edit(good, "\"Scale\": 1.4", "\"Scale\": 2"),
       "Figure 1, point 2: not where segment 1 ends ("},
      {"version 1, another scale", Edit(old, "\"Scale\": 1.4", "\"Scale\": 2"),
       "Figure 1 has scale 1.4; the pose gives 2"},
      {"a scale below a quarter", Edit(good, "\"Scale\": 1.4", "\"Scale\": 0.2"),
       "Figure 1, Scale: not within 0.25 to 8"},
      {"a scale beyond 8", Edit(good, "\"Scale\": 1,", "\"Scale\": 8.5,"),
       "Figure 2, Scale: not within 0.25 to 8"},
      {"101 figures", crowd, "The pose holds 101 figures; a scene holds at most 100"},
      {"a moved point", Edit(good, point3, "[0, 0]"),
       "Figure 2, point 3: not where segment 2 ends ("},
      {"three figures", Edit(good, "\"figures\": [", "\"figures\": [{}, "),
       "Figure 1: no \"TypeIndex\""},
      {"version 1, no figure", "{\"format\": \"stickpose pose\", \"version\": 1, \"figures\": []}",
       "The pose holds 0 figures; a version-1 pose holds 2"},
      {"2 MiB of text", tooLong,
       "The text is too long for a pose (2097152 bytes; a pose has at most 1048576)"},
      {"deeply nested arrays", Nested(100000),
       "This is not a stickpose pose: not JSON (line 1, column 17: nested too deep)"},
      {"nested one level too deep inside a pose",
       Edit(good, "\"version\": 2,", "\"version\": 2, \"note\": " + Nested(kMaxPoseNesting) + ","),
       "This is not a stickpose pose: not JSON (line 3, column 40: nested too deep)"},
  };
  const Snapshot bent = Take(Form().Figures);
  const int paints = program.Image().Paints();
  std::size_t warnings = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.Clipboard().SetData("text/plain", c.text);
    Paste();
    ASSERT_EQ(program.Warnings().size(), ++warnings);
    // What the user met on the first line, the reader's details on the second and last.
    const std::string& shown = program.Warnings().back();
    const std::size_t newline = shown.find('\n');
    ASSERT_NE(newline, std::string::npos) << shown;
    const bool none = c.message.rfind("This is not", 0) == 0 || c.message.rfind("The text is too", 0) == 0;
    const std::string lead = none ? "The clipboard holds text that is not a pose ("
                                  : "The pose on the clipboard cannot be pasted";
    EXPECT_EQ(shown.substr(0, std::min(newline, lead.size())), lead) << shown;
    const std::string details = shown.substr(newline + 1);
    EXPECT_EQ(details.substr(0, c.message.size()), c.message) << shown;
    EXPECT_EQ(details.find('\n'), std::string::npos);
    EXPECT_EQ(Take(Form().Figures), bent);
    EXPECT_EQ(program.Image().Paints(), paints);
  }
  // Up to the limit, blanks and all, a sound pose is read; unknown members are passed over.
  for (const std::string& text :
       {nearlyTooLong, Edit(good, "\"version\": 2,", "\"version\": 2, \"note\": [[\"a\\u00e9\"]],"),
        old}) {
    program.Clipboard().SetData("text/plain", text);
    Paste();
    EXPECT_EQ(program.Warnings().size(), warnings);
  }
}

// A bend too slight for its angle is refused: beside the angle it would lose its bits, and its
// segment would shrink as it turned (1e-300 to a point) or have no end at all (1e-320). One just
// large enough, and the slightest a drag makes, paste and then turn, bend and reach with every
// chord as long as its arc makes it. Each pose is the start-up one with the chain's last link at
// that angle, placed straight, and then given the bend: no slighter bend moves its end by as much
// as the text's tolerance.
TEST_F(CopyPaste, ABendTooSmallForItsAngleIsRefusedAndOneLargeEnoughDragsLikeAnyOther) {
  // 159,155 whole turns and a quarter back: pointing up, the link stays on the surface.
  const double drifted = static_cast<double>(2 * Pi * 159155 - Pi / 2);
  const double least = kMinPoseBendRatio;
  struct Case {
    const char* name;
    double angle, bend;
    bool refused;
  };
  const Case cases[] = {
      {"1e-300", 0, 1e-300, true},
      {"-1e-300", 0, -1e-300, true},
      {"a subnormal, 1e-320", 0, 1e-320, true},
      {"just below the least", 0, least * 0.99, true},
      {"just below the least beside an angle of 1e6", drifted, least * drifted * 0.99, true},
      {"1e-9 beside an angle of 1e6", drifted, 1e-9, true},
      {"just above the least", 0, least * 1.01, false},
      {"just above the least beside an angle of 1e6", drifted, least * drifted * 1.01, false},
      {"the slightest a drag makes, beside a turned angle", -3.1, -kSmallestDragBend, false},
  };
  const TScene start = Form().Figures;
  std::size_t warnings = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScene posed = start;
    TFigure& chain = posed[1];
    chain.Angles[5] = c.angle;
    chain.PlaceAt(chain.Points[0]);
    chain.Bends[5] = c.bend;
    program.Clipboard().SetData("text/plain", PoseText(posed));
    Paste();
    if (c.refused) {
      ASSERT_EQ(program.Warnings().size(), ++warnings);
      EXPECT_EQ(program.Warnings().back(),
                "The pose on the clipboard cannot be pasted\nFigure 2, bend 6: too small; 0 is straight");
      continue;
    }
    ASSERT_EQ(program.Warnings().size(), warnings);
    ASSERT_EQ(Take(Form().Figures), Take(posed));
    // The last joint, turned, bent with Caps Lock and reached with Ctrl, each undone after.
    const TRealPoint joint = Form().Figures[1].Points[6];
    const int x = static_cast<int>(std::lrint(joint.X)), y = static_cast<int>(std::lrint(joint.Y));
    for (const int key : {0, VK_CAPITAL, VK_CONTROL}) {
      SCOPED_TRACE(key);
      if (key != 0) program.Window().KeyPress(key);
      program.Image().Press(x, y);
      program.Image().Move(x + 9, y + 30);
      program.Image().Move(x - 14, y + 3);
      for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_LE(chord::Error(Form().Figures[1], k), 1) << "segment " << k + 1;
      }
      program.Image().Release(x - 14, y + 3);
      if (key != 0) program.Window().KeyRelease(key);
      CtrlKey('Z');
      ASSERT_EQ(Take(Form().Figures), Take(posed));
    }
  }
}

// Texts broken at random, a few bytes at a time: each is either pasted whole, as the pose the
// text gives, or refused, leaving every bit and the surface as they were.
TEST_F(CopyPaste, ATextBrokenAnywhereIsPastedWholeOrRefusedWhole) {
  Bend();
  const std::string good = PoseText(Form().Figures);
  const std::string bytes = "{}[],:\"\\-+.eE0123456789 \nNaInfity";
  std::mt19937_64 random(0x5eed0011);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::size_t refused = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string text = good;
    for (std::size_t edits = 1 + below(3); edits-- > 0;) {
      const std::size_t at = below(text.size());
      switch (below(3)) {
        case 0:
          text[at] = bytes[below(bytes.size())];
          break;
        case 1:
          text.erase(at, 1 + below(8));
          break;
        default:
          text.insert(at, text.substr(below(text.size()), 1 + below(8)));
          break;
      }
    }
    const Snapshot before = Take(Form().Figures);
    const int paints = program.Image().Paints();
    const std::size_t warnings = program.Warnings().size();
    program.Clipboard().SetData("text/plain", text);
    Paste();
    if (program.Warnings().size() != warnings) {
      ++refused;
      ASSERT_EQ(Take(Form().Figures), before) << text;
      ASSERT_EQ(program.Image().Paints(), paints) << text;
    } else {
      // What was taken is what the text says, and sound.
      const TPoseRead read = ReadPose(text);
      ASSERT_EQ(read.Error, "") << text;
      ASSERT_EQ(Take(Form().Figures), Take(AsFigures(read.Figures))) << text;
      ASSERT_EQ(program.Image().Paints(), paints + 1) << text;
    }
  }
  // Most edits break the text, some (a digit in a bend of 0, a blank) leave it sound.
  std::printf("%zu of 2000 broken texts refused\n", refused);
  EXPECT_GT(refused, 1000u);
  EXPECT_LT(refused, 2000u);
}

TEST_F(CopyPaste, AClipboardWithoutTextIsRefusedWithItsOwnMessage) {
  const Snapshot start = Take(Form().Figures);
  program.Clipboard().Clear();
  Paste();
  program.Clipboard().SetForeignPicture();
  Paste();
  const std::vector<std::string> expected = {"The clipboard holds nothing to paste",
                                             "The clipboard holds a picture, not a pose"};
  EXPECT_EQ(program.Warnings(), expected);
  EXPECT_EQ(Take(Form().Figures), start);
  EXPECT_EQ(program.Image().Paints(), 1);
}

// Neither is taken in: a paste asks for no more than a pose may hold, and a silent owner is told
// from an empty clipboard.
TEST_F(CopyPaste, AHugeTextOrAnOwnerThatDoesNotAnswerIsRefusedUnread) {
  const Snapshot start = Take(Form().Figures);
  program.Clipboard().SetHugeData("text/plain", std::size_t{100} << 20);
  Paste();
  EXPECT_EQ(program.Clipboard().LastReadLimit(), kMaxPoseTextBytes);
  // Sent in parts, the text is known only to hold at least what was read of it.
  program.Clipboard().SetHugeData("text/plain", std::size_t{1310720}, true);
  Paste();
  program.Clipboard().SetSilentOwner();
  Paste();
  const std::vector<std::string> expected = {
      "The clipboard holds text that is not a pose (it is too long)\nThe text is too long for a pose "
      "(104857600 bytes; a pose has at most 1048576)",
      "The clipboard holds text that is not a pose (it is too long)\nThe text is too long for a pose "
      "(at least 1310720 bytes; a pose has at most 1048576)",
      "The program that holds the clipboard did not answer"};
  EXPECT_EQ(program.Warnings(), expected);
  EXPECT_EQ(Take(Form().Figures), start);
  EXPECT_EQ(program.Image().Paints(), 1);
}

// Numbers that a naive writer loses: a negative zero, the smallest subnormal, sums that are not
// their decimal, values at the bounds. The text reads back to the same bits.
TEST(PoseText, EveryNumberReadsBackToTheSameBits) {
  THeadlessProgram program;
  TScene figures = program.Form().Figures;
  const double odd[] = {-0.0,
                        std::numeric_limits<double>::denorm_min(),
                        0.1 + 0.2,
                        1 / 3.0,
                        -kMaxPoseCoordinate,
                        std::nextafter(kMaxPoseCoordinate, 0.0),
                        123456789.0 / 1024,
                        1e-300};
  std::size_t k = 0, turns = 0;
  auto next = [&] { return odd[k++ % std::size(odd)]; };
  for (TFigure& f : figures) {
    for (TRealPoint& p : f.Points) p = {next(), next()};
    for (double& a : f.Angles) a = ++turns % 3 == 0 ? -kMaxPoseAngle : next() / 10;
    for (double& b : f.Bends) b = ++turns % 2 == 0 ? kMaxPoseBend : -next() * 1e-7;
  }
  const TPoseRead read = ParsePoseText(PoseText(figures));
  ASSERT_EQ(read.Error, "");
  ASSERT_EQ(read.Figures.size(), 2u);
  EXPECT_EQ(Take(AsFigures(read.Figures)), Take(figures));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.Figures[i].Scale, figures[i].Scale);
    EXPECT_EQ(read.Figures[i].TypeIndex, figures[i].TypeIndex);
  }
}

// An end point is taken up to kPoseEndTolerance times the segment's size from where its segment
// ends, and refused beyond.
TEST(PoseText, AnEndPointIsTakenWithinTheToleranceAndRefusedBeyondIt) {
  THeadlessProgram program;
  const TScene& figures = program.Form().Figures;
  // The manikin's neck starts at its shoulders, (170, 80.4): the size is 170 pixels.
  const TRealPoint shoulders = figures[0].Points[1];
  ASSERT_NEAR(shoulders.X, 170, 1e-9);
  const double allowed = kPoseEndTolerance * 170;
  for (const double factor : {0.9, 1.1}) {
    SCOPED_TRACE(factor);
    TPoseRead read = ParsePoseText(PoseText(figures));
    ASSERT_EQ(read.Error, "");
    read.Figures[0].Points[2].Y += allowed * factor;
    const std::string error = CheckPose(read.Figures, read.Version);
    if (factor < 1) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error.rfind("Figure 1, point 3: not where segment 2 ends (0.00018", 0), 0u)
          << error;
    }
  }
}

// The first line of a refusal says how the text begins, short, on one line, never cutting a
// character in two; a pose that is a pose but unsound gets the other lead.
TEST(PoseRefusal, LeadsWithHowTheTextBeginsThenTheDetails) {
  struct Case {
    const char* name;
    std::string text;
    std::string lead;
  };
  const Case cases[] = {
      {"a word", "hello", "A (it starts with \"hello\")"},
      {"blanks first, a second line", "  \n\t Dear diary\nmore", "A (it starts with \"Dear diary\")"},
      {"long", std::string(30, 'x'), "A (it starts with \"" + std::string(24, 'x') + "...\")"},
      {"an accent across the cut", std::string(23, 'x') + "\xc3\xa9z",
       "A (it starts with \"" + std::string(23, 'x') + "...\")"},
      {"a control character", "a\x01" "b", "A (it starts with \"a b\")"},
      {"blank", " \n ", "A (it is blank)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = ReadPose(c.text).Error;
    EXPECT_EQ(PoseRefusal(c.text, error, "A", "B"), c.lead + "\n" + error);
  }
  const std::string unsound = "Figure 2, bend 6: too small; 0 is straight";
  EXPECT_EQ(PoseRefusal("{}", unsound, "A", "B"), "B\n" + unsound);
}

}  // namespace
