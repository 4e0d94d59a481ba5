// The sanitized program ended as a user or another client ends it, under Xvfb: with
// AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer built in, the program must exit
// with code 0 and print no report. Built in the asan configuration only.
#include "ProgramUnderX.h"

namespace {

using namespace e2e;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class End { CloseButton, DestroyedByAnotherClient, Terminated };

const char* NameOf(End end) {
  switch (end) {
    case End::CloseButton:
      return "CloseButton";
    case End::DestroyedByAnotherClient:
      return "DestroyedByAnotherClient";
    case End::Terminated:
      break;
  }
  return "Terminated";
}
void PrintTo(End end, std::ostream* os) { *os << NameOf(end); }

class SanitizedEnd : public ProgramUnderX, public ::testing::WithParamInterface<End> {};

TEST_P(SanitizedEnd, ExitsWithCodeZeroAndNoReport) {
  expectRunning_ = false;
  // Some use first, so the drag, the readout and the repaint have run.
  Drag(63, 310, 40, 280);
  ASSERT_EQ(TitleAfterWaiting("-45 , 0"), "-45 , 0");
  if (GetParam() == End::CloseButton) {
    // Undone, the drag leaves nothing unsaved, and the close asks nothing.
    MoveTo(300, 20);
    Chord({XK_Control_L, XK_z});
    ASSERT_EQ(TitleAfterWaiting("Form1"), "Form1");
    CloseWindow();
  } else if (GetParam() == End::DestroyedByAnotherClient) {
    XDestroyWindow(dpy_, win_);
    XSync(dpy_, False);
  } else {
    // The recovery copy is written on the way out.
    kill(program_->Pid(), SIGTERM);
  }
  // Leak checking at exit takes a moment.
  ASSERT_TRUE(WaitUntil([&] { return !program_->Running(); }, kStartTimeout));
  EXPECT_EQ(program_->ExitCode(), 0);
  const std::string log = ReadFile(Log("stickpose"));
  EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
  EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Program, SanitizedEnd,
                         ::testing::Values(End::CloseButton, End::DestroyedByAnotherClient,
                                           End::Terminated),
                         [](const ::testing::TestParamInfo<End>& info) {
                           return std::string(NameOf(info.param));
                         });

}  // namespace
