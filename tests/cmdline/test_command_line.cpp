/*
 * Feeds argument lists to JudgeCommandLine and checks the verdict it returns, without starting the
 * program. A table of cases, run through one parameterized test, pins which action a list leads
 * to, and separate tests pin the wording of the version, help and error texts. The export tests at
 * the end look at the fields that --export fills in and at its refusals, whose text is longer than
 * that of other errors. The lists go through one helper that supplies the program name, so cases
 * hold only what a user would type after it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

using stickpose::CommandLineVerdict;
using stickpose::JudgeCommandLine;
using Action = CommandLineVerdict::Action;

// The list is taken by value because the program name is inserted at its front: {"-h"} becomes
// {"stickpose", "-h"} with a count of 2. No null pointer follows the last argument, so the count
// alone marks the end.
CommandLineVerdict Judge(std::vector<const char*> args) {
  args.insert(args.begin(), "stickpose");
  return JudgeCommandLine(static_cast<int>(args.size()), args.data());
}

struct Case {
  const char* Name;
  std::vector<const char*> Args;
  Action Expected;
  // A Run case that leaves this out expects the verdict to name no file.
  const char* File = "";  // the file a Run opens
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class Verdict : public ::testing::TestWithParam<Case> {};

TEST_P(Verdict, IsTheExpectedAction) {
  const Case& c = GetParam();
  const CommandLineVerdict v = Judge(c.Args);
  EXPECT_EQ(v.What, c.Expected);
  // Branches on the expected action, not the returned one. The check above does not stop the test,
  // so a wrong action also reports the fields that differ.
  switch (c.Expected) {
    case Action::Run:
      EXPECT_EQ(v.Text, "");
      EXPECT_EQ(v.File, c.File);
      break;
    case Action::Help:
    case Action::Version:
      EXPECT_EQ(v.ExitCode, 0);
      break;
    // No row of the table expects Export; its fields are checked in the ExportCommandLine test.
    case Action::Export:
      break;
    case Action::Error:
      EXPECT_EQ(v.ExitCode, 2);
      // One line, naming the program.
      EXPECT_EQ(v.Text.rfind("stickpose: ", 0), 0u) << v.Text;
      // The first newline must also be the last character. An empty text would pass here, since
      // npos equals 0 - 1 in size_t, but the prefix check before it fails on that.
      EXPECT_EQ(v.Text.find('\n'), v.Text.size() - 1) << v.Text;
      break;
  }
}

// The lambda at the end turns Name into the last part of the test's name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Verdict,
    ::testing::Values(
        Case{"None", {}, Action::Run}, Case{"Help", {"--help"}, Action::Help},
        Case{"ShortHelp", {"-h"}, Action::Help}, Case{"Version", {"--version"}, Action::Version},
        Case{"ShortVersion", {"-v"}, Action::Version},
        // Qt's options keep working, with their values, in either dash form.
        Case{"QtPlatform", {"-platform", "offscreen"}, Action::Run},
        Case{"QtPlatformTwoDashes", {"--platform", "wayland"}, Action::Run},
        Case{"QtDisplayAndGeometry", {"-display", ":1", "-geometry", "340x340+0+0"}, Action::Run},
        Case{"QtStyleWithEquals", {"-style=fusion"}, Action::Run},
        Case{"QtFlags", {"-reverse", "-nograb", "-sync"}, Action::Run},
        // A value is not read as an option of ours, even when it looks like one.
        Case{"ValueLooksLikeHelp", {"-title", "--help"}, Action::Run},
        Case{"HelpAfterQtOption", {"-platform", "xcb", "--help"}, Action::Help},
        Case{"FirstDecides", {"--version", "--bogus"}, Action::Version},
        Case{"UnknownLong", {"--bogus"}, Action::Error},
        Case{"UnknownShort", {"-x"}, Action::Error},
        Case{"UnknownAfterQtOption", {"-platform", "xcb", "--bogus"}, Action::Error},
        Case{"HelpWithValue", {"--help=yes"}, Action::Error},
        Case{"QtOptionWithoutValue", {"-platform"}, Action::Error},
        Case{"EqualsOnlyForStyle", {"-platform=xcb"}, Action::Error},
        // One file to open, before or after Qt's options, which keep their values.
        Case{"File", {"scene.stickpose"}, Action::Run, "scene.stickpose"},
        Case{"FileAfterQtOption",
             {"-display", ":1", "/tmp/a b.stickpose"},
             Action::Run,
             "/tmp/a b.stickpose"},
        Case{"FileBeforeQtOption", {"scene", "-platform", "xcb"}, Action::Run, "scene"},
        Case{"HelpAfterFile", {"scene", "--help"}, Action::Help},
        Case{"TwoFiles", {"a.stickpose", "b.stickpose"}, Action::Error},
        Case{"LoneDash", {"-"}, Action::Error}, Case{"DoubleDash", {"--"}, Action::Error},
        Case{"EmptyArgument", {""}, Action::Error}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.Name; });

TEST(CommandLineText, VersionIsTheProjectVersion) {
  // The pieces join at compile time, so STICKPOSE_VERSION has to be a string literal.
  EXPECT_EQ(Judge({"--version"}).Text, "stickpose " STICKPOSE_VERSION "\n");
}

TEST(CommandLineText, HelpStartsWithUsageAndNamesBothOptions) {
  const std::string help = Judge({"-h"}).Text;
  EXPECT_EQ(help.rfind("Usage: stickpose", 0), 0u) << help;
  EXPECT_NE(help.find("--help"), std::string::npos);
  EXPECT_NE(help.find("--version"), std::string::npos);
}

TEST(CommandLineText, ErrorQuotesTheArgument) {
  EXPECT_NE(Judge({"--frobnicate"}).Text.find("'--frobnicate'"), std::string::npos);
}

}  // namespace

namespace {

// --export takes the command line whole: its options, one file, and a refusal of anything else
// with exit code 2, one line saying why and then the export's usage.
TEST(ExportCommandLine, TakesItsOptionsAndRefusesTheRestWithTheUsage) {
  const CommandLineVerdict plain = Judge({"--export", "walk.gif", "walk.stickpose"});
  EXPECT_EQ(plain.What, Action::Export);
  EXPECT_EQ(plain.ExportTo, "walk.gif");
  EXPECT_EQ(plain.File, "walk.stickpose");
  // Without --frames the range reads 1 to 0, a last frame below the first, although a typed "5-2"
  // is refused below.
  EXPECT_EQ(plain.Scale, 1);
  EXPECT_EQ(plain.FirstFrame, 1);
  EXPECT_EQ(plain.LastFrame, 0);
  EXPECT_FALSE(plain.Transparent);
  EXPECT_TRUE(plain.Handles);

  // The file comes first and --export last, which shows that the order is free.
  const CommandLineVerdict all = Judge({"walk.stickpose", "--scale", "3", "--frames", "2-7",
                                        "--transparent", "--no-handles", "--export", "out/"});
  EXPECT_EQ(all.What, Action::Export);
  EXPECT_EQ(all.ExportTo, "out/");
  EXPECT_EQ(all.Scale, 3);
  EXPECT_EQ(all.FirstFrame, 2);
  EXPECT_EQ(all.LastFrame, 7);
  EXPECT_TRUE(all.Transparent);
  EXPECT_FALSE(all.Handles);
  EXPECT_EQ(Judge({"--frames", "4", "--export", "a.png", "b"}).LastFrame, 4);

  struct Wrong {
    const char* name;
    std::vector<const char*> args;
  };
  const Wrong wrongs[] = {
      {"no file", {"--export", "a.gif"}},
      {"two files", {"--export", "a.gif", "b", "c"}},
      {"no value", {"b", "--export"}},
      {"a scale of 5", {"--export", "a.gif", "--scale", "5", "b"}},
      {"a scale of 0", {"--export", "a.gif", "--scale", "0", "b"}},
      {"a scale not a number", {"--export", "a.gif", "--scale", "2x", "b"}},
      {"frames backwards", {"--export", "a.gif", "--frames", "5-2", "b"}},
      {"frame 0", {"--export", "a.gif", "--frames", "0-2", "b"}},
      {"frames not numbers", {"--export", "a.gif", "--frames", "a-b", "b"}},
      {"an unknown option", {"--export", "a.gif", "--loop", "b"}},
      {"Qt's options", {"--export", "a.gif", "-platform", "xcb", "b"}},
      {"--export twice", {"--export", "a.gif", "--export", "c.gif", "b"}},
  };
  for (const Wrong& w : wrongs) {
    SCOPED_TRACE(w.name);
    const CommandLineVerdict v = Judge(w.args);
    EXPECT_EQ(v.What, Action::Error);
    EXPECT_EQ(v.ExitCode, 2);
    EXPECT_EQ(v.Text.rfind("stickpose: ", 0), 0u) << v.Text;
    // Everything after the first newline must be the usage, with nothing added. With no newline,
    // npos + 1 wraps to 0 and the whole text is compared.
    const std::size_t line = v.Text.find('\n');
    EXPECT_EQ(v.Text.substr(line + 1), stickpose::kExportUsage);
  }
}

}  // namespace
