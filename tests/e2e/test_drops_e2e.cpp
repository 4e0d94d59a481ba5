// Drops onto the built program from another program, played by xdnd_source.cpp: a drag is taken
// in by what it offers without asking the source for anything, a drop is always a copy (a source
// that proposes a move is told copy, so it keeps its text), a source that never answers or goes
// away ends the drop within the paste's wait and a box says so, the window paints meanwhile, and
// a huge text is refused having read little more than a pose may hold. A plain Qt text editor
// (text_editor_source.cpp), dragged from with the real mouse, keeps the text dragged from it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;

constexpr std::size_t kPoseTextCap = std::size_t{1} << 20;
// The longest a drop may wait for its source, the paste's wait, and what a busy machine may add.
constexpr auto kDropWait = 5s;
constexpr auto kMargin = 5s;

// xdnd_source as the tests run it, and what its log says.
class DragSource {
 public:
  DragSource(const std::string& display, const std::vector<std::string>& args,
             const std::string& logPath)
      : log_(FreshLog(logPath)),
        child_(HelperCommand(STICKPOSE_XDND_SOURCE, args), EnvironmentOnDisplay(display), log_) {}

  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Its lines that begin with `what`, without it.
  std::vector<std::string> Lines(const std::string& what) const {
    std::istringstream log(Log());
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
      if (line.rfind(what + " ", 0) == 0) lines.push_back(line.substr(what.size() + 1));
    }
    return lines;
  }
  // Waits until it has logged `count` lines that begin with `what` and returns them.
  std::vector<std::string> Await(const std::string& what, std::size_t count,
                                 Clock::duration limit) const {
    std::vector<std::string> lines;
    WaitUntil([&] { return (lines = Lines(what)).size() >= count; }, limit);
    return lines;
  }
  std::size_t Sent() const {
    const std::vector<std::string> sent = Lines("sent");
    return sent.empty() ? 0 : std::stoull(sent.back());
  }

  // "ACCEPTED ACTION MS" split: the action, and the milliseconds.
  static std::string Action(const std::string& line) {
    std::istringstream in(line);
    std::string accepted, action;
    in >> accepted >> action;
    return accepted + " " + action;
  }
  static long Ms(const std::string& line) {
    std::istringstream in(line);
    std::string accepted, action;
    long ms = -1;
    in >> accepted >> action >> ms;
    return ms;
  }

 private:
  std::string log_;
  Child child_;
};

class Drops : public ProgramUnderX {
 protected:
  void TearDown() override {
    source_.reset();
    ProgramUnderX::TearDown();
  }

  // Starts a drag onto the window's surface at (170, 100) from xdnd_source with these arguments.
  DragSource& Drag(const std::vector<std::string>& args) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 170, 100, &x, &y, &child);
    std::vector<std::string> argv = {std::to_string(win_), std::to_string(x), std::to_string(y)};
    argv.insert(argv.end(), args.begin(), args.end());
    source_.reset();
    source_.emplace(display_, argv, Log("source"));
    return *source_;
  }

  // The program's mapped top-level windows other than its main window: a box.
  std::vector<Window> Boxes() {
    std::vector<Window> boxes = ProgramWindows();
    std::erase(boxes, win_);
    return boxes;
  }
  Window AwaitBox(Clock::duration limit) {
    std::vector<Window> boxes;
    WaitUntil([&] { return !(boxes = Boxes()).empty(); }, limit);
    return boxes.empty() ? 0 : boxes.front();
  }
  void CloseBox(Window box) {
    Close(box);
    EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "the box did not close";
  }

  long PeakResidentKb() const { return ResidentKb("VmHWM:"); }

  std::optional<DragSource> source_;
};

// Three entries of a source that answers nothing: each is answered at once, as a copy, with
// nothing asked of the source (which offers a list of files as well as text).
TEST_F(Drops, ADragIsTakenInByWhatItOffersWithoutAskingTheSource) {
  DragSource& source = Drag({"silent", "--types", "text/uri-list,UTF8_STRING,text/plain,STRING",
                             "--entries", "3", "--no-drop"});
  const std::vector<std::string> status = source.Await("status", 3, 3 * (kDropWait + kMargin));
  ASSERT_EQ(status.size(), 3u) << source.Log();
  for (const std::string& s : status) {
    std::printf("entry answered after %ld ms\n", DragSource::Ms(s));
    RecordProperty("entry_ms", std::to_string(DragSource::Ms(s)));
    EXPECT_EQ(DragSource::Action(s), "1 XdndActionCopy");
    EXPECT_LT(DragSource::Ms(s), 2000) << "the entry waited for the source";
  }
  EXPECT_TRUE(source.Lines("asked").empty()) << "the source was asked for its data on entry";
}

// A drop from a source that never answers, or that goes away while it is waited for: one wait at
// most, a box that says why, and the window painted meanwhile.
TEST_F(Drops, ADropWhoseSourceDoesNotAnswerEndsInABox) {
  struct Case {
    const char* name;
    const char* mode;
    bool endsAtOnce;  // rather than after the wait
  };
  const Case cases[] = {
      {"answers nothing", "silent", false},
      {"goes away while it is waited for", "vanish", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = Clock::now();
    DragSource& source = Drag({c.mode});
    ASSERT_EQ(source.Await("asked", 1, kMargin).size(), 1u) << "the drop asked for nothing";
    if (!c.endsAtOnce) {
      // A window of the test's covers the program's and goes away again; the program paints
      // what it uncovers while the drop waits.
      int x = 0, y = 0;
      Window child = 0;
      XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
      XSetWindowAttributes attributes{};
      attributes.override_redirect = True;
      attributes.background_pixel = BlackPixel(dpy_, DefaultScreen(dpy_));
      const Window cover =
          XCreateWindow(dpy_, DefaultRootWindow(dpy_), x, y, 340, 340, 0, CopyFromParent,
                        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
      XMapRaised(dpy_, cover);
      XSync(dpy_, False);
      ASSERT_TRUE(WaitUntil([&] { return Grab().At(63, 310) == 0; })) << "the cover did not show";
      XDestroyWindow(dpy_, cover);
      XSync(dpy_, False);
      EXPECT_TRUE(WaitUntil([&] { return Grab().At(63, 310) == kRed; }, kDropWait / 2))
          << "the uncovered window was not painted again";
      EXPECT_TRUE(Boxes().empty()) << "the drop ended before the repaint was looked for";
    }
    const Window box = AwaitBox(kDropWait + kMargin);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%s: the box after %.2f s\n", c.name, took);
    RecordProperty(std::string(c.mode) + "_seconds", std::to_string(took));
    ASSERT_NE(box, 0u) << "no box said why nothing came";
    if (c.endsAtOnce) {
      EXPECT_LT(took, 3.0) << "the wait went on after the source had gone";
    }
    CloseBox(box);
    ExpectPixels(kStartUp);
  }
  // The window goes on taking input.
  ProgramUnderX::Drag(10, 310, 30, 290);
  const Expected moved[] = {{"chain root, dragged after the boxes", 30, 290, kOrange}};
  ExpectPixels(moved);
}

// Ctrl+W while a drop waits for a source that never answers: the box that says so comes first,
// and once it is answered the window closes.
TEST_F(Drops, ACloseDuringADropThatFailsIsCarriedOutAfterItsBox) {
  MoveTo(300, 20);
  DragSource& source = Drag({"silent"});
  ASSERT_EQ(source.Await("asked", 1, kMargin).size(), 1u) << "the drop asked for nothing";
  Chord({XK_Control_L, XK_w});
  const Window box = AwaitBox(kDropWait + kMargin);
  ASSERT_NE(box, 0u) << "no box said why nothing came";
  EXPECT_TRUE(program_->Running()) << "closed before the box";
  WaitUntil(
      [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &focus, &revert);
        return focus == box;
      },
      2s);
  Chord({XK_Return});
  expectRunning_ = false;
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); })) << "the close was lost";
  EXPECT_EQ(program_->ExitCode(), 0);
}

TEST_F(Drops, AHugeTextIsRefusedHavingReadLittleMoreThanAPoseMayHold) {
  const long peakBefore = PeakResidentKb();
  DragSource& source = Drag({"huge", std::to_string(200u << 20)});
  const Window box = AwaitBox(60s);
  std::printf("200 MiB drop: peak resident %ld kB (%ld kB before), %zu bytes sent\n",
              PeakResidentKb(), peakBefore, source.Sent());
  RecordProperty("huge_drop_peak_resident_kb", std::to_string(PeakResidentKb()));
  ASSERT_NE(box, 0u);
  // Parts of 256 KiB: the one that passes the bound is the last one asked for.
  EXPECT_LE(source.Sent(), kPoseTextCap + (256u << 10));
  EXPECT_LT(PeakResidentKb() - peakBefore, 32 * 1024) << "the drop took in far more than a pose";
  CloseBox(box);
  ExpectPixels(kStartUp);
}

// A source that proposes to move the text is told, at every position and at the drop, that it
// was copied: it keeps its text. The pose dropped is taken.
TEST_F(Drops, ADropIsACopyEvenWhenTheSourceProposesAMove) {
  ProgramUnderX::Drag(10, 310, 30, 290);
  const Expected moved[] = {{"chain root, moved", 30, 290, kOrange},
                            {"where it was", 10, 310, kWhite}};
  ExpectPixels(moved);
  DragSource& source = Drag({"text", STICKPOSE_STARTUP_POSE, "--move"});
  const std::vector<std::string> finished = source.Await("finished", 1, kDropWait + kMargin);
  ASSERT_EQ(finished.size(), 1u) << source.Log();
  EXPECT_EQ(DragSource::Action(finished[0]), "1 XdndActionCopy");
  const std::vector<std::string> status = source.Lines("status");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(DragSource::Action(status[0]), "1 XdndActionCopy");
  ExpectPixels(kStartUp);
  const Expected back[] = {{"where the moved root was", 30, 290, kWhite}};
  ExpectPixels(back);
  EXPECT_TRUE(Boxes().empty()) << "a box after a sound drop";
}

// Text dragged with the mouse from a plain Qt editor, which proposes a move: the window takes it
// (a box says it is not a pose), and the editor keeps it.
TEST_F(Drops, TextDraggedFromAQtEditorStaysInIt) {
  const std::string log = Log("editor");
  std::remove(log.c_str());
  Child editor({STICKPOSE_TEXT_EDITOR_SOURCE, "700", "20", "hello world"},
               ProgramEnvironment(display_), log);
  auto said = [&](const std::string& what) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find(what) != std::string::npos;
  };
  std::vector<Window> windows;
  ASSERT_TRUE(WaitUntil(
      [&] {
        return said("ready\n") && !(windows = xsession::WindowsOfPid(dpy_, editor.Pid())).empty();
      },
      kStartTimeout))
      << "the editor did not start; see " << log;
  int ex = 0, ey = 0, tx = 0, ty = 0;
  Window child = 0;
  XTranslateCoordinates(dpy_, windows.front(), DefaultRootWindow(dpy_), 0, 0, &ex, &ey, &child);
  XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 170, 100, &tx, &ty, &child);
  // On the selected text, then by small steps, as a hand drags, onto the surface.
  MoveToRoot(ex + 15, ey + 10);
  Button(1, true);
  constexpr int kSteps = 30;
  for (int i = 1; i <= kSteps; ++i) {
    MoveToRoot(ex + 15 + (tx - ex - 15) * i / kSteps, ey + 10 + (ty - ey - 10) * i / kSteps);
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(200ms);
  Button(1, false);
  const Window box = AwaitBox(kDropWait + kMargin);
  ASSERT_NE(box, 0u) << "the drop was not taken";
  // The editor acts on the drop's end at once; a moment more for a change to show.
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(said("text: ")) << "the editor deleted the text it gave";
  CloseBox(box);
}

}  // namespace
