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
#include <functional>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClipboardOwner.h"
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

  // Ctrl+E: `name` typed in the save dialog, the list of types gone down from its end `fromLast`
  // times if given, Return; then Return on the dialog of choices unless the type takes none.
  // Returns once `written` is there and every dialog is gone.
  void ExportThroughTheDialogs(std::initializer_list<KeySym> name, std::optional<int> fromLast,
                               bool asksChoices, const std::string& written) {
    CtrlKey(XK_e);
    const Window dialog = Box();
    ASSERT_NE(dialog, 0u) << "no save dialog";
    // The name field has the keyboard, the suggested name in it.
    Chord({XK_Control_L, XK_a});
    for (const KeySym k : name) Press(k);
    if (fromLast) {
      // From the name to the list of types, and up from its end.
      Press(XK_Tab);
      Press(XK_End);
      for (int i = 0; i < *fromLast; ++i) Press(XK_Up);
    }
    Press(XK_Return);
    if (asksChoices) {
      ASSERT_TRUE(WaitUntil([&] {
        const std::vector<Window> boxes = Boxes();
        return boxes.size() == 1 && boxes[0] != dialog;
      })) << "no dialog of choices";
      Box();
      Press(XK_Return);
    }
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ + "/" + written) && Boxes().empty(); }))
        << "nothing written";
  }
  // `stickpose --export` of the scene's file to `to`, with no display; whether it worked.
  bool ExportWithTheCommandLine(const std::string& to) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + STICKPOSE_EXE +
                                " --export '" + to + "' '" + scene_ + "'";
    return std::system(command.c_str()) == 0;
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

// A name in Latin-1, as older systems and archives leave them: no UTF-8 at all.
class Latin1Name : public Files {
 protected:
  void Prepare() override {
    scene_ = dir_ + "/caf\xe9.stickpose";
    WriteMovedScene();
  }
};

TEST_F(Latin1Name, CtrlSWritesTheFileThatWasOpenedByteForByte) {
  ExpectPixels(kOpened);
  const std::string opened = Slurp(scene_);
  Drag(10, 310, 30, 290);
  ExpectPixels(kChainMoved);
  CtrlKey(XK_s);
  const std::string saved = ChangedFrom(opened);
  EXPECT_EQ(Root(saved, 1), std::make_pair(30.0, 290.0)) << saved;
  EXPECT_TRUE(Boxes().empty()) << "a box after a sound save";
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"caf\xe9.stickpose"});
}

#ifdef STICKPOSE_OPENBOX
class FilesUnderOpenbox : public Files {
 protected:
  const char* WindowManager() const override { return STICKPOSE_OPENBOX; }

  // The frame Openbox put round the main window: its child of the root.
  XWindowAttributes Frame() {
    Window w = win_, root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    while (XQueryTree(dpy_, w, &root, &parent, &children, &n) && parent != root) {
      if (children != nullptr) XFree(children);
      children = nullptr;
      w = parent;
    }
    if (children != nullptr) XFree(children);
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, w, &a);
    return a;
  }
  // Openbox's close button, at the right end of the title bar.
  void ClickTheCloseButton() {
    const XWindowAttributes frame = Frame();
    int clientY = 0, clientX = 0;
    Window child = 0;
    XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &clientX, &clientY, &child);
    MoveToRoot(frame.x + frame.width - 10, frame.y + (clientY - frame.y) / 2);
    Button(1, true);
    Button(1, false);
  }
  // Asks the window to close every way a desktop does: Openbox's close button, a task bar's
  // request through Openbox, and WM_DELETE_WINDOW sent straight to the window, twice each.
  void CloseEveryWay() {
    for (int i = 0; i < 2; ++i) {
      ClickTheCloseButton();
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = win_;
      e.xclient.message_type = XInternAtom(dpy_, "_NET_CLOSE_WINDOW", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = CurrentTime;
      e.xclient.data.l[1] = 2;
      XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &e);
      CloseWindow();
    }
  }
};

// A close that comes while the program asks something is ignored: the question stays, the
// program keeps running, and nothing is saved or lost.
TEST_F(FilesUnderOpenbox, ACloseWhileAQuestionIsUpIsIgnoredAndTheQuestionStays) {
  ExpectPixels(kOpened);
  const std::string opened = Slurp(scene_);
  Drag(10, 310, 30, 290);
  ExpectPixels(kChainMoved);
  struct Case {
    const char* name;
    std::function<void()> ask;
  };
  const Case cases[] = {
      {"the close question of Ctrl+Q", [&] { CtrlKey(XK_q); }},
      {"the close question of the close button", [&] { CloseWindow(); }},
      {"the save dialog of Ctrl+Shift+S",
       [&] {
         MoveTo(300, 20);
         Key(XK_Control_L, true);
         Key(XK_Shift_L, true);
         Press(XK_s);
         Key(XK_Shift_L, false);
         Key(XK_Control_L, false);
       }},
      {"the warning box of a paste from an empty clipboard", [&] { CtrlKey(XK_v); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.ask();
    std::vector<Window> boxes;
    ASSERT_TRUE(WaitUntil([&] { return (boxes = Boxes()).size() == 1; })) << "no question";
    CloseEveryWay();
    EXPECT_FALSE(WaitUntil([&] { return !program_->Running(); }, 1500ms)) << "the close ended it";
    ASSERT_TRUE(program_->Running());
    // The question stays. A click of the close button's place may land on a dialog larger than the
    // window and open a popup of its own over it (a list of folders, say), which Esc closes first.
    const std::vector<Window> now = Boxes();
    EXPECT_NE(std::find(now.begin(), now.end(), boxes.front()), now.end()) << "the question went";
    for (int i = 0; i < 3 && !Boxes().empty(); ++i) {
      // A popup has the keyboard while it is up; the question alone is pointed at first.
      const std::size_t up = Boxes().size();
      if (up == 1) Box();
      Press(XK_Escape);
      WaitUntil([&] { return Boxes().size() < up; }, 1000ms);
    }
    ASSERT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "Esc did not end the question";
    EXPECT_EQ(Slurp(scene_), opened);
  }
  ExpectPixels(kChainMoved);
  // Once nothing is asked, the close button asks as ever, and Save closes.
  ClickTheCloseButton();
  ASSERT_NE(Box(), 0u) << "the close button was not where the test clicked";
  Press(XK_Return);
  expectRunning_ = false;
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); })) << "Save did not close the window";
  EXPECT_EQ(Root(Slurp(scene_), 1), std::make_pair(30.0, 290.0));
}
#endif

// Ctrl+W while a paste waits for a program that never answers: the paste's warning comes first,
// and once it is answered the close is carried out (with changes, as the question it asks).
TEST_F(Files, ACloseDuringAPasteThatFailsIsCarriedOutAfterItsWarning) {
  struct Case {
    const char* name;
    bool changed;
  };
  for (const Case c : {Case{"with changes", true}, Case{"nothing changed", false}}) {
    SCOPED_TRACE(c.name);
    ExpectPixels(kOpened);
    if (c.changed) {
      Drag(10, 310, 30, 290);
      ExpectPixels(kChainMoved);
    }
    ClipboardOwner owner(display_, {"silent"}, Log("owner"));
    ASSERT_TRUE(owner.Ready());
    CtrlKey(XK_v);
    ASSERT_TRUE(WaitUntil([&] { return owner.Asked() == "TARGETS\n"; })) << "no paste began";
    Key(XK_Control_L, true);
    Press(XK_w);
    Key(XK_Control_L, false);
    const Window warning = Box();
    ASSERT_NE(warning, 0u) << "no warning after the paste";
    EXPECT_TRUE(program_->Running()) << "closed inside the paste";
    Press(XK_Return);
    if (c.changed) {
      ASSERT_TRUE(WaitUntil([&] {
        const std::vector<Window> boxes = Boxes();
        return boxes.size() == 1 && boxes[0] != warning;
      })) << "no question after the warning";
      Box();
      Press(XK_Escape);
      EXPECT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << "Esc did not close the box";
      EXPECT_TRUE(program_->Running()) << "Cancel closed the window";
      Chord({XK_Control_L, XK_z});
      ExpectPixels(kOpened);
    } else {
      expectRunning_ = false;
      EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); }))
          << "the close was lost after the warning";
      EXPECT_EQ(program_->ExitCode(), 0);
    }
  }
}

// The folder is bound read-only onto itself in a mount namespace of the program's own.
// Ctrl+E through the real save dialog and the dialog of choices, a name typed for each type the
// name says: each written, and the same bytes as the command line writes from the scene's file.
TEST_F(Files, CtrlEWritesTheTypeTheNameSaysTheSameBytesAsTheCommandLine) {
  ExpectPixels(kOpened);
  struct Case {
    std::string name;
    std::initializer_list<KeySym> typed;
  };
  const Case cases[] = {
      {"a.png", {XK_a, XK_period, XK_p, XK_n, XK_g}},
      {"b.svg", {XK_b, XK_period, XK_s, XK_v, XK_g}},
      {"c.gif", {XK_c, XK_period, XK_g, XK_i, XK_f}},
      {"d.apng", {XK_d, XK_period, XK_a, XK_p, XK_n, XK_g}},
      {"e.webp", {XK_e, XK_period, XK_w, XK_e, XK_b, XK_p}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size and the background, as they are; an SVG takes neither and asks nothing.
    ExportThroughTheDialogs(c.typed, std::nullopt, c.name != "b.svg", c.name);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ExportWithTheCommandLine(dir_ + "/cli-" + c.name));
    EXPECT_EQ(Slurp(dir_ + "/" + c.name), Slurp(dir_ + "/cli-" + c.name))
        << "the window's bytes and the command line's";
  }
  EXPECT_TRUE(program_->Running());
}

// The types a PNG's name does not tell apart, chosen in the save dialog's list of types: a folder
// of pictures and a sprite sheet with its JSON, each the same pictures as the command line's.
TEST_F(Files, CtrlEWritesASequenceAndASheetChosenInTheDialog) {
  ExpectPixels(kOpened);
  ExportThroughTheDialogs({XK_f, XK_r}, 1, true, "fr/fr-0001.png");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ExportWithTheCommandLine(dir_ + "/cli-fr"));
  EXPECT_EQ(Slurp(dir_ + "/fr/fr-0001.png"), Slurp(dir_ + "/cli-fr/cli-fr-0001.png"));
  ExportThroughTheDialogs({XK_s, XK_h, XK_period, XK_p, XK_n, XK_g}, 0, true, "sh.png");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ExportWithTheCommandLine(dir_ + "/cli-sh.json"));
  EXPECT_EQ(Slurp(dir_ + "/sh.png"), Slurp(dir_ + "/cli-sh.png"));
  EXPECT_FALSE(Slurp(dir_ + "/sh.json").empty()) << "the sheet's JSON beside it";
}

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
