// The recovery copy as a user meets it, the built program under Xvfb with real input: a session of
// drags ended in each way a session ends without the window being closed (kill -9 at a random
// moment, SIGTERM, SIGHUP, the X server killed, another client destroying the window), then the
// program started again on the same state folder, which offers the scene back; restored, it is
// the scene of the session bit for bit, as its copy read by Ctrl+C shows. The copy follows a
// change within 2 s, so the scene restored is never older than the last one that stood for 2 s;
// it may be newer. A signal writes it at once: there it is the last scene.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

enum class Ending { kKill, kTerm, kHangUp, kServerKilled, kWindowDestroyed };

struct Case {
  const char* name;
  Ending ending;
  unsigned seed;
};

// A state of the scene and when it began to stand.
struct State {
  Clock::time_point since;
  std::string pose;
};

class Endings : public ProgramUnderX, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    state_ = xsession::FreshStateFolder();
    ASSERT_FALSE(state_.empty());
    ProgramUnderX::SetUp();
  }
  std::string StateFolder() const override { return state_; }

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
  // The scene as Ctrl+C copies it: its pose text.
  std::string Copied() {
    MoveTo(300, 20);
    Chord({XK_Control_L, XK_c});
    std::string pose;
    WaitUntil([&] {
      pose = ClipboardData("UTF8_STRING");
      return pose.find("\"stickpose pose\"") != std::string::npos;
    });
    return pose;
  }
  // The program's windows but its main one.
  std::vector<Window> Boxes() {
    std::vector<Window> boxes = ProgramWindows();
    std::erase(boxes, win_);
    return boxes;
  }
  // The recovery copies in the state folder, whole.
  std::vector<std::string> Copies() const {
    std::vector<std::string> copies;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(state_ + "/stickpose", error)) {
      if (entry.path().extension() != ".recovery") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      copies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return copies;
  }

  // Starts the program again on the same state folder, under a new X server when the old one is
  // gone, and waits for its window.
  void StartAgain(bool newServer) {
    program_.reset();
    if (newServer) {
      // The connection to the dead server is left as it is: Xlib ends the process on any use.
      dpy_ = nullptr;
      server_.reset();
      StartServer();
      ASSERT_FALSE(display_.empty());
      dpy_ = XOpenDisplay(display_.c_str());
      ASSERT_NE(dpy_, nullptr);
    }
    win_ = 0;
    program_.emplace(ProgramCommand(), ProgramEnvironment(display_, state_),
                     Log("stickpose-again"));
    WaitUntil([&] { return FindWindow() || !program_->Running(); }, kStartTimeout);
    ASSERT_NE(win_, 0u) << "the program did not start again; see " << Log("stickpose-again");
  }

  std::string state_;
};

TEST_P(Endings, TheNextStartRestoresTheSceneBitForBit) {
  const Case& c = GetParam();
  std::mt19937 random(c.seed);
  std::printf("seed %u\n", c.seed);
  std::vector<State> states{{Clock::now(), Copied()}};
  int rootX = 10, rootY = 310;
  // A kill comes after any drag of the session, the others at its end.
  const int drags = c.ending == Ending::kKill ? 1 + static_cast<int>(random() % 8) : 8;
  for (int i = 0; i < drags; ++i) {
    int toX = rootX, toY = rootY;
    while (toX == rootX && toY == rootY) {
      toX = std::clamp(rootX + static_cast<int>(random() % 41) - 20, 5, 330);
      toY = std::clamp(rootY + static_cast<int>(random() % 41) - 20, 200, 330);
    }
    Drag(rootX, rootY, toX, toY);
    rootX = toX;
    rootY = toY;
    const Clock::time_point released = Clock::now();
    states.push_back({released, Copied()});
    ASSERT_NE(states.back().pose, states[states.size() - 2].pose) << "drag " << i << " moved nothing";
    // Now and then a pause longer than the copy's delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 2500));
  }
  const bool signal = c.ending == Ending::kTerm || c.ending == Ending::kHangUp;
  if (!signal) std::this_thread::sleep_for(std::chrono::milliseconds(random() % 3000));
  const Clock::time_point ended = Clock::now();
  expectRunning_ = false;
  switch (c.ending) {
    case Ending::kKill:
      kill(program_->Pid(), SIGKILL);
      break;
    case Ending::kTerm:
      kill(program_->Pid(), SIGTERM);
      break;
    case Ending::kHangUp:
      kill(program_->Pid(), SIGHUP);
      break;
    case Ending::kServerKilled:
      kill(server_->Pid(), SIGKILL);
      break;
    case Ending::kWindowDestroyed:
      XDestroyWindow(dpy_, win_);
      XSync(dpy_, False);
      break;
  }
  ASSERT_TRUE(WaitUntil([&] { return !program_->Running(); })) << "the program did not end";
  if (signal || c.ending == Ending::kWindowDestroyed) {
    EXPECT_EQ(program_->ExitCode(), 0);
  }
  ASSERT_NO_FATAL_FAILURE(StartAgain(c.ending == Ending::kServerKilled));

  // The oldest state the copy may hold: the last that had stood 2 s when the session ended; after
  // a signal, the last one.
  std::size_t oldest = states.size() - 1;
  if (!signal) {
    while (oldest > 0 && ended - states[oldest].since < 2s) --oldest;
  }
  std::string restored = states[0].pose;
  std::vector<Window> boxes;
  const bool offered = WaitUntil([&] { return !(boxes = Boxes()).empty(); }, oldest == 0 ? 3s : kTimeout);
  if (offered) {
    ASSERT_EQ(boxes.size(), 1u);
    // Return takes Restore, the default.
    Focus(boxes[0]);
    Key(XK_Return, true);
    Key(XK_Return, false);
    ASSERT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "the question stayed";
    restored = Copied();
  } else {
    EXPECT_EQ(oldest, 0u) << "no scene offered back";
  }
  const auto found = std::find_if(states.begin() + static_cast<std::ptrdiff_t>(oldest),
                                  states.end(),
                                  [&](const State& s) { return s.pose == restored; });
  EXPECT_NE(found, states.end()) << "restored a scene older than 2 s, or none of the session's:\n"
                                 << restored;
  if (found != states.end()) {
    std::printf("restored state %td of %zu (oldest allowed %zu)\n", found - states.begin(),
                states.size() - 1, oldest);
  }
  // Restored, it is this window's copy now, and the old one is gone.
  EXPECT_TRUE(WaitUntil([&] { return Copies().size() == 1; }));
  expectRunning_ = true;
}

const Case kCases[] = {
    {"Kill1", Ending::kKill, 11},
    {"Kill2", Ending::kKill, 22},
    {"Kill3", Ending::kKill, 33},
    {"Term", Ending::kTerm, 44},
    {"HangUp", Ending::kHangUp, 55},
    {"ServerKilled", Ending::kServerKilled, 66},
    {"WindowDestroyed", Ending::kWindowDestroyed, 77},
};

INSTANTIATE_TEST_SUITE_P(Recovery, Endings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// How long after a change its copy is on disk, seen from outside; and a start with nothing to
// restore, or a close that saved or discarded, leaves no copy behind.
class Delay : public Endings {};

TEST_F(Delay, TheCopyIsOnDiskWithinTwoSecondsOfAChange) {
  std::vector<double> delays;
  int rootX = 10;
  for (int i = 0; i < 8; ++i) {
    Drag(rootX, 310, rootX + 15, 310);
    rootX += 15;
    const Clock::time_point released = Clock::now();
    const std::string pose = Copied();
    ASSERT_TRUE(WaitUntil([&] {
      const std::vector<std::string> copies = Copies();
      return copies.size() == 1 && copies[0].size() >= pose.size() &&
             copies[0].compare(copies[0].size() - pose.size(), pose.size(), pose) == 0;
    }, 5s)) << "the copy did not follow drag " << i;
    delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - released).count());
  }
  std::sort(delays.begin(), delays.end());
  std::printf("recovery delay: median %.0f ms, longest %.0f ms\n", delays[delays.size() / 2],
              delays.back());
  EXPECT_LE(delays.back(), 2000.0);
  // Undone back to the start-up scene, nothing is unsaved: the copy goes, and closing asks nothing.
  for (int i = 0; i < 8; ++i) {
    MoveTo(300, 20);
    Chord({XK_Control_L, XK_z});
  }
  ExpectPixels(kStartUp);
  EXPECT_TRUE(WaitUntil([&] { return Copies().empty(); })) << "a copy with nothing unsaved";
  expectRunning_ = false;
  CloseWindow();
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); }));
  EXPECT_TRUE(Copies().empty());
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(state_ + "/stickpose", error)) {
    ADD_FAILURE() << "left in the state folder: " << entry.path();
  }
}

}  // namespace
