// Sections: writing, the JSON reader, reading a pose from the JSON, checking it against the
// figures.
#include "PoseText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <system_error>

#include "Numeric.h"

namespace {

// ---- Writing ----

// The shortest text that reads back to the same bits (to_chars without a format), for doubles and
// for floats alike.
template <class Number>
void PutNumber(std::string& out, Number v) {
  // The longest text this gives, such as -2.2250738585072014e-308, has 24 characters, so the
  // buffer holds any and ec needs no look. The shorter of plain and exponent form is written:
  // 100000 becomes 1e+05, which ReadNumber takes as well.
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

void PutList(std::string& out, const std::vector<double>& values) {
  // No values give [], which Open takes back as an empty list.
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ", ";
    PutNumber(out, values[i]);
  }
  out += ']';
}

// ---- The JSON reader ----

enum class Kind : std::uint8_t { Null, False, True, Number, NonFinite, String, Array, Object };

// A value of the document. Numbers and strings keep their text as written (a string without its
// quotes, escapes undone only when asked); an object holds its keys and values alternately.
struct Value {
  Kind kind = Kind::Null;
  // A view into the text given to JsonReader, so a Value must not outlive that text. ParsePoseText
  // copies what it keeps into a TPoseRead before it returns.
  std::string_view text;
  std::vector<Value> items;
};

// Cuts a code point into groups of six bits behind a lead byte that tells the length: U+20AC
// becomes 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, that is E2 82 AC. What ReadString lets through is at
// most 0x10FFFF and never a surrogate.
void PutUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at s[i], or -1.
std::int32_t Hex4(std::string_view s, std::size_t i) {
  // The subtraction is unsigned, so i must be at most s.size(); the callers pass the place just
  // behind a 'u' they have seen.
  if (s.size() - i < 4) return -1;
  std::int32_t v = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const int d = HexDigit(s[k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// The text of a string the reader has taken, escapes undone.
std::string Unescape(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    const char e = raw[++i];
    switch (e) {
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        // i is on the 'u', so the digits begin at i + 1. The step of 4 leaves i on the last digit,
        // and the loop's own step goes past it.
        std::uint32_t c = static_cast<std::uint32_t>(Hex4(raw, i + 1));
        i += 4;
        if (c >= 0xD800 && c < 0xDC00) {  // the reader took only whole pairs
          c = 0x10000 + ((c - 0xD800) << 10) +
              (static_cast<std::uint32_t>(Hex4(raw, i + 3)) - 0xDC00);
          i += 6;
        }
        PutUtf8(out, c);
        break;
      }
      default:
        out += e;
        break;  // " \ /
    }
  }
  return out;
}

// A strict reader of one JSON document (RFC 8259), which also takes NaN, Infinity and -Infinity
// as numbers so that a pose holding them is refused for what they are, not as broken text.
// Nesting is limited, so the recursion is too; a failure names the line and column.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {
    // An editor may have put a byte order mark in front.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // The document, or false with Error() set.
  bool Read(Value& out) {
    Space();
    if (!ReadValue(out, 0)) return false;
    Space();
    // A document is one value with white space round it, so {} {} is refused here, and so is a
    // comma after the last brace.
    if (pos_ != s_.size()) return Fail("more text after the end of the document");
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  // Returns false whatever happens, so that a caller can write return Fail(...). The first message
  // stays. The place is counted from the start of the text only now, so reading keeps no line
  // count; the column counts bytes, a letter of two bytes as two.
  bool Fail(const char* what) {
    if (!error_.empty()) return false;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
    return false;
  }

  bool AtEnd() const { return pos_ >= s_.size(); }
  // The '\0' at the end matches none of the characters the callers look for, so they can compare
  // without asking AtEnd first.
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

  void Space() {
    while (!AtEnd() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool Word(std::string_view w) {
    // Does not look at what follows the word: nullx is taken as null, and the x then fails in Next
    // or at the end of Read. pos_ moves only on a match, so ReadValue can try one word after
    // another.
    if (s_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  bool ReadValue(Value& out, int depth) {
    if (AtEnd()) return Fail("the text ends too soon");
    const char c = s_[pos_];
    if (c == '{' || c == '[') {
      // The outermost bracket is at depth 0, so kMaxPoseNesting brackets may be open at once and
      // the next is refused. This bounds the stack used by ReadValue, ReadArray and ReadObject,
      // which call each other, and by the destruction of the nested Values.
      if (depth >= kMaxPoseNesting) return Fail("nested too deep");
      return c == '{' ? ReadObject(out, depth + 1) : ReadArray(out, depth + 1);
    }
    if (c == '"') {
      out.kind = Kind::String;
      return ReadString(out.text);
    }
    if (Word("true")) {
      out.kind = Kind::True;
      return true;
    }
    if (Word("false")) {
      out.kind = Kind::False;
      return true;
    }
    if (Word("null")) {
      out.kind = Kind::Null;
      return true;
    }
    const std::size_t start = pos_;
    if (Word("NaN") || Word("Infinity") || Word("-Infinity")) {
      out.kind = Kind::NonFinite;
      out.text = s_.substr(start, pos_ - start);
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber(out);
    return Fail("expected a value");
  }

  bool Digits() {
    const std::size_t start = pos_;
    while (!AtEnd() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    return pos_ != start;
  }

  // Checks the grammar only and keeps the text; the conversion waits until the wanted type is
  // known, float for Scale, double for coordinates, whole for TypeIndex.
  bool ReadNumber(Value& out) {
    const std::size_t start = pos_;
    if (Peek() == '-') ++pos_;
    // A leading 0 stands alone before the point or exponent. Of 01 only the 0 is taken, and the 1
    // left over makes Next or Read fail.
    if (Peek() == '0') {
      ++pos_;
    } else if (!Digits()) {
      return Fail("a malformed number");
    }
    if (Peek() == '.') {
      ++pos_;
      if (!Digits()) return Fail("a malformed number");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (!Digits()) return Fail("a malformed number");
    }
    out.kind = Kind::Number;
    out.text = s_.substr(start, pos_ - start);
    return true;
  }

  // Finds the end of the string and checks each escape on the way, but undoes none: raw stays a
  // view of the text as written. Unescape relies on these checks, so an escape added here needs a
  // case there, unless it stands for itself.
  bool ReadString(std::string_view& raw) {
    ++pos_;  // the opening quote
    const std::size_t start = pos_;
    for (;;) {
      if (AtEnd()) return Fail("the text ends inside a string");
      // Unsigned, because where char is signed the bytes of a letter beyond ASCII are negative and
      // would pass for control characters below 0x20.
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') break;
      if (c < 0x20) return Fail("a control character inside a string");
      if (c != '\\') {
        ++pos_;
        continue;
      }
      ++pos_;
      const char e = Peek();
      if (e == 'u') {
        const std::int32_t u = Hex4(s_, pos_ + 1);
        if (u < 0) return Fail("a malformed \\u escape");
        pos_ += 5;
        if (u >= 0xDC00 && u < 0xE000) return Fail("a lone surrogate in a \\u escape");
        if (u >= 0xD800 && u < 0xDC00) {
          const std::int32_t low = s_.substr(pos_, 2) == "\\u" ? Hex4(s_, pos_ + 2) : -1;
          if (low < 0xDC00 || low >= 0xE000) return Fail("a lone surrogate in a \\u escape");
          pos_ += 6;
        }
      } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' ||
                 e == 'r' || e == 't') {
        ++pos_;
      } else {
        return Fail("an unknown escape in a string");
      }
    }
    raw = s_.substr(start, pos_ - start);
    ++pos_;  // the closing quote
    return true;
  }

  // Takes a list's or an object's opening bracket, and its closing one if it comes next: whether
  // the list is empty.
  bool Open(char close) {
    ++pos_;
    Space();
    if (Peek() != close) return false;
    ++pos_;
    return true;
  }

  // After an item: takes the ',' that says more follow, or the closing bracket; fails on
  // anything else.
  bool Next(char close, bool& more) {
    // With a ',' more becomes true and the caller reads another item. With the closing bracket it
    // becomes false and the caller's loop ends; either character is taken, with the space after
    // it.
    Space();
    more = Peek() == ',';
    if (!more && Peek() != close) {
      if (AtEnd()) return Fail("the text ends too soon");
      return Fail(close == ']' ? "expected ',' or ']'" : "expected ',' or '}'");
    }
    ++pos_;
    Space();
    return true;
  }

  bool ReadArray(Value& out, int depth) {
    out.kind = Kind::Array;
    if (Open(']')) return true;
    for (bool more = true; more;) {
      // The item is added empty and filled in place. Reading it adds to its own items, not to this
      // list, so the reference from back() holds during the recursion. After a ',' a value must
      // follow: [1,] fails on the ']'.
      out.items.emplace_back();
      if (!ReadValue(out.items.back(), depth) || !Next(']', more)) return false;
    }
    return true;
  }

  bool ReadObject(Value& out, int depth) {
    out.kind = Kind::Object;
    if (Open('}')) return true;
    // Two members of one name would leave it open which one counts.
    std::set<std::string, std::less<>> keys;
    for (bool more = true; more;) {
      if (AtEnd()) return Fail("the text ends too soon");
      if (Peek() != '"') return Fail("expected a member name in quotes");
      Value key;
      key.kind = Kind::String;
      // Kept so that the message for a repeated name points at the name's opening quote, not
      // behind it.
      const std::size_t keyAt = pos_;
      if (!ReadString(key.text)) return false;
      if (!keys.insert(Unescape(key.text)).second) {
        pos_ = keyAt;
        return Fail("a member name given twice in one object");
      }
      Space();
      if (Peek() != ':') return Fail(AtEnd() ? "the text ends too soon" : "expected ':'");
      ++pos_;
      Space();
      // Key and value go in as a pair, key first; Member steps through items by two and counts on
      // this order.
      out.items.push_back(std::move(key));
      out.items.emplace_back();
      if (!ReadValue(out.items.back(), depth) || !Next('}', more)) return false;
    }
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::string error_;
};

// ---- Reading a pose from the JSON ----

constexpr const char* kNotAPose = "This is not a stickpose pose";

// The member of that name in an object, or nullptr.
const Value* Member(const Value& object, std::string_view name) {
  // Works on an object's items only, since in an array the odd places would pass for values;
  // callers check the kind first. Names nobody asks for are passed over, so extra members do no
  // harm.
  for (std::size_t i = 0; i + 1 < object.items.size(); i += 2) {
    const std::string_view key = object.items[i].text;
    // Only a key with a backslash needs the copy Unescape makes; the others are compared in place.
    if (key.find('\\') == std::string_view::npos ? key == name : Unescape(key) == name) {
      return &object.items[i + 1];
    }
  }
  return nullptr;
}

// A number's text for a message: short ones as written.
std::string Shown(std::string_view text) {
  // 24 characters leave room for any double PutNumber writes; a longer text is cut to 20 and the
  // dots.
  if (text.size() <= 24) return std::string(text);
  return std::string(text.substr(0, 20)) + "...";
}

// Reads a finite number of that type from v; nullptr when it is one, else what is wrong.
template <class Number>
const char* ReadNumber(const Value& v, Number& out) {
  if (v.kind == Kind::NonFinite) return "not a finite number";
  if (v.kind != Kind::Number) return "not a number";
  const char* end = v.text.data() + v.text.size();
  // Converted straight to Number, as a float that went by way of a double could be rounded twice.
  // The range is that type's own: 1e39 is fine for a coordinate but too much for a float.
  const auto [p, ec] = std::from_chars(v.text.data(), end, out);
  if (ec == std::errc::result_out_of_range) return "beyond the range of numbers";
  if (ec != std::errc() || p != end || !std::isfinite(out)) return "not a finite number";
  return nullptr;
}

// Reads a whole number; false when v is not one (or lies beyond 64 bits).
bool ReadWhole(const Value& v, std::int64_t& out) {
  if (v.kind != Kind::Number) return false;
  const char* end = v.text.data() + v.text.size();
  const auto [p, ec] = std::from_chars(v.text.data(), end, out);
  // p must have reached the end: from_chars stops at the point of 1.0 or the e of 1e2, so neither
  // counts as whole. out may have been set even when this returns false.
  return ec == std::errc() && p == end;
}

// Reads the list `name` of figure `where` into out: numbers within +-bound, each called `item` in
// a message, which says `beyond` for one outside the bound.
bool ReadDoubles(const Value& list, const std::string& where, const char* name, const char* item,
                 double bound, const char* beyond, std::vector<double>& out, std::string& error) {
  if (list.kind != Kind::Array) {
    error = where + ", " + name + ": not a list of numbers";
    return false;
  }
  out.resize(list.items.size());
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const char* wrong = ReadNumber(list.items[i], out[i]);
    // The bound itself is allowed. ReadNumber's own complaint goes first, so beyond is said only
    // of a finite number.
    if (wrong == nullptr && !(std::fabs(out[i]) <= bound)) wrong = beyond;
    if (wrong != nullptr) {
      error = where + ", " + item + " " + std::to_string(i + 1) + ": " + wrong;
      return false;
    }
  }
  return true;
}

bool ReadPoints(const Value& list, const std::string& where, std::vector<TRealPoint>& out,
                std::string& error) {
  if (list.kind != Kind::Array) {
    error = where + ", Points: not a list of [x, y] pairs";
    return false;
  }
  out.resize(list.items.size());
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const std::string point = where + ", point " + std::to_string(i + 1);
    const Value& pair = list.items[i];
    // The size is checked before the loop below takes items 0 and 1.
    if (pair.kind != Kind::Array || pair.items.size() != 2) {
      error = point + ": not an [x, y] pair";
      return false;
    }
    double* const xy[2] = {&out[i].X, &out[i].Y};
    for (int k = 0; k < 2; ++k) {
      const char* wrong = ReadNumber(pair.items[k], *xy[k]);
      if (wrong == nullptr && !(std::fabs(*xy[k]) <= kMaxPoseCoordinate)) {
        // The figure in this message is written out by hand and has to change along with
        // kMaxPoseCoordinate.
        wrong = "beyond 10000000 pixels";
      }
      if (wrong != nullptr) {
        error = point + ": " + wrong;
        return false;
      }
    }
  }
  return true;
}

bool ReadFigure(const Value& v, std::size_t index, TFigurePose& out, std::string& error) {
  const std::string where = "Figure " + std::to_string(index + 1);
  if (v.kind != Kind::Object) {
    error = where + ": not an object";
    return false;
  }
  const char* const names[] = {"TypeIndex", "Scale", "Points", "Angles", "Bends"};
  const Value* members[5];
  for (int k = 0; k < 5; ++k) {
    // All five members are looked up before any is read, so a missing one is reported ahead of a
    // wrong value in another.
    members[k] = Member(v, names[k]);
    if (members[k] == nullptr) {
      error = where + ": no \"" + names[k] + "\"";
      return false;
    }
  }
  std::int64_t type = 0;
  // The range is checked on the 64-bit value, before the cast to eight bits would turn 256 into 0.
  if (!ReadWhole(*members[0], type) || type < 0 || type > 255) {
    error = where + ", TypeIndex: not a whole number from 0 to 255";
    return false;
  }
  out.TypeIndex = static_cast<std::uint8_t>(type);
  if (const char* wrong = ReadNumber(*members[1], out.Scale)) {
    error = where + ", Scale: " + wrong;
    return false;
  }
  // The && stops at the first list that fails, so error holds that one's message. The limits named
  // in the texts repeat kMaxPoseAngle and kMaxPoseBend and must change with them.
  return ReadPoints(*members[2], where, out.Points, error) &&
         ReadDoubles(*members[3], where, "Angles", "angle", kMaxPoseAngle,
                     "beyond 1000000000 radians", out.Angles, error) &&
         ReadDoubles(*members[4], where, "Bends", "bend", kMaxPoseBend, "more than a full turn",
                     out.Bends, error);
}

TPoseRead Refused(std::string message) {
  TPoseRead read;
  read.Error = std::move(message);
  return read;
}

// ---- Checking against the figures ----

// A distance for a message, to three digits.
std::string Pixels(double v) {
  char buf[32];
  // Three significant digits, not three decimals: 0.012345 gives 0.0123, and 1234.5 gives
  // 1.23e+03.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 3);
  return std::string(buf, end);
}

// Returns what is wrong, or an empty string. The order matters: type and counts are settled before
// the loop at the end uses them as indices.
std::string CheckFigure(const TFigurePose& pose, const TFigure& figure, std::size_t index) {
  const std::string where = "Figure " + std::to_string(index + 1);
  if (pose.TypeIndex >= FigureTypes.size()) {
    return where + ": there is no figure type " + std::to_string(pose.TypeIndex);
  }
  if (pose.TypeIndex != figure.TypeIndex) {
    return where + " is of type " + std::to_string(figure.TypeIndex) + ", not " +
           std::to_string(pose.TypeIndex);
  }
  // An exact comparison holds because PutNumber writes a float so that it reads back to the same
  // bits. The message shows both in that form, so two unequal scales never look alike.
  if (pose.Scale != figure.Scale) {
    std::string scales = where + " has scale ";
    PutNumber(scales, figure.Scale);
    scales += "; the pose gives ";
    PutNumber(scales, pose.Scale);
    return scales;
  }
  const TFigureType& type = FigureTypes[figure.TypeIndex];
  const std::size_t n = type.SegmentCount;
  // One point more than segments: the root, then the end of each segment. Without this check the
  // loop below could index past the pose's lists.
  const struct {
    const char* what;
    std::size_t given, wanted;
  } counts[] = {{"points", pose.Points.size(), n + 1},
                {"angles", pose.Angles.size(), n},
                {"bends", pose.Bends.size(), n}};
  for (const auto& c : counts) {
    if (c.given != c.wanted) {
      return where + " has " + std::to_string(c.wanted) + " " + c.what + "; the pose gives " +
             std::to_string(c.given);
    }
  }
  // Each segment is measured from its start as the pose gives it, so small errors do not add up
  // along a limb. Nothing is compared with where the figure stands now: a pose in another place
  // passes if it hangs together.
  for (std::size_t i = 0; i < n; ++i) {
    const TSegmentStruct& seg = type.Segments[i];
    const TRealPoint S = pose.Points[seg.StartVertex];
    const TRealPoint E = pose.Points[seg.EndVertex];
    const double L = static_cast<double>(seg.Length) * figure.Scale;
    const TRealPoint want = SegmentEnd(S, pose.Angles[i], pose.Bends[i], L);
    // The larger of the differences in X and Y, not the straight distance: an end at (103, 50)
    // wanted at (100, 54) is off by 4.
    const double off =
        static_cast<double>(std::max(std::fabs(Ext{E.X} - want.X), std::fabs(Ext{E.Y} - want.Y)));
    // Rounding error grows with the numbers worked with, so the tolerance does too. A start at (3,
    // 4000) and a length of 50 give a size of 4000; the 1.0 keeps the tolerance from shrinking to
    // nothing near the origin.
    const double size = std::max({1.0, std::fabs(S.X), std::fabs(S.Y), L});
    // Written as a negation so that a NaN in off, for which every comparison is false, is refused
    // too.
    if (!(off <= kPoseEndTolerance * size)) {
      return where + ", point " + std::to_string(seg.EndVertex + 1) + ": not where segment " +
             std::to_string(i + 1) + " ends (" + Pixels(off) + " pixels away)";
    }
  }
  return {};
}

}  // namespace

// Writes the members ParsePoseText and ReadFigure look up, under the same names; a name changed
// here must change there. Without figures the list is empty and still valid JSON.
std::string PoseText(const std::vector<TFigure>& figures) {
  std::string out = "{\n  \"format\": \"";
  out += kPoseFormatName;
  out += "\",\n  \"version\": ";
  out += std::to_string(kPoseFormatVersion);
  out += ",\n  \"figures\": [\n";
  for (std::size_t k = 0; k < figures.size(); ++k) {
    const TFigure& f = figures[k];
    out += "    {\n      \"TypeIndex\": ";
    out += std::to_string(f.TypeIndex);
    out += ",\n      \"Scale\": ";
    // Passed as the float it is: 0.1f is written 0.1, where a double made of it would give
    // 0.10000000149011612.
    PutNumber(out, f.Scale);
    out += ",\n      \"Points\": [";
    for (std::size_t i = 0; i < f.Points.size(); ++i) {
      out += i == 0 ? "\n        [" : ",\n        [";
      PutNumber(out, f.Points[i].X);
      out += ", ";
      PutNumber(out, f.Points[i].Y);
      out += ']';
    }
    out += "\n      ],\n      \"Angles\": ";
    PutList(out, f.Angles);
    out += ",\n      \"Bends\": ";
    PutList(out, f.Bends);
    // The comma goes only between figures, as the reader refuses one before the closing bracket.
    out += k + 1 < figures.size() ? "\n    },\n" : "\n    }\n";
  }
  out += "  ]\n}\n";
  return out;
}

// Checks the text alone, without the window's figures: size, JSON, format, version, then the
// figures in order. The result has either figures and no Error, or an Error and no figures; an
// empty list is no error at this stage.
TPoseRead ParsePoseText(std::string_view text) {
  // Comes first so that the time and memory spent on reading are bounded.
  if (text.size() > kMaxPoseTextBytes) {
    return Refused("The text is too long for a pose (" + std::to_string(text.size()) +
                   " bytes; a pose has at most " + std::to_string(kMaxPoseTextBytes) + ")");
  }
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return Refused(std::string(kNotAPose) + ": the text is empty");
  }
  Value doc;
  JsonReader reader(text);
  if (!reader.Read(doc)) {
    return Refused(std::string(kNotAPose) + ": not JSON (" + reader.Error() + ")");
  }
  if (doc.kind != Kind::Object) return Refused(kNotAPose);
  // The format is asked for before anything else, so that JSON of some other kind is told that it
  // is no pose, not that a member is missing.
  const Value* format = Member(doc, "format");
  if (format == nullptr || format->kind != Kind::String ||
      Unescape(format->text) != kPoseFormatName) {
    return Refused(kNotAPose);
  }
  const Value* version = Member(doc, "version");
  if (version == nullptr) return Refused("The pose has no version");
  std::int64_t v = 0;
  // v means something only when whole is true: a version of 1.5 leaves 1 in it.
  const bool whole = ReadWhole(*version, v);
  const std::string readable = " this one reads version " + std::to_string(kPoseFormatVersion);
  // Judged before the figures are looked at, so a later version that lays them out differently is
  // still refused for its version.
  if (whole && v > kPoseFormatVersion) {
    return Refused("Made by a newer version (" + std::to_string(v) + ");" + readable);
  }
  if (!whole || v < 1) {
    // Only a number is quoted, cut short by Shown; for a string or a list the message goes
    // without.
    return Refused("The pose's version " +
                   (version->kind == Kind::Number ? "(" + Shown(version->text) + ") " : "") +
                   "is not one that exists;" + readable);
  }
  const Value* list = Member(doc, "figures");
  if (list == nullptr || list->kind != Kind::Array) {
    return Refused("The pose has no list of figures");
  }
  TPoseRead read;
  read.Figures.resize(list->items.size());
  for (std::size_t k = 0; k < list->items.size(); ++k) {
    if (!ReadFigure(list->items[k], k, read.Figures[k], read.Error)) {
      // Drops the figures already read along with the half-filled one, so that no part of a
      // refused pose gets out.
      read.Figures.clear();
      return read;
    }
  }
  return read;
}

std::string CheckPose(const std::vector<TFigurePose>& pose, const std::vector<TFigure>& figures) {
  // Figures are matched by their place in the list, so the counts must agree before the loop
  // indexes both. The first figure that does not fit ends the check.
  if (pose.size() != figures.size()) {
    return "The pose holds " + std::to_string(pose.size()) + " figures; the window has " +
           std::to_string(figures.size());
  }
  for (std::size_t k = 0; k < pose.size(); ++k) {
    std::string wrong = CheckFigure(pose[k], figures[k], k);
    if (!wrong.empty()) return wrong;
  }
  return {};
}

// Parses, then checks against the figures, which are only read. A caller needs to look at Error
// alone: when it is set Figures is empty, even if the text parsed and only CheckPose refused it.
TPoseRead ReadPose(std::string_view text, const std::vector<TFigure>& figures) {
  TPoseRead read = ParsePoseText(text);
  if (read.Error.empty()) read.Error = CheckPose(read.Figures, figures);
  if (!read.Error.empty()) read.Figures.clear();
  return read;
}
