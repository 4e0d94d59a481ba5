// The X clipboard reader of the Qt backend (X11Clipboard) in this process, on Qt's xcb platform
// under a server of the test's own, against clipboard_owner.cpp playing the other program: what
// each owner's answers read as, how many requests it got, and that the wait for it ends on time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ClipboardOwner.h"
#include "ProgramUnderX.h"
#include "QtClipboard.h"
#include "X11Clipboard.h"

namespace {

using namespace e2e;
using TResult = TClipboardRead::TResult;

constexpr std::size_t kCap = std::size_t{1} << 20;
const std::vector<std::string_view> kFormats = {"application/x-stickpose-pose", "text/plain"};

// Only the server of the fixture, and a Qt application on it in this process.
class X11Clipboard : public ProgramUnderX {
 protected:
  void SetUp() override {
    // Names the logs, as the fixture's own start-up does.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = std::string(info->test_suite_name()) + "." + info->name();
    StartServer();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start; see " << Log("xvfb");
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }

  void TearDown() override {
    owner_.reset();
    app_.reset();
    ProgramUnderX::TearDown();
  }

  void TakeClipboard(const std::vector<std::string>& args) {
    owner_.reset();
    owner_.emplace(display_, args, Log("owner"));
    ASSERT_TRUE(owner_->Ready()) << "clipboard_owner did not take the clipboard; see "
                                 << Log("owner");
  }

  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  int argc_ = 1;
  char program_name_[16] = "x11_clipboard";
  char* args_[2] = {program_name_, nullptr};
  char** argv_ = args_;
  std::unique_ptr<QApplication> app_;
  std::optional<ClipboardOwner> owner_;
};

TEST_F(X11Clipboard, AnOwnerThatStopsAnsweringEndsTheReadByTheDeadline) {
  struct Case {
    const char* name;
    std::vector<std::string> owner;
    std::string asked;
    bool endsAtOnce;  // rather than at the deadline
  };
  const Case cases[] = {
      {"answers nothing", {"silent"}, "TARGETS\n", false},
      {"offers text and never sends it", {"targets-only"}, "TARGETS\nUTF8_STRING\n", false},
      {"stops in an incremental transfer", {"incr-stall"}, "TARGETS\nUTF8_STRING\n", false},
      {"dies in an incremental transfer", {"incr-die"}, "TARGETS\nUTF8_STRING\n", true},
  };
  constexpr auto kWait = 2000ms;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeClipboard(c.owner);
    const auto start = Clock::now();
    const std::optional<TClipboardRead> read = ReadX11Clipboard(kFormats, kCap, kWait);
    const auto took = Clock::now() - start;
    std::printf("%s: %.3f s\n", c.name, Seconds(took));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Result, TResult::NoAnswer);
    EXPECT_EQ(owner_->Asked(), c.asked);
    EXPECT_LT(took, c.endsAtOnce ? kWait / 2 : kWait + 1s);
  }
}

TEST_F(X11Clipboard, WhatAnOwnerOffersReadsAsItIs) {
  std::string pose = "{\"format\": \"stickpose pose\", \"figures\": [";
  while (pose.size() < 3000) pose += "[1.25, 2.5], ";
  pose += "[]]}";
  const std::string poseFile = Log("pose"), longFile = Log("long");
  std::ofstream(poseFile, std::ios::binary) << pose;
  std::ofstream(longFile, std::ios::binary) << std::string(2 * kCap, ' ');
  struct Case {
    const char* name;
    std::vector<std::string> owner;
    TResult result;
    std::string bytes;
    std::size_t size;  // when too long
    bool picture;
    std::size_t mostSent = 0;  // bytes the owner may send in parts, when they are bounded
  };
  const Case cases[] = {
      {"a text in one go", {"text", poseFile}, TResult::Read, pose, 0, false},
      {"a text in parts", {"incr-text", poseFile}, TResult::Read, pose, 0, false},
      {"a text too long in one go", {"text", longFile}, TResult::TooLong, "", 2 * kCap, false},
      // Parts of 256 KiB: the one that passes the bound is the last one asked for.
      {"a text too long in parts",
       {"huge", std::to_string(100u << 20)},
       TResult::TooLong,
       "",
       100u << 20,
       false,
       kCap + (256u << 10)},
      {"a picture alone", {"picture"}, TResult::NotOffered, "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeClipboard(c.owner);
    const std::optional<TClipboardRead> read = ReadX11Clipboard(kFormats, kCap);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Result, c.result);
    EXPECT_EQ(read->Bytes, c.bytes);
    EXPECT_EQ(read->Format, c.result == TResult::NotOffered ? "" : "text/plain");
    if (c.result == TResult::TooLong) {
      EXPECT_EQ(read->Size, c.size);
      // Sent in parts, the size is what the owner announced or what came before the bound.
      EXPECT_EQ(read->SizeAtLeast, c.owner.front() == "huge");
    }
    EXPECT_EQ(read->Picture, c.picture);
    EXPECT_EQ(owner_->Asked(), c.picture ? "TARGETS\n" : "TARGETS\nUTF8_STRING\n");
    if (c.mostSent > 0) {
      EXPECT_LE(owner_->Sent(), c.mostSent);
    }
  }
}

// Programs offer plain text under many names; each is taken, and read as UTF-8.
TEST_F(X11Clipboard, TextIsTakenUnderEveryNameProgramsOfferItUnder) {
  const std::string utf8 = "{\"name\": \"caf\xC3\xA9\"}";
  const std::string latin1 = "{\"name\": \"caf\xE9\"}";
  const std::string compound = "{\"name\": \x1B-A\"caf\xE9\"}";
  struct Case {
    const char* name;
    const char* target;
    const std::string* sent;
    const char* type;  // what it is sent as, when not the target
    std::string read;
  };
  const Case cases[] = {
      {"UTF8_STRING", "UTF8_STRING", &utf8, nullptr, utf8},
      {"text/plain;charset=utf-8", "text/plain;charset=utf-8", &utf8, nullptr, utf8},
      {"text/plain in UTF-8", "text/plain", &utf8, nullptr, utf8},
      {"text/plain in Latin-1", "text/plain", &latin1, nullptr, utf8},
      {"STRING, Latin-1", "STRING", &latin1, nullptr, utf8},
      {"TEXT sent as STRING", "TEXT", &latin1, "STRING", utf8},
      {"TEXT sent as UTF8_STRING", "TEXT", &utf8, "UTF8_STRING", utf8},
      {"COMPOUND_TEXT, its ASCII", "COMPOUND_TEXT", &compound, nullptr, "{\"name\": \"caf\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Log("text");
    std::ofstream(file, std::ios::binary) << *c.sent;
    std::vector<std::string> owner = {"only", c.target, file};
    if (c.type != nullptr) owner.push_back(c.type);
    TakeClipboard(owner);
    const std::optional<TClipboardRead> read = ReadX11Clipboard(kFormats, kCap);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Result, TResult::Read);
    EXPECT_EQ(read->Format, "text/plain");
    EXPECT_EQ(read->Bytes, c.read);
    EXPECT_EQ(owner_->Asked(), std::string("TARGETS\n") + c.target + "\n");
  }
}

TEST_F(X11Clipboard, OneDeadlineHoldsForAllTheAnswers) {
  const std::string file = Log("pose");
  std::ofstream(file, std::ios::binary) << "{}";
  // Each answer comes within the wait, but both together do not.
  TakeClipboard({"text", file, "1200"});
  const std::optional<TClipboardRead> read = ReadX11Clipboard(kFormats, kCap, 2000ms);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Result, TResult::NoAnswer);
  EXPECT_EQ(owner_->Asked(), "TARGETS\nUTF8_STRING\n");
}

TEST_F(X11Clipboard, ItsOwnCopyIsReadUntilTheClipboardChanges) {
  TQtClipboard clipboard;
  clipboard.Assign(nullptr, {{std::string(kFormats[0]), "pose"}, {"text/plain", "text"}});
  TClipboardRead read = clipboard.Read(kFormats, kCap);
  EXPECT_EQ(read.Result, TResult::Read);
  EXPECT_EQ(read.Format, kFormats[0]);
  EXPECT_EQ(read.Bytes, "pose");
  read = clipboard.Read({"text/plain"}, 3);
  EXPECT_EQ(read.Result, TResult::TooLong);
  EXPECT_EQ(read.Size, 4u);

  // Set another way, the clipboard is read through the server, and answered by this very loop.
  QGuiApplication::clipboard()->setText(QStringLiteral("other"));
  read = clipboard.Read(kFormats, kCap);
  EXPECT_EQ(read.Result, TResult::Read);
  EXPECT_EQ(read.Format, "text/plain");
  EXPECT_EQ(read.Bytes, "other");

  TakeClipboard({"silent"});
  ASSERT_TRUE(WaitUntil([] {
    QCoreApplication::processEvents();
    return !QGuiApplication::clipboard()->ownsClipboard();
  }));
  read = clipboard.Read(kFormats, kCap);
  EXPECT_EQ(read.Result, TResult::NoAnswer) << "the copy was read after the clipboard changed";
}

TEST_F(X11Clipboard, AnExitAskedForWhileItWaitsEndsTheWait) {
  TakeClipboard({"silent"});
  QTimer::singleShot(200ms, [] { QCoreApplication::exit(3); });
  const auto start = Clock::now();
  const std::optional<TClipboardRead> read = ReadX11Clipboard(kFormats, kCap, 3000ms);
  EXPECT_LT(Clock::now() - start, 2s);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Result, TResult::NoAnswer);
}

}  // namespace
