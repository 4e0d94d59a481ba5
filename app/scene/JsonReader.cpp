// Sections: escapes, numbers, the reader; then the public functions.
#include "JsonReader.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <set>
#include <system_error>
#include <utility>

namespace {

// Checks JSON text in one forward pass and builds a tree of TJsonValue whose strings and numbers
// stay views of the text, as written. ReadJson makes a JsonReader, whose single cursor pos_ is
// moved by the Read functions as they descend into arrays and objects. The first fault goes
// through Fail, and its false is handed up every level to ReadJson. Conversion comes later: String
// and Member undo escapes with Unescape, and ReadJsonNumber and ReadJsonWhole parse the kept
// digits. Unescape does no checking of its own, so it may be given only text that ReadString has
// accepted.
void PutUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // For example U+00E9 becomes C3 A9: the top bits, 3, go into the lead byte and the low six,
    // 0x29, into the next.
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
  // The subtraction is unsigned, so i must not lie past the end of s. Callers have already seen
  // the 'u' just before i.
  if (s.size() - i < 4) return -1;
  std::int32_t v = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const int d = HexDigit(s[k]);
    if (d < 0) return -1;
    // "00e9" goes 0, 0, 14, 14 * 16 + 9 = 233.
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
    // Stepping past the backslash stays inside raw, because ReadString refuses a backslash without
    // a known escape after it.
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
        std::uint32_t c = static_cast<std::uint32_t>(Hex4(raw, i + 1));
        // Leaves i on the last hex digit; the loop's own step then moves past it.
        i += 4;
        if (c >= 0xD800 && c < 0xDC00) {  // the reader took only whole pairs
          // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low half's digits start
          // three past i, after its backslash and 'u'.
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

// A finite number of that type from v, rounded once from its text; nullptr, or what is wrong.
template <class Number>
const char* ReadNumber(const TJsonValue& v, Number& out) {
  if (v.Kind == TJsonKind::NonFinite) return "not a finite number";
  if (v.Kind != TJsonKind::Number) return "not a number";
  const char* end = v.Text.data() + v.Text.size();
  const auto [p, ec] = std::from_chars(v.Text.data(), end, out);
  // A double given as 1e400 ends here; out then keeps the value it had.
  if (ec == std::errc::result_out_of_range) return "beyond the range of numbers";
  if (ec != std::errc() || p != end || !std::isfinite(out)) return "not a finite number";
  return nullptr;
}

// Reads by recursive descent; nesting is limited, so the recursion is too. The first failure
// names its line and column and stops the reading.
class JsonReader {
 public:
  JsonReader(std::string_view text, int maxNesting) : s_(text), max_nesting_(maxNesting) {
    // An editor may have put a byte order mark in front.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // The document, or false with Error() set.
  bool Read(TJsonValue& out) {
    Space();
    if (!ReadValue(out, 0)) return false;
    Space();
    if (pos_ != s_.size()) return Fail("more text after the end of the document");
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  bool Fail(const char* what) {
    // Keeps the first fault if Fail is called again. The result is false either way, so callers
    // can return it directly.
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
  // The '\0' at the end equals none of the characters callers look for, so they need no separate
  // end test except to choose a message.
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

  void Space() {
    while (!AtEnd() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool Word(std::string_view w) {
    // On a mismatch the cursor stays put, so words can be tried one after another. What follows a
    // word is left to the caller: in "nullx" the x fails there.
    if (s_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  bool ReadValue(TJsonValue& out, int depth) {
    if (AtEnd()) return Fail("the text ends too soon");
    const char c = s_[pos_];
    if (c == '{' || c == '[') {
      // The document itself is at depth 0. With a limit of 2, [[1]] is read and [[[1]]] fails at
      // its third bracket.
      if (depth >= max_nesting_) return Fail("nested too deep");
      return c == '{' ? ReadObject(out, depth + 1) : ReadArray(out, depth + 1);
    }
    if (c == '"') {
      out.Kind = TJsonKind::String;
      return ReadString(out.Text);
    }
    if (Word("true")) {
      out.Kind = TJsonKind::True;
      return true;
    }
    if (Word("false")) {
      out.Kind = TJsonKind::False;
      return true;
    }
    if (Word("null")) {
      out.Kind = TJsonKind::Null;
      return true;
    }
    const std::size_t start = pos_;
    // Has to come before the number test, since -Infinity also starts with a minus and would be
    // refused as a malformed number.
    if (Word("NaN") || Word("Infinity") || Word("-Infinity")) {
      out.Kind = TJsonKind::NonFinite;
      out.Text = s_.substr(start, pos_ - start);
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

  bool ReadNumber(TJsonValue& out) {
    const std::size_t start = pos_;
    if (Peek() == '-') ++pos_;
    // A leading 0 stands alone. Of "012" just the 0 is taken, and the caller then fails on the 1.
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
    out.Kind = TJsonKind::Number;
    out.Text = s_.substr(start, pos_ - start);
    return true;
  }

  bool ReadString(std::string_view& raw) {
    ++pos_;  // the opening quote
    const std::size_t start = pos_;
    for (;;) {
      if (AtEnd()) return Fail("the text ends inside a string");
      // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and count as control
      // characters.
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
        // Past the 'u' and its four digits, which Hex4 has just found to be there.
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
    Space();
    // After a comma the caller must read another item, so a trailing one as in [1,] fails on the
    // bracket with "expected a value".
    more = Peek() == ',';
    if (!more && Peek() != close) {
      if (AtEnd()) return Fail("the text ends too soon");
      return Fail(close == ']' ? "expected ',' or ']'" : "expected ',' or '}'");
    }
    ++pos_;
    Space();
    return true;
  }

  bool ReadArray(TJsonValue& out, int depth) {
    out.Kind = TJsonKind::Array;
    if (Open(']')) return true;
    for (bool more = true; more;) {
      // The item is read in place. The reference to it stays valid because deeper calls add to the
      // item's own list, not to this one.
      out.Items.emplace_back();
      if (!ReadValue(out.Items.back(), depth) || !Next(']', more)) return false;
    }
    return true;
  }

  bool ReadObject(TJsonValue& out, int depth) {
    out.Kind = TJsonKind::Object;
    if (Open('}')) return true;
    // Two members of one name would leave it open which one counts.
    std::set<std::string, std::less<>> keys;
    for (bool more = true; more;) {
      if (AtEnd()) return Fail("the text ends too soon");
      if (Peek() != '"') return Fail("expected a member name in quotes");
      TJsonValue key;
      key.Kind = TJsonKind::String;
      const std::size_t keyAt = pos_;
      if (!ReadString(key.Text)) return false;
      if (!keys.insert(Unescape(key.Text)).second) {
        pos_ = keyAt;
        return Fail("a member name given twice in one object");
      }
      Space();
      if (Peek() != ':') return Fail(AtEnd() ? "the text ends too soon" : "expected ':'");
      ++pos_;
      Space();
      // Name first, then value: Member relies on names at even indexes and values at the odd ones
      // after them.
      out.Items.push_back(std::move(key));
      out.Items.emplace_back();
      if (!ReadValue(out.Items.back(), depth) || !Next('}', more)) return false;
    }
    return true;
  }

  std::string_view s_;
  int max_nesting_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

const TJsonValue* TJsonValue::Member(std::string_view name) const {
  if (Kind != TJsonKind::Object) return nullptr;
  for (std::size_t i = 0; i + 1 < Items.size(); i += 2) {
    const std::string_view key = Items[i].Text;
    // Undoing escapes builds a new string, so a name without a backslash is compared as it stands.
    if (key.find('\\') == std::string_view::npos ? key == name : Unescape(key) == name) {
      return &Items[i + 1];
    }
  }
  return nullptr;
}

std::string TJsonValue::String() const { return Unescape(Text); }

bool ReadJson(std::string_view text, int maxNesting, TJsonValue& out, std::string& error) {
  JsonReader reader(text, maxNesting);
  if (reader.Read(out)) return true;
  // On failure out may already hold the part read before the fault, so callers must not use it.
  error = reader.Error();
  return false;
}

const char* ReadJsonNumber(const TJsonValue& v, double& out) { return ReadNumber(v, out); }

const char* ReadJsonNumber(const TJsonValue& v, float& out) { return ReadNumber(v, out); }

bool ReadJsonWhole(const TJsonValue& v, std::int64_t& out) {
  if (v.Kind != TJsonKind::Number) return false;
  const char* end = v.Text.data() + v.Text.size();
  const auto [p, ec] = std::from_chars(v.Text.data(), end, out);
  // The whole text must be used up: "1.0" and "1e3" stop at the '.' and the 'e' and are refused,
  // and so is a number too large for 64 bits.
  return ec == std::errc() && p == end;
}
