// The JSON reader on its own: what a document reads as, the place and wording of every fault, and
// numbers converted once from their text.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "JsonReader.h"

namespace {

// The fault ReadJson reports for `text`, or "" when it reads.
std::string FaultOf(const std::string& text, int maxNesting = 16) {
  TJsonValue doc;
  std::string error;
  // An empty result stands for success, so a test expects "" for text that must read. That is why
  // the check below insists on a worded fault: a refusal without one would look the same as a
  // success.
  if (ReadJson(text, maxNesting, doc, error)) return "";
  EXPECT_FALSE(error.empty());
  return error;
}

TEST(JsonReader, ReadsEveryKindOfValueAndKeepsNumbersAsWritten) {
  const std::string text =
      "\xEF\xBB\xBF {\"list\": [1, -2.50e+3, \"x\\u00e9\\n\", true, false, null, NaN, -Infinity],"
      " \"\\u006fbject\": {}, \"smile\": \"\\ud83d\\ude00\"}\n";
  TJsonValue doc;
  std::string error;
  ASSERT_TRUE(ReadJson(text, 16, doc, error)) << error;
  ASSERT_EQ(doc.Kind, TJsonKind::Object);
  // Three members give six items, since a member's name and its value each take a place.
  ASSERT_EQ(doc.Items.size(), 6u);

  const TJsonValue* list = doc.Member("list");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Kind, TJsonKind::Array);
  // Text is expected as it stands in the document: -2.50e+3 keeps its trailing zero and plus sign,
  // and the string keeps its escapes. The literals true, false and null leave it empty.
  const struct {
    TJsonKind kind;
    const char* text;
  } items[] = {{TJsonKind::Number, "1"},
               {TJsonKind::Number, "-2.50e+3"},
               {TJsonKind::String, "x\\u00e9\\n"},
               {TJsonKind::True, ""},
               {TJsonKind::False, ""},
               {TJsonKind::Null, ""},
               {TJsonKind::NonFinite, "NaN"},
               {TJsonKind::NonFinite, "-Infinity"}};
  // This has to stop the test on a mismatch, because the loop below indexes both lists by the same
  // counter.
  ASSERT_EQ(list->Items.size(), std::size(items));
  for (std::size_t i = 0; i < std::size(items); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list->Items[i].Kind, items[i].kind);
    EXPECT_EQ(list->Items[i].Text, items[i].text);
  }
  EXPECT_EQ(list->Items[2].String(), "x\xC3\xA9\n");

  // A member is found by its name with the escapes undone.
  const TJsonValue* object = doc.Member("object");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Kind, TJsonKind::Object);
  EXPECT_TRUE(object->Items.empty());
  ASSERT_NE(doc.Member("smile"), nullptr);
  // The halves d83d and de00 combine to U+1F600, which is four bytes in UTF-8.
  EXPECT_EQ(doc.Member("smile")->String(), "\xF0\x9F\x98\x80")
      << "a surrogate pair is one character";
  EXPECT_EQ(doc.Member("missing"), nullptr);
  EXPECT_EQ(list->Member("list"), nullptr) << "an array has no members";
}

TEST(JsonReader, NamesTheLineColumnAndFaultOfEveryBrokenText) {
  struct Case {
    const char* name;
    std::string text;
    const char* fault;
  };
  // Lines and columns count from 1, and text that ends too soon is faulted one column past its
  // last character: "[1, 2" has five characters, so column 6. A repeated member is placed at the
  // opening quote of its second name, a lone surrogate just after its four digits. In "01" the
  // zero is a complete number, so the 1 counts as further text.
  const Case cases[] = {
      {"nothing", "", "line 1, column 1: the text ends too soon"},
      {"only blanks", " \n ", "line 2, column 2: the text ends too soon"},
      {"a word", "nope", "line 1, column 1: expected a value"},
      {"a trailing comma", "[1,]", "line 1, column 4: expected a value"},
      {"a missing comma", "[1 2]", "line 1, column 4: expected ',' or ']'"},
      {"an unclosed list", "[1, 2", "line 1, column 6: the text ends too soon"},
      {"an unclosed object", "{\"a\": 1", "line 1, column 8: the text ends too soon"},
      {"no colon", "{\"a\" 1}", "line 1, column 6: expected ':'"},
      {"a name without quotes", "{a: 1}", "line 1, column 2: expected a member name in quotes"},
      {"a member twice", "{\"a\": 1, \"b\": 2, \"a\": 3}",
       "line 1, column 18: a member name given twice in one object"},
      {"a member twice, once escaped", "{\"a\": 1, \"\\u0061\": 2}",
       "line 1, column 10: a member name given twice in one object"},
      {"the same name in two objects", "[{\"a\": 1}, {\"a\": 2}]", ""},
      {"an unclosed string", "\"abc", "line 1, column 5: the text ends inside a string"},
      {"a tab in a string", "\"a\tb\"", "line 1, column 3: a control character inside a string"},
      {"an unknown escape", "\"\\x\"", "line 1, column 3: an unknown escape in a string"},
      {"a short \\u escape", "\"\\u12\"", "line 1, column 3: a malformed \\u escape"},
      {"a lone low surrogate", "\"\\udc00\"", "line 1, column 8: a lone surrogate in a \\u escape"},
      {"a high surrogate alone", "\"\\ud800x\"",
       "line 1, column 8: a lone surrogate in a \\u escape"},
      {"a minus alone", "-", "line 1, column 2: a malformed number"},
      {"no digit after the point", "1.", "line 1, column 3: a malformed number"},
      {"no digit in the exponent", "1e+", "line 1, column 4: a malformed number"},
      {"a leading zero", "01", "line 1, column 2: more text after the end of the document"},
      {"two documents", "[1]\n[2]", "line 2, column 1: more text after the end of the document"},
      {"a fault on a later line", "[\n  1,\n  ]", "line 3, column 3: expected a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FaultOf(c.text), c.fault);
  }
}

// The limit counts arrays and objects alike; far deeper text stops at the limit, so the reader's
// recursion stays within it whatever it is given.
TEST(JsonReader, RefusesNestingBeyondItsLimitAtTheFirstBracketTooDeep) {
  // Array, object, array make exactly three levels, which a limit of 3 allows. One more bracket,
  // at column 9 of the next text, is the fourth level.
  EXPECT_EQ(FaultOf("[{\"a\": [1]}]", 3), "");
  EXPECT_EQ(FaultOf("[{\"a\": [[1]]}]", 3), "line 1, column 9: nested too deep");
  EXPECT_EQ(FaultOf(std::string(1000000, '['), 16), "line 1, column 17: nested too deep");
  // With a limit of 0 even the outermost bracket is refused.
  EXPECT_EQ(FaultOf("[1]", 0), "line 1, column 1: nested too deep");
}

// Each number is rounded once, from its text to the width asked for: a float read through a
// double would round twice and, just above a halfway point, land on the wrong side.
TEST(JsonReader, NumbersAreRoundedOnceFromTheirTextOrSayWhatIsWrong) {
  // A nesting limit of 1 lets the "[1]" case below be read, so that the refusal comes from the
  // number conversion and not from the reader. The check is an EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  const auto number = [](const std::string& text) {
    TJsonValue v;
    std::string error;
    EXPECT_TRUE(ReadJson(text, 1, v, error)) << error;
    return v;
  };
  float f = 0;
  // The text lies 1e-25 above 1 + 2^-24, the midpoint between 1 and the next float. A double would
  // drop that excess, and the tie would then round to even, giving 1. A null result means the
  // conversion succeeded.
  EXPECT_EQ(ReadJsonNumber(number("1.0000000596046447753906251"), f), nullptr);
  EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
  double d = 0;
  EXPECT_EQ(ReadJsonNumber(number("-0"), d), nullptr);
  // The sign bit is tested because -0 compares equal to 0.
  EXPECT_TRUE(std::signbit(d));
  EXPECT_EQ(ReadJsonNumber(number("4.9406564584124654e-324"), d), nullptr);
  // The smallest subnormal double must still be accepted, whereas 1e-400 below, which would round
  // to zero, is refused.
  EXPECT_EQ(d, std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(ReadJsonNumber(number("0.1"), d), nullptr);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(0.1));

  struct Case {
    const char* text;
    const char* asDouble;
    const char* asFloat;
  };
  // A null entry means the conversion must succeed: 3.5e38 fits a double but exceeds the largest
  // float, about 3.4e38.
  const Case refused[] = {
      {"\"1\"", "not a number", "not a number"},
      {"[1]", "not a number", "not a number"},
      {"NaN", "not a finite number", "not a finite number"},
      {"-Infinity", "not a finite number", "not a finite number"},
      {"1e400", "beyond the range of numbers", "beyond the range of numbers"},
      {"1e-400", "beyond the range of numbers", "beyond the range of numbers"},
      {"3.5e38", nullptr, "beyond the range of numbers"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.text);
    const TJsonValue v = number(c.text);
    const char* asDouble = ReadJsonNumber(v, d);
    const char* asFloat = ReadJsonNumber(v, f);
    // EXPECT_STREQ takes null pointers, and null equals only null, so one check covers both
    // success and refusal.
    EXPECT_STREQ(asDouble, c.asDouble);
    EXPECT_STREQ(asFloat, c.asFloat);
  }

  std::int64_t whole = 0;
  // The lowest 64-bit value has no positive counterpart, so reading the digits first and negating
  // afterwards would overflow.
  EXPECT_TRUE(ReadJsonWhole(number("-9223372036854775808"), whole));
  EXPECT_EQ(whole, std::numeric_limits<std::int64_t>::min());
  // The first text is one past the largest 64-bit value. 1.0 and 1e2 are whole in value but are
  // refused for being written with a point or an exponent.
  for (const char* text : {"9223372036854775808", "1.0", "1e2", "\"1\"", "true"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ReadJsonWhole(number(text), whole));
  }
}

}  // namespace
