// The recovery copies on the file system: one per window, written whole, its folder made on the
// first write; a window's copy is offered to another only once the window has ended, however it
// ended, and to one window at a time; and the file's identity as TFiles reports it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <memory>
#include <string>

#include "QtFiles.h"
#include "QtRecovery.h"

namespace {

namespace fs = std::filesystem;

class QtRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::string(STICKPOSE_TEST_TMP_DIR) + "/recovery-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
  }
  std::size_t Files() const {
    std::error_code error;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_, error),
                                                  fs::directory_iterator()));
  }
  std::string folder_;
};

TEST_F(QtRecovery, ALiveWindowsCopyIsNeverOfferedAnEndedOnesIsOnceAndRemovedWhenAsked) {
  auto first = std::make_unique<TQtRecovery>(folder_);
  TQtRecovery second(folder_);
  EXPECT_FALSE(second.TakeLeft()) << "no folder yet";
  ASSERT_EQ(first->Write("one"), "");
  ASSERT_EQ(first->Write("two"), "");
  struct stat st {};
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is the user's alone";
  EXPECT_EQ(Files(), 2u) << "the copy and its lock, nothing aside";
  EXPECT_FALSE(second.TakeLeft()) << "a running window's copy was offered";

  // Ended without a word: the lock goes with the process, the copy stays.
  first.reset();
  const std::optional<TLeftCopy> left = second.TakeLeft();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->Bytes, "two");
  TQtRecovery third(folder_);
  EXPECT_FALSE(third.TakeLeft()) << "a copy offered to two windows at once";
  second.RemoveLeft(*left);
  EXPECT_EQ(Files(), 0u);

  // Removed by its window, nothing is left to offer.
  ASSERT_EQ(third.Write("three"), "");
  third.Remove();
  EXPECT_EQ(Files(), 0u);
}

TEST_F(QtRecovery, ACopyOfAProcessKilledIsOfferedAndTheNewestOfSeveral) {
  for (const char* bytes : {"older", "newer"}) {
    const pid_t child = fork();
    if (child == 0) {
      TQtRecovery store(folder_);
      const bool written = store.Write(bytes).empty();
      _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Copies a second apart on any file system's clock.
    usleep(20000);
  }
  TQtRecovery store(folder_);
  const std::optional<TLeftCopy> newest = store.TakeLeft();
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->Bytes, "newer");
  store.RemoveLeft(*newest);
  const std::optional<TLeftCopy> older = store.TakeLeft();
  ASSERT_TRUE(older);
  EXPECT_EQ(older->Bytes, "older");
}

TEST_F(QtRecovery, TheStateFolderIsXdgStateHomesElseTheHomeFolders) {
  // Put back as they were for the tests that follow.
  struct Restore {
    std::optional<std::string> home, state;
    static std::optional<std::string> Get(const char* name) {
      const char* v = std::getenv(name);
      return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    }
    static void Set(const char* name, const std::optional<std::string>& v) {
      if (v) {
        setenv(name, v->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    ~Restore() {
      Set("HOME", home);
      Set("XDG_STATE_HOME", state);
    }
  } restore{Restore::Get("HOME"), Restore::Get("XDG_STATE_HOME")};
  setenv("XDG_STATE_HOME", "/state/here", 1);
  EXPECT_EQ(TQtRecovery().Folder(), "/state/here/stickpose");
  setenv("XDG_STATE_HOME", "relative", 1);
  setenv("HOME", "/home/user", 1);
  EXPECT_EQ(TQtRecovery().Folder(), "/home/user/.local/state/stickpose");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(TQtRecovery().Folder(), "/home/user/.local/state/stickpose");
}

TEST(QtFilesIdentity, ChangesWithAWriteInPlaceAndWithAFileRenamedOverIt) {
  const std::string path = std::string(STICKPOSE_TEST_TMP_DIR) + "/identity.stickpose";
  std::ofstream(path) << "one";
  TQtFiles files;
  const TFileIdentity first = files.Identity(path);
  ASSERT_TRUE(first.Exists);
  EXPECT_EQ(first.Size, 3u);
  EXPECT_EQ(files.Identity(path), first);
  std::ofstream(path, std::ios::app) << "!";
  const TFileIdentity appended = files.Identity(path);
  EXPECT_NE(appended, first);
  EXPECT_EQ(appended.Inode, first.Inode);
  ASSERT_EQ(files.Write(path, "four"), "");
  const TFileIdentity replaced = files.Identity(path);
  EXPECT_NE(replaced.Inode, first.Inode) << "written aside and renamed";
  fs::remove(path);
  EXPECT_FALSE(files.Identity(path).Exists);
}

}  // namespace
