// The keys a user reads about are the keys the window answers: every chord of the table of
// commands is named in --help and in the man page, and every chord those and the metainfo name
// is one the table has.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "CommandLine.h"
#include "Commands.h"

namespace {

std::string Contents(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Help() {
  const char* argv[] = {"stickpose", "--help"};
  return stickpose::JudgeCommandLine(2, argv).Text;
}

bool ChordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+';
}

// Whether `name` stands in `text` as a whole chord: "Ctrl+S" not as the start of "Ctrl+Shift".
bool Names(const std::string& text, const std::string& name) {
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const bool before = at == 0 || !ChordCharacter(text[at - 1]);
    const std::size_t end = at + name.size();
    const bool after = end == text.size() || !ChordCharacter(text[end]);
    if (before && after) return true;
  }
  return false;
}

std::set<std::string> TableChords() {
  std::set<std::string> names;
  for (const TCommandChord& c : CommandChords()) names.insert(c.Name);
  return names;
}

// Every "Ctrl+...", "Shift+..." or "Alt+..." a text names.
std::set<std::string> ChordsNamedIn(const std::string& text) {
  static const std::regex chord(R"((?:Ctrl|Shift|Alt)(?:\+[A-Za-z0-9]+)+)");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), chord); it != std::sregex_iterator();
       ++it) {
    found.insert(it->str());
  }
  return found;
}

TEST(DocumentedKeys, EveryChordOfTheTableIsInTheHelpAndTheManPage) {
  const std::string help = Help();
  const std::string man = Contents(STICKPOSE_MAN_PAGE);
  ASSERT_FALSE(man.empty());
  for (const std::string& name : TableChords()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Names(help, name)) << "missing from --help";
    EXPECT_TRUE(Names(man, name)) << "missing from the man page";
  }
}

TEST(DocumentedKeys, EveryChordTheTextsNameIsInTheTable) {
  const std::set<std::string> table = TableChords();
  const struct {
    const char* what;
    std::string text;
  } texts[] = {{"--help", Help()},
               {"the man page", Contents(STICKPOSE_MAN_PAGE)},
               {"the metainfo", Contents(STICKPOSE_METAINFO)}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.what);
    ASSERT_FALSE(t.text.empty());
    for (const std::string& named : ChordsNamedIn(t.text)) {
      EXPECT_TRUE(table.count(named) != 0) << named << " is not a key of the window";
    }
  }
}

}  // namespace
