// The Qt backend's writes and reads on the real file system, in a folder of the build tree: a
// write replaces a file whole or not at all, and refuses to replace anything but a file; a read
// takes regular files only and never waits. What root cannot see (permissions) runs in a child
// as another user, and what needs a file system of its own (a full disk, a read-only one) in a
// child with a small tmpfs in a mount namespace of its own; either is skipped where it cannot be
// made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "AtomicWrite.h"
#include "QtFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMax = std::size_t{1} << 20;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Closes the descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// A fresh folder per test, in the build tree.
class QtFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(STICKPOSE_TEST_TMP_DIR) / (std::string("qt_files_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::all, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::string At(const std::string& name) const { return (dir_ / name).string(); }

  // Runs `body` in a child process and returns what it returned; the child's own verdict on
  // whether it could run at all comes first, "skip: why" when it could not.
  static std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "skip: no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const std::string out = body();
      const ssize_t ignored = write(fds[1], out.data(), out.size());
      (void)ignored;
      _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
  }

  fs::path dir_;
  TQtFiles files_;
};

TEST_F(QtFiles, AWriteReplacesTheFileWholeKeepingItsPermissionsAndAReadGivesItBack) {
  const std::string path = At("scene.stickpose");
  ASSERT_EQ(files_.Write(path, "first"), "");
  EXPECT_EQ(Slurp(path), "first");
  chmod(path.c_str(), 0640);
  const std::string second(70000, 'x');  // more than one buffer of Qt's
  ASSERT_EQ(files_.Write(path, second), "");
  EXPECT_EQ(Slurp(path), second);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  const TFileRead read = files_.Read(path, kMax);
  EXPECT_EQ(read.Error, "");
  EXPECT_EQ(read.Bytes, second);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A streamed write puts the bytes aside as they come and may go back over them; one that its
// producer stops, or that goes back beyond what it wrote, leaves the old file and nothing beside.
TEST_F(QtFiles, AStreamedWriteReplacesTheFileOnlyWhenItsProducerIsDone) {
  const std::string path = At("walk.gif");
  ASSERT_EQ(files_.Write(path, "old"), "");
  EXPECT_EQ(files_.WriteStreamed(path,
                                 [](TFileSink& sink) {
                                   EXPECT_TRUE(sink.Append("head-"));
                                   EXPECT_TRUE(sink.Append("body"));
                                   EXPECT_TRUE(sink.Overwrite(0, "HEAD"));
                                   return std::string();
                                 }),
            "");
  EXPECT_EQ(Slurp(path), "HEAD-body");
  EXPECT_EQ(files_.WriteStreamed(path,
                                 [](TFileSink& sink) {
                                   sink.Append("half");
                                   return std::string("the frames ran out");
                                 }),
            "the frames ran out");
  EXPECT_NE(files_.WriteStreamed(path,
                                 [](TFileSink& sink) {
                                   sink.Append("abc");
                                   EXPECT_FALSE(sink.Overwrite(2, "de"));
                                   return std::string();
                                 }),
            "");
  EXPECT_EQ(Slurp(path), "HEAD-body");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The name is bytes: Latin-1 here, which no conversion to text and back keeps.
TEST_F(QtFiles, AWriteGoesToTheFileTheNameLeadsToByteForByte) {
  struct Case {
    const char* name;
    std::string file;
    std::string link;  // a symbolic link to the file written through, or none
    bool existing;     // whether the file is there before
  };
  const Case cases[] = {
      {"a Latin-1 name", "caf\xe9.stickpose", "", true},
      {"a name with a line break and no valid character", "\xff\xfe\n.stickpose", "", true},
      {"through a symbolic link", "target.stickpose", "link.stickpose", true},
      {"through a link to a file not made yet", "caf\xe9 new.stickpose", "new link", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.existing) Spit(At(c.file), "old");
    if (!c.link.empty()) fs::create_symlink(c.file, At(c.link));
    ASSERT_EQ(files_.Write(At(c.link.empty() ? c.file : c.link), "new"), "");
    EXPECT_EQ(Slurp(At(c.file)), "new");
    if (!c.link.empty()) {
      EXPECT_TRUE(fs::is_symlink(At(c.link)));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
              c.link.empty() ? 1 : 2);
  }
}

// A save killed midway leaves its content aside under a hidden name of its own; the next save of
// the same file removes it, and nothing else: not what other files' saves left, not names of
// other programs, not what a save still running holds.
TEST_F(QtFiles, WhatAKilledSaveLeftIsRemovedByTheNextSaveOfThatFileAlone) {
  const std::string scene = At("s.stickpose");
  Spit(scene, "old");
  const pid_t saver = fork();
  if (saver == 0) {
    TQtFiles files;
    files.Write(scene, std::string(std::size_t{64} << 20, 'x'));
    _exit(0);
  }
  const std::string prefix = AsidePrefix("s.stickpose");
  std::string leftover;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (leftover.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind(prefix, 0) == 0) leftover = e.path().string();
    }
  }
  kill(saver, SIGKILL);
  int status = 0;
  waitpid(saver, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before the kill";
  ASSERT_FALSE(leftover.empty()) << "no file named " << prefix << "XXXXXX beside the scene";
  ASSERT_TRUE(fs::exists(leftover));
  EXPECT_EQ(fs::path(leftover).filename().string().size(), prefix.size() + 6);
  EXPECT_EQ(Slurp(scene), "old");

  // A leftover is taken only once it has been left a few seconds.
  const auto age = [](const std::string& path) {
    const struct timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, path.c_str(), hourAgo, 0);
  };
  const std::string others[] = {
      At(".t.stickpose.stickpose-save-AbC123"),   // another file's
      At("s.stickpose.AbC123"),                   // no name of this program's
      At(".s.stickpose.stickpose-save-AbC1234"),  // one letter too many
      At(".s.stickpose.stickpose-save-AbC12-"),   // not a letter
      At(".s.stickpose.stickpose-save-Fresh1"),   // just made, not locked yet
      At(".s.stickpose.stickpose-save-Locked"),   // a save still running
  };
  for (const std::string& other : others) {
    Spit(other, "other");
    if (other.find("Fresh1") == std::string::npos) age(other);
  }
  age(leftover);
  const Descriptor running(open(others[5].c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(running.Get(), LOCK_EX), 0);

  ASSERT_EQ(files_.Write(scene, "new"), "");
  EXPECT_EQ(Slurp(scene), "new");
  EXPECT_FALSE(fs::exists(leftover)) << leftover;
  for (const std::string& other : others) {
    SCOPED_TRACE(other);
    EXPECT_EQ(Slurp(other), "other");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 7);
}

// The device is a node of the test's own, never one of the system's: a write that wrongly went
// ahead would put a plain file in its place.
TEST_F(QtFiles, AWriteThatCannotBeDoneSaysWhyAndLeavesWhatWasThere) {
  mkfifo(At("fifo").c_str(), 0644);
  fs::create_directory(At("folder"));
  const bool device = mknod(At("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {"the folder gone", At("gone/scene.stickpose"), "No such file or directory"},
      {"a folder's name", At("folder"), "it is a folder"},
      {"a FIFO", At("fifo"), "it is a FIFO (a named pipe), not a file"},
      {"a device", At("device"), "it is a device, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path == At("device") && !device) continue;
    EXPECT_EQ(files_.Write(c.path, "scene"), c.reason);
  }
  struct stat st {};
  EXPECT_TRUE(stat(At("fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  EXPECT_TRUE(fs::is_directory(At("folder")) && fs::is_empty(At("folder")));
  EXPECT_TRUE(!device || (stat(At("device").c_str(), &st) == 0 && S_ISCHR(st.st_mode)));
  EXPECT_FALSE(fs::exists(At("gone")));
  if (!device) GTEST_SKIP() << "no device node of its own (needs root): the device case not run";
}

TEST_F(QtFiles, AReadTakesOnlyRegularFilesAndNeverWaits) {
  mkfifo(At("fifo").c_str(), 0644);  // no writer: opening it to read would wait for one
  fs::create_directory(At("folder"));
  fs::create_symlink("/dev/zero", At("device"));  // reading it would never end; reading is harmless
  Spit(At("big"), "");
  fs::resize_file(At("big"), 2 * kMax);  // sparse: refused by its size, never read
  Spit(At("one over"), std::string(kMax + 1, ' '));
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", At("missing"), "No such file or directory"},
      {"a folder", At("folder"), "it is a folder"},
      {"a FIFO", At("fifo"), "it is a FIFO (a named pipe), not a file"},
      {"a device", At("device"), "it is a device, not a file"},
      {"too large", At("big"), "it is 2097152 bytes long; at most 1048576 are read"},
      {"one byte too large", At("one over"), "it is 1048577 bytes long; at most 1048576 are read"},
      {"under a file", At("one over/x"), "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileRead read = files_.Read(c.path, kMax);
    EXPECT_EQ(read.Error, c.reason);
    EXPECT_EQ(read.Bytes, "");
  }
}

TEST_F(QtFiles, AReadTakesAFileOfTheLargestSizeAndOneWhoseSizeIsNotKnownAhead) {
  const std::string largest(kMax, '{');
  Spit(At("largest"), largest);
  const TFileRead read = files_.Read(At("largest"), kMax);
  EXPECT_EQ(read.Error, "");
  EXPECT_EQ(read.Bytes, largest);
  // The kernel's files say they are empty and are not.
  const TFileRead status = files_.Read("/proc/self/status", kMax);
  EXPECT_EQ(status.Error, "");
  EXPECT_EQ(status.Bytes.rfind("Name:", 0), 0u);
}

TEST_F(QtFiles, AnotherUserIsRefusedWhatItMayNotWriteOrRead) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const std::string scene = At("scene.stickpose");
  Spit(scene, "old");
  chmod(scene.c_str(), 0600);
  chmod(dir_.c_str(), 0755);
  const std::string out = InChild([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return std::string("skip: cannot become nobody");
    TQtFiles files;
    return files.Write(scene, "new") + "|" + files.Write(At("other.stickpose"), "new") + "|" +
           files.Read(scene, kMax).Error;
  });
  if (out.rfind("skip: ", 0) == 0) GTEST_SKIP() << out;
  EXPECT_EQ(out, "Permission denied|Permission denied|Permission denied");
  EXPECT_EQ(Slurp(scene), "old");
  EXPECT_FALSE(fs::exists(At("other.stickpose")));
}

// A file system of 16 KiB holds one 12000-byte file but not a second beside it, which an atomic
// write needs; then the same, read-only.
TEST_F(QtFiles, AFullDiskAndAReadOnlyFileSystemLeaveTheOldFileAsItWas) {
  const std::string disk = At("disk");
  fs::create_directory(disk);
  const std::string scene = disk + "/scene.stickpose";
  const std::string old(12000, 'a');
  const std::string out = InChild([&] {
    if (unshare(CLONE_NEWNS) != 0)
      return "skip: no mount namespace: " + std::string(strerror(errno));
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0) {
      return "skip: cannot mount a tmpfs: " + std::string(strerror(errno));
    }
    TQtFiles files;
    std::string got = files.Write(scene, old);
    got += "|" + files.Write(scene, std::string(12000, 'b'));
    got += "|" + std::string(Slurp(scene) == old ? "kept" : "lost");
    if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return "skip: cannot remount read-only: " + std::string(strerror(errno));
    }
    got += "|" + files.Write(scene, "c");
    got += "|" + files.Write(disk + "/new.stickpose", "c");
    got += "|" + std::string(Slurp(scene) == old ? "kept" : "lost");
    return got;
  });
  if (out.rfind("skip: ", 0) == 0) GTEST_SKIP() << out;
  EXPECT_EQ(out, "|No space left on device|kept|Read-only file system|Read-only file system|kept");
}

}  // namespace
