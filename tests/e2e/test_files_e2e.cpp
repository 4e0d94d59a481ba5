// Scene files as a user meets them, the built program under Xvfb with real keys: `stickpose FILE`
// opens the scene and Ctrl+S writes it back after a drag; a folder the program may not write (a
// read-only bind mount in a mount namespace of the program's own: root, as the tests run here,
// may write anywhere else) shows a warning box and leaves the file alone; a FIFO named on the
// command line opens the window at once with a box saying why; closing with changes asks first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramUnderX.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QJsonDocument Json(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// The root of figure `f` in a pose text, or (-1, -1) when the text is no pose.
std::pair<double, double> Root(const std::string& text, int f) {
  const QJsonArray root =
      Json(text)["figures"].toArray()[f].toObject()["Points"].toArray()[0].toArray();
  if (root.size() != 2) return {-1, -1};
  return {root[0].toDouble(), root[1].toDouble()};
}

// The manikin moved 40 pixels to the right of where it starts, the chain where it starts.
const Expected kOpened[] = {
    {"manikin root, moved", 210, 170, kOrange},
    {"where the manikin root starts", 170, 170, kWhite},
    {"chain root", 10, 310, kOrange},
};
const Expected kChainMoved[] = {
    {"chain root, dragged", 30, 290, kOrange},
    {"where the chain root was", 10, 310, kWhite},
    {"manikin root, moved", 210, 170, kOrange},
};

class Files : public ProgramUnderX {
 protected:
  void SetUp() override {
    dir_ = std::string(STICKPOSE_E2E_OUTPUT_DIR) + "/files-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    scene_ = dir_ + "/scene.stickpose";
    Prepare();
    if (IsSkipped() || HasFatalFailure()) return;
    ProgramUnderX::SetUp();
  }

  // What the folder holds before the program starts.
  virtual void Prepare() { WriteMovedScene(); }
  std::vector<std::string> ProgramCommand() const override { return {STICKPOSE_EXE, scene_}; }

  // The start-up scene with the manikin 40 pixels to the right, written as another program would.
  void WriteMovedScene() {
    QJsonDocument doc = Json(Slurp(STICKPOSE_STARTUP_POSE));
    QJsonObject root = doc.object();
    QJsonArray figures = root["figures"].toArray();
    QJsonObject manikin = figures[0].toObject();
    QJsonArray points;
    for (const QJsonValue p : manikin["Points"].toArray()) {
      points.append(QJsonArray{p.toArray()[0].toDouble() + 40, p.toArray()[1].toDouble()});
    }
    manikin["Points"] = points;
    figures[0] = manikin;
    root["figures"] = figures;
    const QByteArray text = QJsonDocument(root).toJson();
    std::ofstream(scene_, std::ios::binary).write(text.constData(), text.size());
  }

  // The program's windows but its main one: the boxes it shows.
  std::vector<Window> Boxes() {
    std::vector<Window> boxes = ProgramWindows();
    std::erase(boxes, win_);
    return boxes;
  }
  // Waits for the one box and puts the pointer on it, so that it has the keyboard.
  Window Box() {
    std::vector<Window> boxes;
    WaitUntil([&] { return !(boxes = Boxes()).empty(); });
    if (boxes.size() != 1) return 0;
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, boxes[0], &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy_, boxes[0], DefaultRootWindow(dpy_), a.width / 2, a.height / 2, &x,
                          &y, &child);
    MoveToRoot(x, y);
    return boxes[0];
  }
  void Press(KeySym key) {
    Key(key, true);
    Key(key, false);
  }
  // Ctrl with a letter, the pointer over the surface so that the window has the keyboard.
  void CtrlKey(KeySym key) {
    MoveTo(300, 20);
    Key(XK_Control_L, true);
    Press(key);
    Key(XK_Control_L, false);
  }
  // Waits until the file holds something else than `before`, and returns it.
  std::string ChangedFrom(const std::string& before) {
    std::string now;
    WaitUntil([&] { return (now = Slurp(scene_)) != before; });
    return now;
  }

  std::string dir_;
  std::string scene_;
};

TEST_F(Files, AFileOnTheCommandLineOpensAndCtrlSWritesTheDraggedSceneBack) {
  ExpectPixels(kOpened);
  EXPECT_EQ(Title(), "Form1");
  const std::string opened = Slurp(scene_);
  Drag(10, 310, 30, 290);
  ExpectPixels(kChainMoved);
  CtrlKey(XK_s);
  const std::string saved = ChangedFrom(opened);
  EXPECT_EQ(Root(saved, 1), std::make_pair(30.0, 290.0)) << saved;
  EXPECT_EQ(Root(saved, 0), std::make_pair(210.0, 170.0)) << saved;
  EXPECT_EQ(Json(saved)["format"].toString(), "stickpose pose");
  EXPECT_TRUE(Boxes().empty()) << "a box after a sound save";
  EXPECT_EQ(Title(), "Form1") << "the title names no file";
  // Only the file itself is left in its folder: nothing aside, nothing else written.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Closing with changes asks; Esc in the box keeps the window, Return saves and closes it.
TEST_F(Files, ClosingWithChangesAsksAndSaveIsTheDefault) {
  ExpectPixels(kOpened);
  const std::string opened = Slurp(scene_);
  Drag(10, 310, 30, 290);
  ExpectPixels(kChainMoved);
  CloseWindow();
  ASSERT_NE(Box(), 0u) << "no question when closing with changes";
  Press(XK_Escape);
  EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "Esc did not close the box";
  EXPECT_TRUE(program_->Running()) << "Cancel closed the window";
  EXPECT_EQ(Slurp(scene_), opened);

  CloseWindow();
  ASSERT_NE(Box(), 0u);
  Press(XK_Return);
  expectRunning_ = false;
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); })) << "Save did not close the window";
  EXPECT_EQ(program_->ExitCode(), 0);
  EXPECT_EQ(Root(Slurp(scene_), 1), std::make_pair(30.0, 290.0));
}

// Another program writes the file while the scene is open: Ctrl+S asks before writing over it,
// and Esc (Cancel, the default) leaves the other program's content.
TEST_F(Files, CtrlSOverAFileAnotherProgramChangedAsksFirst) {
  ExpectPixels(kOpened);
  Drag(10, 310, 30, 290);
  ExpectPixels(kChainMoved);
  const std::string theirs = Slurp(scene_) + "\n";
  // Appended in place by another process: same inode, a new size and time.
  ASSERT_EQ(std::system(("printf '\\n' >> '" + scene_ + "'").c_str()), 0);
  ASSERT_EQ(Slurp(scene_), theirs);
  CtrlKey(XK_s);
  ASSERT_NE(Box(), 0u) << "no question before writing over another program's change";
  EXPECT_EQ(Slurp(scene_), theirs);
  Press(XK_Escape);
  EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "Esc did not close the box";
  EXPECT_EQ(Slurp(scene_), theirs) << "Cancel wrote over it";
  EXPECT_TRUE(program_->Running());
}

// A scene tied to no file asks too when it has changes: the built-in scene dragged.
class Untitled : public Files {
 protected:
  void Prepare() override {}
  std::vector<std::string> ProgramCommand() const override { return {STICKPOSE_EXE}; }
};

TEST_F(Untitled, ClosingWithChangesAsksAndUnchangedClosesAtOnce) {
  Drag(10, 310, 30, 290);
  const Expected dragged[] = {{"chain root, dragged", 30, 290, kOrange}};
  ExpectPixels(dragged);
  CloseWindow();
  ASSERT_NE(Box(), 0u) << "an untitled scene with changes closed without asking";
  Press(XK_Escape);
  EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "Esc did not close the box";
  EXPECT_TRUE(program_->Running()) << "Cancel closed the window";
  CtrlKey(XK_z);
  ExpectPixels(kStartUp);
  CloseWindow();
  expectRunning_ = false;
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); })) << "an unchanged scene asked";
  EXPECT_EQ(program_->ExitCode(), 0);
}

// The folder is bound read-only onto itself in a mount namespace of the program's own.
class ReadOnlyFolder : public Files {
 protected:
  void Prepare() override {
    if (std::system("unshare --mount true >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "no mount namespace for a read-only folder";
    }
    WriteMovedScene();
  }
  std::vector<std::string> ProgramCommand() const override {
    return {"/usr/bin/unshare",
            "--mount",
            "--propagation",
            "private",
            "/bin/sh",
            "-c",
            "mount --bind -o ro \"$1\" \"$1\" && exec \"$2\" \"$3\"",
            "sh",
            dir_,
            STICKPOSE_EXE,
            scene_};
  }
};

TEST_F(ReadOnlyFolder, ASaveThereShowsAWarningAndLeavesTheFile) {
  ExpectPixels(kOpened);
  const std::string opened = Slurp(scene_);
  Drag(10, 310, 30, 290);
  ExpectPixels(kChainMoved);
  CtrlKey(XK_s);
  const Window box = Box();
  ASSERT_NE(box, 0u) << "no warning box after a failed save";
  EXPECT_EQ(Slurp(scene_), opened);
  Close(box);
  EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "the box did not close";
  ExpectPixels(kChainMoved);
  EXPECT_TRUE(program_->Running());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A FIFO with no writer: opening it to read would wait for ever.
class FifoOnTheCommandLine : public Files {
 protected:
  void Prepare() override { ASSERT_EQ(mkfifo(scene_.c_str(), 0644), 0); }
};

TEST_F(FifoOnTheCommandLine, OpensTheWindowWithTheBuiltInSceneAndABoxSayingWhy) {
  const Window box = Box();
  ASSERT_NE(box, 0u) << "no warning box for the FIFO";
  Press(XK_Return);
  EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "the box did not close";
  ExpectPixels(kStartUp);
  // The window works, and with the drag undone closes at once.
  Drag(10, 310, 30, 290);
  const Expected dragged[] = {{"chain root, dragged", 30, 290, kOrange}};
  ExpectPixels(dragged);
  CtrlKey(XK_z);
  ExpectPixels(kStartUp);
  CloseWindow();
  expectRunning_ = false;
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); })) << "closing asked something";
  EXPECT_EQ(program_->ExitCode(), 0);
}

}  // namespace
