// Copy and paste of the built program through the real X clipboard, read and written with xclip as
// another program would: Ctrl+C offers the PNG of the surface and the pose as JSON; a pose written
// with xclip and pasted with Ctrl+V moves the handles on screen; a bad text leaves them and shows
// the warning box, a window of its own, which is then closed. Owners that answer badly or offer
// far too much are played by clipboard_owner.cpp.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ClipboardOwner.h"
#include "ProgramUnderX.h"

namespace {

using namespace e2e;

// A pose text may hold this many bytes; the program's own bound, restated for a test that sees
// only the X server.
constexpr std::size_t kPoseTextCap = std::size_t{1} << 20;
// How long a paste may keep the window from taking input at most, and the margin a busy machine
// may add before the box it ends with is mapped.
constexpr auto kPasteWait = 5s;
constexpr auto kMapMargin = 5s;

class Clipboard : public ProgramUnderX {
 protected:
  void TearDown() override {
    owner_.reset();
    ProgramUnderX::TearDown();
  }

  // What xclip reads from the clipboard under that target; empty when it offers none, or when
  // its owner does not answer within a few seconds.
  std::string ClipboardData(const std::string& target) {
    const std::string command = "DISPLAY=" + display_ +
                                " timeout 5 xclip -selection clipboard -t '" + target +
                                "' -o 2>/dev/null";
    std::string bytes;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) bytes.append(buf, n);
      pclose(pipe);
    }
    return bytes;
  }

  // Makes xclip own the clipboard with that text, as a text editor's copy would.
  void SetClipboardText(const std::string& text) {
    const std::string command =
        "DISPLAY=" + display_ + " xclip -selection clipboard -i 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    std::fwrite(text.data(), 1, text.size(), pipe);
    ASSERT_EQ(pclose(pipe), 0) << "xclip failed";
    ASSERT_TRUE(WaitUntil([&] { return ClipboardData("UTF8_STRING") == text; }));
  }

  // Ctrl with a letter key, with the pointer over the surface so the window has the keyboard.
  void CtrlKey(KeySym key) {
    MoveTo(300, 20);
    Key(XK_Control_L, true);
    Key(key, true);
    Key(key, false);
    Key(XK_Control_L, false);
  }

  // The program's mapped top-level windows other than its main window: the warning box.
  std::vector<Window> OtherWindows() {
    std::vector<Window> others = ProgramWindows();
    others.erase(std::remove(others.begin(), others.end(), win_), others.end());
    return others;
  }

  // Starts clipboard_owner with these arguments and waits until it holds the clipboard.
  void TakeClipboard(const std::vector<std::string>& args) {
    owner_.reset();
    owner_.emplace(display_, args, Log("owner"));
    ASSERT_TRUE(owner_->Ready()) << "clipboard_owner did not take the clipboard; see "
                                 << Log("owner");
  }

  // Presses Ctrl+V and waits for the warning box it ends with; the box, or 0 when none appeared
  // within `limit`. `took` is how long the box took to appear.
  Window PasteUntilBox(Clock::duration limit, Clock::duration& took) {
    const auto start = Clock::now();
    CtrlKey(XK_v);
    std::vector<Window> boxes;
    WaitUntil([&] { return !(boxes = OtherWindows()).empty(); }, limit);
    took = Clock::now() - start;
    return boxes.empty() ? 0 : boxes.front();
  }

  // Closes the box and waits until it is gone.
  void CloseBox(Window box) {
    Close(box);
    EXPECT_TRUE(WaitUntil([&] { return OtherWindows().empty(); })) << "the box did not close";
  }

  // The most memory the program has held resident so far, in kB.
  long PeakResidentKb() const {
    std::ifstream status("/proc/" + std::to_string(program_->Pid()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
  }

  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  std::optional<ClipboardOwner> owner_;

  // The pose the program copied, once the clipboard offers it.
  std::string CopiedPose() {
    std::string pose;
    WaitUntil([&] { return !(pose = ClipboardData("application/x-stickpose-pose")).empty(); });
    return pose;
  }
};

TEST_F(Clipboard, CtrlCOffersTheSurfaceAsPngAndThePoseAsJson) {
  CtrlKey(XK_c);
  const std::string pose = CopiedPose();
  ASSERT_FALSE(pose.empty()) << "no pose on the clipboard";
  EXPECT_EQ(ClipboardData("UTF8_STRING"), pose);

  const std::string png = ClipboardData("image/png");
  const QImage image =
      QImage::fromData(QByteArray(png.data(), static_cast<qsizetype>(png.size())), "PNG");
  ASSERT_FALSE(image.isNull()) << "no PNG on the clipboard (" << png.size() << " bytes)";
  EXPECT_EQ(image.width(), 340);
  EXPECT_EQ(image.height(), 340);
  for (const Expected& e : kStartUp) {
    EXPECT_EQ(Hex(image.pixel(e.X, e.Y) & 0xFFFFFF), Hex(e.Color))
        << e.What << " at (" << e.X << ", " << e.Y << ")";
  }
  // The picture on the clipboard is what the screen shows.
  const Picture screen = Grab();
  int differing = 0;
  for (int y = 0; y < 340; ++y) {
    for (int x = 0; x < 340; ++x) differing += (image.pixel(x, y) & 0xFFFFFF) != screen.At(x, y);
  }
  EXPECT_EQ(differing, 0);

  QJsonParseError error{};
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(pose.data(), static_cast<qsizetype>(pose.size())), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonObject root = doc.object();
  EXPECT_EQ(root["format"].toString(), "stickpose pose");
  EXPECT_EQ(root["version"].toInt(), 2);
  const QJsonArray figures = root["figures"].toArray();
  ASSERT_EQ(figures.size(), 2);
  const QJsonArray chainRoot = figures[1].toObject()["Points"].toArray()[0].toArray();
  EXPECT_EQ(chainRoot[0].toDouble(), 10);
  EXPECT_EQ(chainRoot[1].toDouble(), 310);
  EXPECT_EQ(figures[0].toObject()["Points"].toArray().size(), 12);
}

TEST_F(Clipboard, APoseWrittenWithXclipIsPastedAndABadTextIsRefusedInABox) {
  CtrlKey(XK_c);
  const std::string startUp = CopiedPose();
  ASSERT_FALSE(startUp.empty());
  Drag(10, 310, 30, 290);
  const Expected moved[] = {
      {"chain root, moved", 30, 290, kOrange},
      {"where the chain root was", 10, 310, kWhite},
  };
  ExpectPixels(moved);

  SetClipboardText(startUp);
  CtrlKey(XK_v);
  const Expected back[] = {
      {"chain root, pasted back", 10, 310, kOrange},
      {"chain joint 1, pasted back", 63, 310, kRed},
      {"where the moved root was", 30, 290, kWhite},
  };
  ExpectPixels(back);
  EXPECT_TRUE(OtherWindows().empty()) << "a box after a sound paste";

  Drag(10, 310, 30, 290);
  ExpectPixels(moved);
  SetClipboardText("{\"format\": \"stickpose pose\", \"version\": 1, \"figures\": [1, 2]}");
  CtrlKey(XK_v);
  std::vector<Window> boxes;
  ASSERT_TRUE(WaitUntil([&] { return !(boxes = OtherWindows()).empty(); }))
      << "no warning box appeared";
  EXPECT_EQ(boxes.size(), 1u);
  ExpectPixels(moved);
  for (Window w : boxes) Close(w);
  EXPECT_TRUE(WaitUntil([&] { return OtherWindows().empty(); })) << "the box did not close";
  ExpectPixels(moved);

  // The window goes on working: a drag after the box still moves the figure.
  Drag(30, 290, 50, 270);
  const Expected after[] = {{"chain root, dragged after the box", 50, 270, kOrange}};
  ExpectPixels(after);
}

TEST_F(Clipboard, AnOwnerThatDoesNotAnswerHoldsAPasteFiveSecondsAtMost) {
  struct Case {
    const char* name;
    const char* mode;
    const char* asked;
  };
  const Case cases[] = {
      {"answers nothing", "silent", "TARGETS\n"},
      {"offers text and never sends it", "targets-only", "TARGETS\nUTF8_STRING\n"},
      {"stops in an incremental transfer", "incr-stall", "TARGETS\nUTF8_STRING\n"},
      {"dies in an incremental transfer", "incr-die", "TARGETS\nUTF8_STRING\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeClipboard({c.mode});
    Clock::duration took{};
    const Window box = PasteUntilBox(kPasteWait + kMapMargin, took);
    RecordProperty(std::string(c.mode) + "_seconds", std::to_string(Seconds(took)));
    std::printf("%s: the box after %.2f s\n", c.name, Seconds(took));
    ASSERT_NE(box, 0u) << "no box within " << Seconds(kPasteWait + kMapMargin) << " s";
    EXPECT_EQ(owner_->Asked(), c.asked);
    CloseBox(box);
    ExpectPixels(kStartUp);
  }
  // The window goes on taking input.
  Drag(10, 310, 30, 290);
  const Expected moved[] = {{"chain root, dragged after the boxes", 30, 290, kOrange}};
  ExpectPixels(moved);
}

TEST_F(Clipboard, TheWindowRepaintsWhileAPasteWaits) {
  TakeClipboard({"silent"});
  CtrlKey(XK_v);
  // A window of the test's covers the program's and goes away again; the program must paint what
  // it uncovers, as the X server keeps no copy.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(dpy_, DefaultScreen(dpy_));
  const Window cover =
      XCreateWindow(dpy_, DefaultRootWindow(dpy_), x, y, 340, 340, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(dpy_, cover);
  XSync(dpy_, False);
  ASSERT_TRUE(WaitUntil([&] { return Grab().At(63, 310) == 0; })) << "the cover did not show";
  XDestroyWindow(dpy_, cover);
  XSync(dpy_, False);
  EXPECT_TRUE(WaitUntil([&] { return Grab().At(63, 310) == kRed; }, kPasteWait / 2))
      << "the uncovered window was not painted again";
  EXPECT_TRUE(OtherWindows().empty()) << "the paste ended before the repaint was looked for";
  std::vector<Window> boxes;
  ASSERT_TRUE(
      WaitUntil([&] { return !(boxes = OtherWindows()).empty(); }, kPasteWait + kMapMargin));
  CloseBox(boxes.front());
}

TEST_F(Clipboard, AHugeTextIsRefusedHavingReadLittleMoreThanAPoseMayHold) {
  TakeClipboard({"huge", std::to_string(100u << 20)});
  const long peakBefore = PeakResidentKb();
  Clock::duration took{};
  const Window box = PasteUntilBox(60s, took);
  RecordProperty("huge_seconds", std::to_string(Seconds(took)));
  RecordProperty("huge_peak_resident_kb", std::to_string(PeakResidentKb()));
  std::printf(
      "100 MiB: the box after %.2f s, peak resident %ld kB (%ld kB before), %zu bytes "
      "sent\n",
      Seconds(took), PeakResidentKb(), peakBefore, owner_->Sent());
  ASSERT_NE(box, 0u);
  // Parts of 256 KiB: the one that passes the bound is the last one asked for.
  EXPECT_LE(owner_->Sent(), kPoseTextCap + (256u << 10));
  CloseBox(box);
  ExpectPixels(kStartUp);
}

TEST_F(Clipboard, ItsOwnCopyAndAPoseSentInPartsArePasted) {
  CtrlKey(XK_c);
  const std::string startUp = CopiedPose();
  ASSERT_FALSE(startUp.empty());
  const Expected moved[] = {
      {"chain root, moved", 30, 290, kOrange},
      {"where the chain root was", 10, 310, kWhite},
  };
  const Expected back[] = {
      {"chain root, pasted back", 10, 310, kOrange},
      {"where the moved root was", 30, 290, kWhite},
  };
  Drag(10, 310, 30, 290);
  ExpectPixels(moved);
  CtrlKey(XK_v);
  ExpectPixels(back);

  Drag(10, 310, 30, 290);
  ExpectPixels(moved);
  const std::string file = Log("pose");
  std::ofstream(file, std::ios::binary) << startUp;
  TakeClipboard({"incr-text", file});
  CtrlKey(XK_v);
  ExpectPixels(back);
  EXPECT_EQ(owner_->Sent(), startUp.size());
  EXPECT_TRUE(OtherWindows().empty()) << "a box after a sound paste";
}

// A box or a dialog takes the pointer from the surface and gives it back without a word: the keys
// that act on the figure under the pointer work the moment it has gone, with no move of the mouse.
TEST_F(Clipboard, FigureKeysWorkAtOnceAfterABoxOrADialog) {
  const std::string bad = Log("bad-text");
  std::ofstream(bad, std::ios::binary) << "hello";
  struct Case {
    const char* name;
    KeySym open;   // with Ctrl
    KeySym close;  // in the box or the dialog
  };
  const Case cases[] = {
      {"the warning of a bad paste, Return", XK_v, XK_Return},
      {"the open dialog, Esc", XK_o, XK_Escape},
  };
  const Expected duplicated[] = {
      {"the chain's copy", 30, 330, kOrange},
      {"its first joint", 83, 330, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.open == XK_v) TakeClipboard({"text", bad});
    MoveTo(100, 311);  // on the chain
    Chord({XK_Control_L, c.open});
    std::vector<Window> boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = OtherWindows()).empty(); }))
        << "no box or dialog came";
    // The box takes the keyboard once it is mapped; a key before that would reach the window.
    WaitUntil(
        [&] {
          Window focus = 0;
          int revert = 0;
          XGetInputFocus(dpy_, &focus, &revert);
          return std::find(boxes.begin(), boxes.end(), focus) != boxes.end();
        },
        2s);
    Chord({c.close});
    ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); })) << "it did not close";
    Chord({XK_Control_L, XK_d});
    ExpectPixels(duplicated);
    Chord({XK_Control_L, XK_z});
    ExpectPixels(kStartUp);
  }

  // After a warning, every press of a figure key counts.
  TakeClipboard({"text", bad});
  MoveTo(280, 60);
  Chord({XK_Control_L, XK_v});
  std::vector<Window> boxes;
  ASSERT_TRUE(WaitUntil([&] { return !(boxes = OtherWindows()).empty(); }));
  CloseBox(boxes.front());
  constexpr int kPresses = 40;
  for (int i = 0; i < kPresses; ++i) Chord({XK_Control_L, XK_n});
  Chord({XK_Control_L, XK_c});
  owner_.reset();
  QJsonArray figures;
  WaitUntil([&] {
    figures = QJsonDocument::fromJson(QByteArray::fromStdString(CopiedPose()))
                  .object()["figures"]
                  .toArray();
    return figures.size() == 2 + kPresses;
  });
  EXPECT_EQ(figures.size(), 2 + kPresses);
}

}  // namespace
