// Saving, opening and exporting on the window started headless, with the file system and the
// dialogs in memory: what each key writes and asks, that every failed save keeps the old file,
// the scene and its tie, that every bad file changes nothing, when closing asks, and that a
// program used without these keys reads and writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <cstdint>
#include <string>
#include <vector>

#include "Commands.h"
#include "CopyPaste.h"
#include "FigureUnit.h"
#include "HeadlessInput.h"
#include "HeadlessProgram.h"
#include "Keyboard.h"
#include "PoseText.h"
#include "SceneFile.h"
#include "Unit1.h"

namespace {

const std::string kDocuments = "/home/user/Documents";
const std::string kScene = "/home/user/Scenes/dance.stickpose";

// The window started as `stickpose` with no file, or with one, and what the tests do to it.
class Program {
 public:
  Program() : program_() {}
  Program(const std::string& file, const std::function<void(TNullFiles&)>& prepare)
      : program_(file, prepare) {}
  ~Program() { FigureTypes.clear(); }

  THeadlessProgram& operator*() { return program_; }
  TForm1& Form() { return program_.Form(); }
  TNullFiles& Files() { return program_.Files(); }
  TSceneFile& Scene() { return Form().Editing->SceneFile(); }
  const std::vector<std::string>& Warnings() const { return program_.Warnings(); }

  void Key(int key, TShiftState shift = ssCtrl) { program_.Window().KeyPress(key, shift); }
  void Save() { Key('S'); }
  void SaveAs() { Key('S', ssCtrl | ssShift); }
  void Open() { Key('O'); }
  void Export() { Key('E'); }
  void Undo() { Key('Z'); }
  bool Close() { return program_.Window().RequestClose(); }
  // What the save dialog and the open dialog answer next.
  void SaveAnswer(std::string path, std::size_t filter = 0) {
    Files().SaveAnswers.push_back({std::move(path), filter});
  }
  void OpenAnswer(std::string path) { Files().OpenAnswers.push_back({std::move(path), 0}); }

  void MoveChain(int dx, int dy) { ::MoveChain(program_, dx, dy); }
  // The scene as a file holds it, which is bit for bit the pose.
  std::string Text() { return PoseText(Form().Figures); }
  // The text of the scene with the chain moved by (dx, dy), leaving the window as it was.
  std::string MovedText(int dx, int dy) {
    const std::string before = Text();
    MoveChain(dx, dy);
    std::string moved = Text();
    Undo();
    EXPECT_EQ(Text(), before);
    return moved;
  }

 private:
  THeadlessProgram program_;
};

TEST(SceneFileKeys, AreCtrlSOAndEAndCtrlShiftSWithNoOtherModifier) {
  struct Case {
    const char* name;
    int key;
    TShiftState shift;
    TCommand expected;
  };
  const Case cases[] = {
      {"Ctrl+S", 'S', ssCtrl, TCommand::kSave},
      {"Ctrl+Shift+S", 'S', ssCtrl | ssShift, TCommand::kSaveAs},
      {"Ctrl+O", 'O', ssCtrl, TCommand::kOpen},
      {"Ctrl+E", 'E', ssCtrl, TCommand::kExport},
      {"S alone", 'S', 0, TCommand::kNone},
      {"Shift+S", 'S', ssShift, TCommand::kNone},
      {"Ctrl+Alt+S", 'S', ssCtrl | ssAlt, TCommand::kNone},
      {"Ctrl+Shift+O", 'O', ssCtrl | ssShift, TCommand::kNone},
      {"Ctrl+Shift+E", 'E', ssCtrl | ssShift, TCommand::kNone},
      {"Ctrl+Z", 'Z', ssCtrl, TCommand::kUndo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CommandOf(c.key, c.shift), c.expected);
  }
}

TEST(SceneFileNames, AreThePartAfterTheLastSlash) {
  EXPECT_EQ(FileNameOf("/home/user/dance.stickpose"), "dance.stickpose");
  EXPECT_EQ(FileNameOf("dance.stickpose"), "dance.stickpose");
  EXPECT_EQ(FileNameOf("/a.b/c"), "c");
}

// Posing, copying and pasting, then closing: nothing read, nothing written, nothing asked, and the
// window closes at once as it always did.
TEST(SceneFile, WithoutItsKeysNothingIsReadOrWrittenAndClosingIsImmediate) {
  Program p;
  p.MoveChain(20, -20);
  p.Key('C');
  p.Key('V');
  p.Undo();
  EXPECT_TRUE(p.Close());
  EXPECT_EQ(p.Files().Reads, 0);
  EXPECT_EQ(p.Files().Writes, 0);
  EXPECT_TRUE(p.Files().Asked.empty());
  EXPECT_TRUE(p.Files().Entries.empty());
  EXPECT_TRUE(p.Scene().Path().empty());
}

TEST(SceneFile, CtrlSAsksTheFirstTimeAndThenWritesTheTiedFileWithoutAsking) {
  Program p;
  const std::string caption = p.Form().Caption();
  p.SaveAnswer(kScene);
  p.Save();
  ASSERT_EQ(p.Files().Asked.size(), 1u);
  const TNullFiles::TAsked& asked = p.Files().Asked[0];
  EXPECT_EQ(asked.Dialog, "save");
  EXPECT_EQ(asked.Question.Path, kDocuments + "/Untitled.stickpose");
  ASSERT_EQ(asked.Question.Filters.size(), 1u);
  EXPECT_EQ(asked.Question.Filters[0].Extension, "stickpose");
  ASSERT_NE(p.Files().Content(kScene), nullptr);
  EXPECT_EQ(*p.Files().Content(kScene), p.Text());
  EXPECT_EQ(p.Scene().Path(), kScene);
  EXPECT_FALSE(p.Scene().Changed());

  p.MoveChain(30, -40);
  EXPECT_TRUE(p.Scene().Changed());
  p.Save();
  EXPECT_EQ(p.Files().Asked.size(), 1u) << "a tied scene is saved without asking";
  EXPECT_EQ(*p.Files().Content(kScene), p.Text());
  EXPECT_FALSE(p.Scene().Changed());
  EXPECT_TRUE(p.Warnings().empty());
  EXPECT_EQ(p.Form().Caption(), caption) << "the title shows no file";
}

TEST(SceneFile, CtrlShiftSAlwaysAsksSuggestingTheTiedFileAndTiesTheSceneToTheNewOne) {
  Program p;
  p.SaveAnswer(kScene);
  p.Save();
  const std::string other = "/tmp/other.stickpose";
  p.SaveAnswer(other);
  p.MoveChain(5, 5);
  p.SaveAs();
  ASSERT_EQ(p.Files().Asked.size(), 2u);
  EXPECT_EQ(p.Files().Asked[1].Question.Path, kScene);
  EXPECT_EQ(*p.Files().Content(other), p.Text());
  EXPECT_NE(*p.Files().Content(kScene), p.Text()) << "the first file keeps its scene";
  EXPECT_EQ(p.Scene().Path(), other);

  // Cancelled, it writes nothing and the tie stays.
  const int writes = p.Files().Writes;
  p.SaveAs();
  EXPECT_EQ(p.Files().Writes, writes);
  EXPECT_EQ(p.Scene().Path(), other);
}

TEST(SceneFile, ACancelledFirstSaveLeavesTheSceneWithoutAFile) {
  Program p;
  p.MoveChain(5, 5);
  p.Save();
  EXPECT_EQ(p.Files().Writes, 0);
  EXPECT_TRUE(p.Scene().Path().empty());
  // Closing still asks, and Save there asks where: cancelled, the window stays.
  p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kSave);
  EXPECT_FALSE(p.Close()) << "a cancelled save closed the window";
  ASSERT_EQ(p.Files().Asked.size(), 3u);
  EXPECT_EQ(p.Files().Asked[1].Text, "Save this scene before closing?");
  EXPECT_EQ(p.Files().Asked[2].Dialog, "save");
  EXPECT_EQ(p.Files().Writes, 0);
}

// A scene tied to no file asks before closing as soon as it differs from the start-up scene, and
// Save there asks where; unchanged, or changed back, it closes at once.
TEST(SceneFile, AnUntitledSceneWithChangesAsksBeforeClosingAndUnchangedClosesAtOnce) {
  {
    Program p;
    EXPECT_TRUE(p.Close()) << "start-up then close asked";
    EXPECT_TRUE(p.Files().Asked.empty());
  }
  {
    Program p;
    p.MoveChain(5, 5);
    p.MoveChain(-5, -5);
    EXPECT_TRUE(p.Close()) << "a scene changed back asked";
    EXPECT_TRUE(p.Files().Asked.empty());
  }
  Program p;
  p.MoveChain(5, 5);
  EXPECT_TRUE(p.Scene().Changed());
  EXPECT_FALSE(p.Close()) << "cancelled by default";
  ASSERT_EQ(p.Files().Asked.size(), 1u);
  EXPECT_EQ(p.Files().Asked[0].Dialog, "question");
  EXPECT_EQ(p.Files().Asked[0].Text, "Save this scene before closing?");
  p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kSave);
  p.SaveAnswer(kScene);
  EXPECT_TRUE(p.Close());
  EXPECT_EQ(p.Files().Asked[2].Dialog, "save");
  ASSERT_NE(p.Files().Content(kScene), nullptr);
  EXPECT_EQ(*p.Files().Content(kScene), p.Text());
  // Opening another file asks the same way.
  Program q;
  q.MoveChain(5, 5);
  q.Files().Put(kScene, p.Text());
  q.OpenAnswer(kScene);
  q.Open();
  ASSERT_EQ(q.Files().Asked.size(), 2u);
  EXPECT_EQ(q.Files().Asked[1].Text, "Save this scene before opening dance.stickpose?");
  EXPECT_TRUE(q.Scene().Path().empty()) << "cancelled, the file was opened";
}

// Every way a save can fail: one line naming the file and the reason, and the old file, the scene
// and the file the scene is tied to all stay as they were.
TEST(SceneFile, AFailedSaveKeepsTheOldFileTheSceneAndItsTie) {
  struct Case {
    const char* name;
    void (*fail)(TNullFiles&, const std::string& path);
    const char* reason;
    bool alsoTheTiedFile;  // whether the tied file can come to fail so after it was saved
  };
  const Case cases[] = {
      {"no permission",
       [](TNullFiles& f, const std::string& path) { f.WriteFailures[path] = "Permission denied"; },
       "Permission denied", true},
      {"a read-only file system",
       [](TNullFiles& f, const std::string& path) {
         f.WriteFailures[path] = "Read-only file system";
       },
       "Read-only file system", true},
      {"the folder gone",
       [](TNullFiles& f, const std::string& path) {
         f.WriteFailures[path] = "No such file or directory";
       },
       "No such file or directory", true},
      {"a full disk", [](TNullFiles& f, const std::string&) { f.FreeBytes = 1000; },
       "No space left on device", true},
      {"a folder's name",
       [](TNullFiles& f, const std::string& path) {
         f.Entries[path] = {TFileKind::kFolder, {}, nullptr};
       },
       "it is a folder", false},
      {"a FIFO",
       [](TNullFiles& f, const std::string& path) {
         f.Entries[path] = {TFileKind::kFifo, {}, nullptr};
       },
       "it is a FIFO (a named pipe), not a file", false},
      {"a device",
       [](TNullFiles& f, const std::string& path) {
         f.Entries[path] = {TFileKind::kDevice, {}, nullptr};
       },
       "it is a device, not a file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    p.SaveAnswer(kScene);
    p.Save();
    const std::string saved = p.Text();
    p.MoveChain(30, -40);
    const std::string posed = p.Text();

    // Ctrl+S onto the tied file.
    if (c.alsoTheTiedFile) {
      c.fail(p.Files(), kScene);
      p.Save();
      ASSERT_EQ(p.Warnings().size(), 1u);
      EXPECT_EQ(p.Warnings()[0], "The scene was not saved to dance.stickpose; save it elsewhere "
                                 "with Ctrl+Shift+S\n" + kScene + ": " + c.reason);
      EXPECT_EQ(*p.Files().Content(kScene), saved);
      EXPECT_EQ(p.Text(), posed);
      EXPECT_EQ(p.Scene().Path(), kScene);
      EXPECT_TRUE(p.Scene().Changed());
    }

    // Ctrl+Shift+S onto another file: the tie stays with the first.
    const std::string other = "/media/stick/dance.stickpose";
    c.fail(p.Files(), other);
    p.SaveAnswer(other);
    p.SaveAs();
    ASSERT_EQ(p.Warnings().size(), c.alsoTheTiedFile ? 2u : 1u);
    EXPECT_EQ(p.Warnings().back(), "The scene was not saved to dance.stickpose; save it "
                                   "elsewhere with Ctrl+Shift+S\n" + other + ": " + c.reason);
    EXPECT_EQ(p.Files().Content(other), nullptr);
    EXPECT_EQ(*p.Files().Content(kScene), saved);
    EXPECT_EQ(p.Text(), posed);
    EXPECT_EQ(p.Scene().Path(), kScene);
  }
}

TEST(SceneFile, CtrlOReplacesTheSceneAsOneUndoStepAndTiesItToTheFile) {
  Program p;
  const std::string start = p.Text();
  const std::string moved = p.MovedText(40, -60);
  p.Files().Put(kScene, moved);
  p.OpenAnswer(kScene);
  p.Open();
  ASSERT_EQ(p.Files().Asked.size(), 1u);
  EXPECT_EQ(p.Files().Asked[0].Dialog, "open");
  EXPECT_EQ(p.Files().Asked[0].Question.Path, kDocuments);
  EXPECT_TRUE(p.Warnings().empty());
  EXPECT_EQ(p.Text(), moved);
  EXPECT_EQ(p.Scene().Path(), kScene);
  EXPECT_FALSE(p.Scene().Changed());

  // The tie goes and comes back with the open: the scene before it never came from the file.
  p.Undo();
  EXPECT_EQ(p.Text(), start);
  EXPECT_EQ(p.Scene().Path(), "");
  EXPECT_FALSE(p.Scene().Changed());
  p.Key('Y');
  EXPECT_EQ(p.Text(), moved);
  EXPECT_EQ(p.Scene().Path(), kScene);
  EXPECT_FALSE(p.Scene().Changed());

  // The next open starts in the tied file's folder; Ctrl+S writes the tied file.
  p.Open();
  EXPECT_EQ(p.Files().Asked.back().Question.Path, "/home/user/Scenes");
  p.MoveChain(-5, 0);
  p.Save();
  EXPECT_EQ(*p.Files().Content(kScene), p.Text());
  EXPECT_EQ(p.Files().Asked.size(), 2u);
}

// Undo walks back over opens and saves alike: Ctrl+S after undoing an open writes the file the
// scene came from, never the one opened after it.
TEST(SceneFile, UndoingAnOpenGivesBackTheFileBeforeIt) {
  Program p;
  const std::string a = "/home/user/a.stickpose", b = "/home/user/b.stickpose";
  p.Files().Put(b, p.MovedText(40, -60));
  p.SaveAnswer(a);
  p.Save();
  p.MoveChain(5, -5);
  p.Save();
  const std::string posed = p.Text();
  p.OpenAnswer(b);
  p.Open();
  ASSERT_EQ(p.Scene().Path(), b);
  const std::string opened = p.Text();

  p.Undo();
  EXPECT_EQ(p.Text(), posed);
  EXPECT_EQ(p.Scene().Path(), a);
  EXPECT_FALSE(p.Scene().Changed());
  p.MoveChain(1, 1);
  p.Save();
  EXPECT_EQ(*p.Files().Content(a), p.Text());
  EXPECT_EQ(*p.Files().Content(b), opened) << "the file opened later was written over";
  // A step after the undo drops the open from the history, so the tie stays put from here on.
  p.Key('Y');
  EXPECT_EQ(p.Scene().Path(), a);
}

// With changes since the last save, opening another file asks first, as closing does, and each
// answer does what it says; a file that cannot be opened asks nothing and changes nothing.
TEST(SceneFile, OpeningAnotherFileWithChangesAsksFirst) {
  const std::string a = "/home/user/a.stickpose", b = "/home/user/b.stickpose";
  struct Case {
    const char* name;
    TSaveChangesAnswer answer;
    bool opened, written;
  };
  const Case cases[] = {
      {"save", TSaveChangesAnswer::kSave, true, true},
      {"discard", TSaveChangesAnswer::kDiscard, true, false},
      {"cancel", TSaveChangesAnswer::kCancel, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    const std::string other = p.MovedText(40, -60);
    p.Files().Put(b, other);
    p.Files().Put("/home/user/bad.stickpose", "{");
    p.SaveAnswer(a);
    p.Save();
    const std::string saved = p.Text();
    p.MoveChain(5, -5);
    const std::string posed = p.Text();

    p.OpenAnswer("/home/user/bad.stickpose");
    p.Open();
    EXPECT_EQ(p.Files().Asked.back().Dialog, "open") << "a bad file asked about the changes";
    EXPECT_EQ(p.Warnings().size(), 1u);

    p.Files().SaveChangesAnswers.push_back(c.answer);
    p.OpenAnswer(b);
    p.Open();
    ASSERT_EQ(p.Files().Asked.back().Dialog, "question");
    EXPECT_EQ(p.Files().Asked.back().Text,
              "Save the changes to a.stickpose before opening b.stickpose?");
    EXPECT_EQ(p.Text(), c.opened ? other : posed);
    EXPECT_EQ(p.Scene().Path(), c.opened ? b : a);
    EXPECT_EQ(*p.Files().Content(a), c.written ? posed : saved);
  }
}

// A file is read as a paste would be, with the paste's message after the file's name; one that
// cannot be read at all says why. Neither changes the scene, the history or the tie.
TEST(SceneFile, ABadFileIsRefusedWithItsReasonAndChangesNothing) {
  const std::string path = "/home/user/bad.stickpose";
  struct Case {
    const char* name;
    TNullFiles::TEntry entry;
    const char* readFailure;  // scripted, when not null
    const char* message;      // after "PATH: " on the second line, or for a text the reader's
  };
  const std::string tooLong(kMaxAnimationFileBytes + 1, ' ');
  const Case cases[] = {
      {"missing", {TFileKind::kMissing, {}, nullptr}, nullptr, "No such file or directory"},
      {"a folder", {TFileKind::kFolder, {}, nullptr}, nullptr, "it is a folder"},
      {"a FIFO",
       {TFileKind::kFifo, {}, nullptr},
       nullptr,
       "it is a FIFO (a named pipe), not a file"},
      {"a device", {TFileKind::kDevice, {}, nullptr}, nullptr, "it is a device, not a file"},
      {"too large",
       {TFileKind::kRegular, tooLong, nullptr},
       nullptr,
       "it is 50331649 bytes long; at most 50331648 are read"},
      {"unreadable",
       {TFileKind::kRegular, "{}", nullptr},
       "Permission denied",
       "Permission denied"},
      {"not JSON", {TFileKind::kRegular, "Dear diary", nullptr}, nullptr, nullptr},
      {"empty", {TFileKind::kRegular, "", nullptr}, nullptr, nullptr},
      {"a newer version",
       {TFileKind::kRegular, R"({"format": "stickpose pose", "version": 7, "figures": []})",
        nullptr},
       nullptr,
       nullptr},
      {"version 1 without the window's two figures",
       {TFileKind::kRegular, R"({"format": "stickpose pose", "version": 1, "figures": []})",
        nullptr},
       nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    // Tied to a file first, so that a refusal is seen to keep the tie.
    p.SaveAnswer(kScene);
    p.Save();
    p.MoveChain(10, -10);
    const std::string before = p.Text();
    const std::size_t steps = p.Form().Editing->History().History().UndoCount();
    if (c.entry.Kind != TFileKind::kMissing) p.Files().Entries[path] = c.entry;
    if (c.readFailure != nullptr) p.Files().ReadFailures[path] = c.readFailure;
    p.OpenAnswer(path);
    p.Open();
    ASSERT_EQ(p.Warnings().size(), 1u);
    // What the user met, then the details after the file's path.
    const std::string expected =
        c.message != nullptr
            ? "bad.stickpose could not be opened\n" + path + ": " + c.message
            : (c.entry.Bytes.find("stickpose pose") == std::string::npos
                   ? "bad.stickpose is not a stickpose scene (it " +
                         std::string(c.entry.Bytes.empty() ? "is blank)"
                                                           : "starts with \"" + c.entry.Bytes + "\")")
                   : std::string("bad.stickpose holds a scene that cannot be opened")) +
                  "\n" + path + ": " + ReadPose(c.entry.Bytes).Error;
    EXPECT_EQ(p.Warnings()[0], expected);
    EXPECT_EQ(p.Text(), before);
    EXPECT_EQ(p.Form().Editing->History().History().UndoCount(), steps);
    EXPECT_EQ(p.Scene().Path(), kScene);
    EXPECT_TRUE(p.Scene().Changed());
  }
}

TEST(SceneFile, ClosingWithChangesAsksAndEachAnswerDoesWhatItSays) {
  Program p;
  p.SaveAnswer(kScene);
  p.Save();
  const std::string saved = p.Text();

  // Unchanged, or changed and undone back to the saved state: no question.
  EXPECT_TRUE(p.Form().CloseQuery());
  p.MoveChain(20, 0);
  p.Undo();
  EXPECT_FALSE(p.Scene().Changed());
  EXPECT_TRUE(p.Form().CloseQuery());
  EXPECT_EQ(p.Files().Asked.size(), 1u) << "closing an unchanged scene asked";

  p.MoveChain(20, 0);
  const std::string posed = p.Text();
  // Cancel, and closing the box, keep the window open with the scene.
  EXPECT_FALSE(p.Close());
  ASSERT_EQ(p.Files().Asked.size(), 2u);
  EXPECT_EQ(p.Files().Asked[1].Dialog, "question");
  EXPECT_EQ(p.Files().Asked[1].Text, "Save the changes to dance.stickpose before closing?");
  p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kCancel);
  EXPECT_FALSE(p.Close());
  EXPECT_EQ(p.Text(), posed);

  // Save that fails keeps it open, and says why.
  p.Files().WriteFailures[kScene] = "Read-only file system";
  p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kSave);
  EXPECT_FALSE(p.Close());
  ASSERT_EQ(p.Warnings().size(), 1u);
  EXPECT_EQ(p.Warnings()[0], "The scene was not saved to dance.stickpose; save it elsewhere with "
                             "Ctrl+Shift+S\n" + kScene + ": Read-only file system");
  EXPECT_EQ(*p.Files().Content(kScene), saved);

  // Save that works closes it with the scene written.
  p.Files().WriteFailures.clear();
  p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kSave);
  EXPECT_TRUE(p.Close());
  EXPECT_EQ(*p.Files().Content(kScene), posed);
}

// The program's own close keys take the close button's path, and so meet the same question.
TEST(SceneFile, CtrlQAndCtrlWAskAsTheCloseButtonDoes) {
  for (const int key : {'Q', 'W'}) {
    SCOPED_TRACE(static_cast<char>(key));
    Program p;
    p.SaveAnswer(kScene);
    p.Save();
    p.MoveChain(20, 0);
    p.Key(key);
    EXPECT_EQ(NullPeer(p.Form()).Closes(), 0);
    ASSERT_EQ(p.Files().Asked.size(), 2u);
    EXPECT_EQ(p.Files().Asked[1].Text, "Save the changes to dance.stickpose before closing?");
    p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kSave);
    p.Key(key);
    EXPECT_EQ(NullPeer(p.Form()).Closes(), 1);
    EXPECT_EQ(*p.Files().Content(kScene), p.Text());
  }
}

// A close that comes while the program waits for an answer (a window manager's close button, a
// task bar, a logout) is refused and asks nothing: the question stays, and once it is answered
// the window closes as ever.
TEST(SceneFile, ACloseWhileAQuestionIsUpIsRefusedAndTheQuestionStays) {
  struct Case {
    const char* name;
    bool tied;  // the scene belongs to a file and has changes, so closing asks
    std::function<void(Program&)> ask;
    std::size_t dialogs;  // the file dialogs and questions it shows
  };
  const Case cases[] = {
      {"the close question of Ctrl+Q", true, [](Program& p) { p.Key('Q'); }, 1},
      {"the close question of the close button", true, [](Program& p) { p.Close(); }, 1},
      {"the open dialog of Ctrl+O", true, [](Program& p) { p.Open(); }, 1},
      {"the save dialog of Ctrl+S", false, [](Program& p) { p.Save(); }, 1},
      {"the export dialog of Ctrl+E", false, [](Program& p) { p.Export(); }, 1},
      {"a warning box", false, [](Program& p) { p.Key('V'); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    if (c.tied) {
      p.SaveAnswer(kScene);
      p.Save();
      p.MoveChain(20, 0);
    }
    const std::size_t before = p.Files().Asked.size();
    int closesInside = 0;
    int questionsInside = 0;
    // Twice, as an impatient user would; a question the close itself raised does not close again.
    const auto closeInside = [&] {
      if (++questionsInside > 1) return;
      closesInside += NullPeer(p.Form()).RequestClose();
      closesInside += NullPeer(p.Form()).RequestClose();
    };
    p.Files().WhileAsking = closeInside;
    static_cast<TNullWidgetSet&>(Application->WidgetSet()).WhileShowingBox = closeInside;
    c.ask(p);
    p.Files().WhileAsking = nullptr;
    static_cast<TNullWidgetSet&>(Application->WidgetSet()).WhileShowingBox = nullptr;
    EXPECT_EQ(questionsInside, 1);
    EXPECT_EQ(closesInside, 0);
    EXPECT_EQ(NullPeer(p.Form()).Closes(), 0);
    EXPECT_EQ(p.Files().Asked.size() - before, c.dialogs);
    p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kDiscard);
    EXPECT_TRUE(p.Close()) << "a close once the question is answered";
  }
}

// What the user does while a paste waits for another program is carried out once the paste is
// done, the warning of a failed one answered: a close closes (or asks first), keys act.
TEST(SceneFile, InputDuringAPasteWaitIsCarriedOutAfterIt) {
  struct Case {
    const char* name;
    bool unsaved;
    bool closeButton;  // the window manager's close rather than Ctrl+W
  };
  const Case cases[] = {
      {"Ctrl+W, nothing unsaved", false, false},
      {"Ctrl+W, unsaved changes", true, false},
      {"the close button, nothing unsaved", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    if (c.unsaved) {
      p.SaveAnswer(kScene);
      p.Save();
      p.MoveChain(20, 0);
    }
    TNullClipboard& clipboard = (*p).Clipboard();
    clipboard.SetSilentOwner();
    std::size_t warningsDuring = 0;
    clipboard.WhileReading = [&] {
      if (c.closeButton) {
        EXPECT_FALSE(p.Close()) << "closed inside the paste";
      } else {
        (*p).Window().KeyPress('W', ssCtrl);
        (*p).Window().KeyRelease('W', ssCtrl);
      }
      warningsDuring = p.Warnings().size();
    };
    p.Key('V');
    clipboard.WhileReading = nullptr;
    EXPECT_EQ(warningsDuring, 0u) << "the close came before the paste's warning";
    ASSERT_EQ(p.Warnings().size(), 1u);
    EXPECT_EQ(p.Warnings()[0], "The program that holds the clipboard did not answer");
    if (c.unsaved) {
      EXPECT_EQ(NullPeer(p.Form()).Closes(), 0);
      ASSERT_EQ(p.Files().Asked.size(), 2u);
      EXPECT_EQ(p.Files().Asked[1].Text, "Save the changes to dance.stickpose before closing?");
    } else {
      EXPECT_EQ(NullPeer(p.Form()).Closes(), 1);
    }
  }

  // Keys and the mouse too, in the order they came: a duplicate of the chain, then its removal.
  Program p;
  TNullClipboard& clipboard = (*p).Clipboard();
  clipboard.SetSilentOwner();
  (*p).Image().Move(100, 311);
  clipboard.WhileReading = [&] {
    (*p).Image().Move(100, 311);
    p.Key('D');
    (*p).Image().Move(30, 330);  // the copy's root
    p.Key(VK_DELETE, 0);
  };
  const std::string start = p.Text();
  p.Key('V');
  clipboard.WhileReading = nullptr;
  EXPECT_EQ(p.Form().Figures.size(), 2u);
  EXPECT_EQ(p.Text(), start);
  EXPECT_EQ(p.Form().Editing->History().History().UndoCount(), 2u);
}

TEST(SceneFile, DiscardClosesWithoutWriting) {
  Program p;
  p.SaveAnswer(kScene);
  p.Save();
  const std::string saved = p.Text();
  p.MoveChain(20, 0);
  p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kDiscard);
  const int writes = p.Files().Writes;
  EXPECT_TRUE(p.Close());
  EXPECT_EQ(p.Files().Writes, writes);
  EXPECT_EQ(*p.Files().Content(kScene), saved);
}

// The type is what the name's extension says, else the type chosen, whose extension the name then
// gets; an extension no export writes is refused, as is the file the scene is kept in.
TEST(SceneFile, CtrlEWritesTheTypeTheNameSaysElseTheTypeChosen) {
  Program p;
  p.MoveChain(15, -25);
  p.Key('C');
  const std::string svg = (*p).Clipboard().Data("image/svg+xml");
  // The filters, as the dialog lists them.
  enum { kPng, kSvg, kGif, kApng, kWebP, kSequence, kSheet };
  const auto starts = [](const std::string& bytes, std::string_view head) {
    return bytes.compare(0, head.size(), head) == 0;
  };
  const auto png = [&](const std::string& b) {
    return starts(b, "\x89PNG\r\n\x1a\n") && b.find("acTL") == std::string::npos;
  };
  const auto apng = [&](const std::string& b) {
    return starts(b, "\x89PNG\r\n\x1a\n") && b.find("acTL") != std::string::npos;
  };
  const auto gif = [&](const std::string& b) { return starts(b, "GIF89a"); };
  const auto webp = [&](const std::string& b) {
    return starts(b, "RIFF") && b.compare(8, 4, "WEBP") == 0;
  };
  const auto isSvg = [&](const std::string& b) { return b == svg; };
  struct Case {
    const char* name;
    const char* path;
    std::size_t filter;
    const char* written;
    std::function<bool(const std::string&)> is;
  };
  const Case cases[] = {
      {"png typed", "/tmp/a.png", kSvg, "/tmp/a.png", png},
      {"svg typed over the PNG type", "/tmp/b.SVG", kPng, "/tmp/b.SVG", isSvg},
      {"no extension, PNG chosen", "/tmp/c", kPng, "/tmp/c.png", png},
      {"no extension, SVG chosen", "/tmp/d", kSvg, "/tmp/d.svg", isSvg},
      {"gif typed", "/tmp/e.gif", kPng, "/tmp/e.gif", gif},
      {"png typed, animated PNG chosen", "/tmp/f.png", kApng, "/tmp/f.png", apng},
      {"apng typed", "/tmp/g.apng", kPng, "/tmp/g.apng", apng},
      {"no extension, WebP chosen", "/tmp/h", kWebP, "/tmp/h.webp", webp},
      {"a sprite sheet", "/tmp/sheet.png", kSheet, "/tmp/sheet.png", png},
      {"a PNG sequence", "/tmp/walk", kSequence, "/tmp/walk/walk-0001.png", png},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.SaveAnswer(c.path, c.filter);
    p.Export();
    const std::string* bytes = p.Files().Content(c.written);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(c.is(*bytes));
  }
  EXPECT_TRUE(p.Files().Content("/tmp/sheet.json") != nullptr) << "the sheet's JSON beside it";
  EXPECT_TRUE(p.Warnings().empty());
  const TNullFiles::TAsked& asked = p.Files().Asked.front();
  EXPECT_EQ(asked.Question.Path, kDocuments + "/Untitled.png");
  ASSERT_EQ(asked.Question.Filters.size(), 7u);
  EXPECT_EQ(asked.Question.Filters[kPng].Extension, "png");
  EXPECT_EQ(asked.Question.Filters[kSvg].Extension, "svg");
  // An export is no save: the scene has no file, and closing asks as ever.
  EXPECT_TRUE(p.Scene().Path().empty());

  // What no export writes is refused by name, and nothing is written.
  const int writes = p.Files().Writes;
  p.SaveAnswer("/tmp/e.jpg", kSvg);
  p.Export();
  ASSERT_EQ(p.Warnings().size(), 1u);
  EXPECT_EQ(p.Warnings()[0], "Could not export e.jpg: the types written are png, apng, gif, webp, svg");
  EXPECT_EQ(p.Files().Content("/tmp/e.jpg"), nullptr);
  EXPECT_EQ(p.Files().Writes, writes);
  EXPECT_FALSE(p.Close());
  EXPECT_EQ(p.Files().Asked.back().Text, "Save this scene before closing?");

  // A failed export says so.
  Program q;
  q.Files().WriteFailures["/ro/a.png"] = "Read-only file system";
  q.SaveAnswer("/ro/a.png");
  q.Export();
  ASSERT_EQ(q.Warnings().size(), 1u);
  EXPECT_EQ(q.Warnings()[0], "Could not save /ro/a.png: Read-only file system");

  // The file the scene is kept in is no place for a picture.
  Program r;
  r.SaveAnswer(kScene);
  r.Save();
  const std::string kept = *r.Files().Content(kScene);
  r.SaveAnswer(kScene, kPng);
  r.Export();
  ASSERT_EQ(r.Warnings().size(), 1u);
  EXPECT_EQ(r.Warnings()[0],
            "Could not export over dance.stickpose: it is the file the scene is kept in");
  EXPECT_EQ(*r.Files().Content(kScene), kept);
  EXPECT_FALSE(r.Scene().Changed());
}

// Ctrl+O of the scene's own file, answered Save, opens what the save wrote.
TEST(SceneFile, OpeningTheScenesOwnFileAfterSavingItShowsWhatWasSaved) {
  Program p;
  p.SaveAnswer(kScene);
  p.Save();
  p.MoveChain(30, 10);
  const std::string moved = p.Text();
  p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kSave);
  p.OpenAnswer(kScene);
  p.Open();
  EXPECT_EQ(*p.Files().Content(kScene), moved);
  EXPECT_EQ(p.Text(), moved) << "the file was read before the save";
  EXPECT_FALSE(p.Scene().Changed());
}

TEST(SceneFile, AnExportOfATiedSceneSuggestsItsFolderAndName) {
  Program p;
  p.SaveAnswer(kScene);
  p.Save();
  p.Export();
  EXPECT_EQ(p.Files().Asked.back().Question.Path, "/home/user/Scenes/dance.png");
}

// A file named by a bare name, as from the command line in its folder: the export stays beside it.
TEST(SceneFile, AnExportOfASceneNamedWithoutAFolderSuggestsABareName) {
  Program p("dance.stickpose", [](TNullFiles& files) {
    THeadlessProgram probe;
    files.Put("dance.stickpose", PoseText(probe.Form().Figures));
    FigureTypes.clear();
  });
  ASSERT_EQ(p.Scene().Path(), "dance.stickpose");
  p.Export();
  ASSERT_FALSE(p.Files().Asked.empty());
  EXPECT_EQ(p.Files().Asked.back().Question.Path, "dance.png");
}

TEST(SceneFile, NoFileKeyDoesAnythingWhileAHandleIsHeld) {
  Program p;
  p.SaveAnswer(kScene);
  p.OpenAnswer(kScene);
  (*p).Image().Press(10, 310);
  (*p).Image().Move(30, 300);
  p.Save();
  p.SaveAs();
  p.Open();
  p.Export();
  EXPECT_TRUE(p.Files().Asked.empty());
  EXPECT_EQ(p.Files().Writes, 0);
  EXPECT_EQ(p.Form().Grip, GripRoot) << "the drag goes on";
  (*p).Image().Release(30, 300);
}

TEST(SceneFileAtStartUp, AFileOnTheCommandLineIsTheSceneWhereTheHistoryBegins) {
  std::string moved;
  {
    Program maker;
    moved = maker.MovedText(25, -35);
  }
  Program p(kScene, [&](TNullFiles& files) { files.Put(kScene, moved); });
  EXPECT_EQ(p.Text(), moved);
  EXPECT_EQ(p.Scene().Path(), kScene);
  EXPECT_FALSE(p.Scene().Changed());
  EXPECT_TRUE(p.Warnings().empty());
  EXPECT_EQ(p.Form().Caption(), "Form1");
  EXPECT_EQ(p.Form().Editing->History().History().UndoCount(), 0u);
  p.Undo();
  EXPECT_EQ(p.Text(), moved);
  EXPECT_EQ(p.Files().Writes, 0);
  EXPECT_TRUE(p.Close());
}

// The window opens with the built-in scene, and the box says why once it is shown.
TEST(SceneFileAtStartUp, AFileThatCannotBeReadLeavesTheBuiltInSceneAndSaysWhy) {
  std::string startUp;
  {
    Program maker;
    startUp = maker.Text();
  }
  struct Case {
    const char* name;
    void (*prepare)(TNullFiles&);
    std::string message;
  };
  const Case cases[] = {
      {"missing", [](TNullFiles&) {},
       "dance.stickpose could not be opened\n" + kScene + ": No such file or directory"},
      {"a FIFO",
       [](TNullFiles& f) {
         f.Entries[kScene] = {TFileKind::kFifo, {}, nullptr};
       },
       "dance.stickpose could not be opened\n" + kScene + ": it is a FIFO (a named pipe), not a file"},
      {"not a pose", [](TNullFiles& f) { f.Put(kScene, "[]"); },
       "dance.stickpose is not a stickpose scene (it starts with \"[]\")\n" + kScene +
           ": This is not a stickpose pose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p(kScene, c.prepare);
    ASSERT_EQ(p.Warnings().size(), 1u);
    EXPECT_EQ(p.Warnings()[0], c.message);
    EXPECT_TRUE(NullPeer(p.Form()).Shown());
    EXPECT_EQ(p.Text(), startUp);
    EXPECT_TRUE(p.Scene().Path().empty());
    EXPECT_TRUE(p.Close());
  }
}

TEST(SceneFileDrops, AFileDroppedOpensAsCtrlOAndTextDroppedIsPasted) {
  Program p;
  const std::string start = p.Text();
  const std::string moved = p.MovedText(40, 20);
  p.Files().Put(kScene, moved);
  EXPECT_TRUE(NullPeer(p.Form()).Drop({{kScene}, {}}));
  EXPECT_EQ(p.Text(), moved);
  EXPECT_EQ(p.Scene().Path(), kScene);
  p.Undo();
  EXPECT_EQ(p.Text(), start);

  EXPECT_EQ(p.Scene().Path(), "") << "the tie outlived the open undone";

  // Text is a paste: no file, one step, and the paste's own message when it is no pose.
  EXPECT_TRUE(NullPeer(p.Form()).Drop({{}, moved}));
  EXPECT_EQ(p.Text(), moved);
  EXPECT_EQ(p.Scene().Path(), "");
  EXPECT_TRUE(NullPeer(p.Form()).Drop({{}, "hello"}));
  ASSERT_EQ(p.Warnings().size(), 1u);
  EXPECT_EQ(p.Warnings()[0],
            "The text dropped is not a pose (it starts with \"hello\")\n" + ReadPose("hello").Error);
  EXPECT_EQ(p.Text(), moved);

  // Two files, or nothing at all, are not taken.
  EXPECT_FALSE(NullPeer(p.Form()).Drop({{kScene, "/tmp/b.stickpose"}, {}}));
  EXPECT_FALSE(NullPeer(p.Form()).Drop({{}, {}}));
  EXPECT_EQ(p.Files().Reads, 1);
}

// A text that did not come from the program it was dragged from is explained as a paste's is,
// and changes nothing.
TEST(SceneFileDrops, ATextThatDidNotComeIsExplained) {
  struct Case {
    const char* name;
    TDropData::TTextRead read;
    std::size_t size;
    std::string warning;
    bool sizeAtLeast = false;
  };
  const Case cases[] = {
      {"no answer", TDropData::TTextRead::NoAnswer, 0,
       "The program the text was dragged from did not answer"},
      {"too long", TDropData::TTextRead::TooLong, 209715200,
       "The text dropped is not a pose (it is too long)\nThe text is too long for a pose "
       "(209715200 bytes; a pose has at most 1048576)"},
      // Sent in parts, read up to the bound: only the least it holds is known.
      {"too long, sent in parts", TDropData::TTextRead::TooLong, 1310720,
       "The text dropped is not a pose (it is too long)\nThe text is too long for a pose "
       "(at least 1310720 bytes; a pose has at most 1048576)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    const std::string start = p.Text();
    TDropData drop;
    drop.TextRead = c.read;
    drop.TextSize = c.size;
    drop.TextSizeAtLeast = c.sizeAtLeast;
    EXPECT_TRUE(NullPeer(p.Form()).Drop(drop));
    ASSERT_EQ(p.Warnings().size(), 1u);
    EXPECT_EQ(p.Warnings()[0], c.warning);
    EXPECT_EQ(p.Text(), start);
    EXPECT_EQ(p.Form().DropTextLimit, kMaxPoseTextBytes);
  }
}

// A drop that comes while a paste waits for the program that holds the clipboard is taken once
// the paste is done: two steps, paste first, never one inside the other.
TEST(SceneFileDrops, ADropWhileAPasteWaitsIsTakenAfterIt) {
  struct Case {
    const char* name;
    bool pasteRefused;
  };
  for (const Case c : {Case{"paste taken", false}, Case{"paste refused", true}}) {
    SCOPED_TRACE(c.name);
    Program p;
    const std::string start = p.Text();
    const std::string pasted = p.MovedText(10, 10);
    const std::string dropped = p.MovedText(-30, 20);
    p.Files().Put(kScene, dropped);
    TNullClipboard& clipboard = (*p).Clipboard();
    clipboard.SetData("text/plain", c.pasteRefused ? "hello" : pasted);
    // The paste is a change: opening asks first, and the changes are let go.
    p.Files().SaveChangesAnswers.push_back(TSaveChangesAnswer::kDiscard);
    std::string duringRead;
    clipboard.WhileReading = [&] {
      EXPECT_TRUE(NullPeer(p.Form()).Drop({{kScene}, {}}));
      duringRead = p.Text();
    };
    p.Key('V');
    clipboard.WhileReading = nullptr;
    EXPECT_EQ(duringRead, start) << "the drop opened inside the paste";
    EXPECT_EQ(p.Text(), dropped);
    EXPECT_EQ(p.Scene().Path(), kScene);
    EXPECT_EQ(p.Warnings().size(), c.pasteRefused ? 1u : 0u);
    p.Undo();
    EXPECT_EQ(p.Text(), c.pasteRefused ? start : pasted);
  }
}

// A sprite sheet writes its JSON beside its picture: a scene kept in walk.json is no place for it.
TEST(SceneFile, ASheetsJsonIsNotWrittenOverTheScenesOwnFile) {
  Program r;
  r.SaveAnswer("/tmp/walk.json");
  r.Save();
  const std::string kept = *r.Files().Content("/tmp/walk.json");
  r.SaveAnswer("/tmp/walk.png", 6);  // the sprite sheet
  r.Export();
  EXPECT_EQ(*r.Files().Content("/tmp/walk.json"), kept);
  EXPECT_EQ(r.Files().Content("/tmp/walk.png"), nullptr);
  ASSERT_EQ(r.Warnings().size(), 1u);
  EXPECT_EQ(r.Warnings()[0], "Could not export over walk.json: it is the file the scene is kept in");
  EXPECT_FALSE(r.Scene().Changed());
}

// Open a file, undo the open, save the start-up scene over that file, redo the open: the window
// shows the file's old scene, which the file no longer holds, so closing must ask. A file has one
// tie, which every step that knows the file shares.
TEST(SceneFile, ARedoOfAnOpenAfterASaveOverItsFileIsUnsaved) {
  Program p;
  const std::string a = "/tmp/a.stickpose";
  const std::string opened = p.MovedText(40, -60);
  p.Files().Put(a, opened);
  p.OpenAnswer(a);
  p.Open();
  ASSERT_EQ(p.Text(), opened);
  p.Undo();
  ASSERT_NE(p.Text(), opened);
  p.SaveAnswer(a);
  p.SaveAs();
  ASSERT_NE(*p.Files().Content(a), opened);
  p.Key('Z', ssCtrl | ssShift);
  ASSERT_EQ(p.Text(), opened);
  EXPECT_TRUE(p.Scene().Changed()) << "the file holds the start-up scene now";
}

}  // namespace

namespace {

// Ctrl+S over a file that another program changed since the scene was opened from it or saved to
// it asks first; Cancel, the default, writes nothing. Its size, its time or its inode tells.
TEST(SceneFileChangedOnDisk, CtrlSAsksBeforeWritingOverAnotherProgramsChange) {
  struct Case {
    const char* name;
    bool opened;  // else saved first
    void (*change)(TNullFiles&);
    const char* question;
  };
  const Case cases[] = {
      {"rewritten in place", true,
       [](TNullFiles& f) { f.Rewrite(kScene, *f.Content(kScene)); },
       "dance.stickpose changed on disk since it was opened. Save over it?"},
      {"replaced by another file", true,
       [](TNullFiles& f) { f.Put(kScene, *f.Content(kScene) + " "); },
       "dance.stickpose changed on disk since it was opened. Save over it?"},
      {"rewritten after a save", false,
       [](TNullFiles& f) { f.Rewrite(kScene, "other"); },
       "dance.stickpose changed on disk since it was last saved. Save over it?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    if (c.opened) {
      p.Files().Put(kScene, p.Text());
      p.OpenAnswer(kScene);
      p.Open();
    } else {
      p.SaveAnswer(kScene);
      p.Save();
    }
    ASSERT_EQ(p.Scene().Path(), kScene);
    // Unchanged on disk, Ctrl+S asks nothing.
    p.MoveChain(5, 5);
    const std::size_t asked = p.Files().Asked.size();
    p.Save();
    EXPECT_EQ(p.Files().Asked.size(), asked);
    EXPECT_EQ(*p.Files().Content(kScene), p.Text());
    if (c.opened) {
      // The question names what happened last: here the save.
      p.Files().Put(kScene, p.Text());
      p.OpenAnswer(kScene);
      p.Open();
    }
    c.change(p.Files());
    const std::string theirs = *p.Files().Content(kScene);
    p.MoveChain(5, 5);
    p.Save();
    ASSERT_EQ(p.Files().Asked.size(), asked + (c.opened ? 2 : 1));
    EXPECT_EQ(p.Files().Asked.back().Dialog, "save over");
    EXPECT_EQ(p.Files().Asked.back().Text, c.question);
    EXPECT_EQ(*p.Files().Content(kScene), theirs) << "cancelled, it wrote over theirs";
    EXPECT_TRUE(p.Scene().Changed());
    p.Files().SaveOverAnswers.push_back(true);
    p.Save();
    EXPECT_EQ(*p.Files().Content(kScene), p.Text());
    EXPECT_FALSE(p.Scene().Changed());
    // Written by the program itself since, it asks nothing again.
    p.MoveChain(5, 5);
    const std::size_t now = p.Files().Asked.size();
    p.Save();
    EXPECT_EQ(p.Files().Asked.size(), now);
  }
}

// An export that cannot be written says why in one warning and leaves what was there: a full disk
// (the old file intact), a folder that may not be written, a FIFO, a device.
TEST(SceneFile, AnExportThatCannotBeWrittenSaysWhyAndLeavesTheOldFile) {
  enum { kGif = 2, kSequence = 5 };
  struct Case {
    const char* name;
    const char* path;
    std::size_t filter;
    std::function<void(TNullFiles&)> prepare;
    const char* why;
  };
  const Case cases[] = {
      {"a full disk", "/tmp/walk.gif", kGif,
       [](TNullFiles& f) {
         f.Put("/tmp/walk.gif", "the old animation");
         f.FreeBytes = 100;
       },
       "No space left on device"},
      {"a folder that may not be written", "/ro/walk.gif", kGif,
       [](TNullFiles& f) { f.WriteFailures["/ro/walk.gif"] = "Permission denied"; },
       "Permission denied"},
      {"a FIFO", "/tmp/pipe.gif", kGif,
       [](TNullFiles& f) { f.Entries["/tmp/pipe.gif"].Kind = TFileKind::kFifo; },
       "it is a FIFO (a named pipe), not a file"},
      {"a device", "/dev/null.gif", kGif,
       [](TNullFiles& f) { f.Entries["/dev/null.gif"].Kind = TFileKind::kDevice; },
       "it is a device, not a file"},
      {"a sequence in a folder that may not be made", "/ro/frames", kSequence,
       [](TNullFiles& f) { f.WriteFailures["/ro/frames"] = "Permission denied"; },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    c.prepare(p.Files());
    const std::map<std::string, TNullFiles::TEntry, std::less<>> before = p.Files().Entries;
    p.SaveAnswer(c.path, c.filter);
    p.Export();
    ASSERT_EQ(p.Warnings().size(), 1u);
    EXPECT_NE(p.Warnings()[0].find(c.why), std::string::npos) << p.Warnings()[0];
    ASSERT_EQ(p.Files().Entries.size(), before.size()) << "something was left behind";
    for (const auto& [path, entry] : before) {
      EXPECT_EQ(p.Files().Entries.at(path).Bytes, entry.Bytes) << path;
    }
  }
}

}  // namespace
