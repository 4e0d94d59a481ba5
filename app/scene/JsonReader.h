// A strict reader of one JSON document (RFC 8259) for text that comes from outside the program:
// whatever it is given, it answers with the document or with one line that says where the text
// breaks and how ("line 3, column 40: nested too deep"), and never throws, recurses without bound
// or reads past the text.
//
// Beyond the RFC it takes NaN, Infinity and -Infinity as values of their own, so that a reader of
// numbers can refuse them as what they are rather than as broken text; it passes over a byte
// order mark in front; and it refuses an object that names one member twice, which would leave
// open which one counts. Numbers keep the text they were written with, so each reader converts
// them once, to the width it stores, with no rounding on the way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// What a JSON value is. NonFinite is NaN, Infinity or -Infinity.
enum class TJsonKind : std::uint8_t { Null, False, True, Number, NonFinite, String, Array, Object };

/// One value of a document. It points into the text it was read from, which must outlive it.
struct TJsonValue {
  TJsonKind Kind = TJsonKind::Null;
  /// A Number's or a NonFinite's text as written; a String's text between its quotes, with its
  /// escapes as written.
  std::string_view Text;
  /// An Array's items in order; an Object's member names (Strings) and values, alternately.
  std::vector<TJsonValue> Items;

  /// The value of the member of that name, or nullptr; nullptr for anything but an object.
  const TJsonValue* Member(std::string_view name) const;
  /// A String's text with its escapes undone, UTF-8.
  std::string String() const;
};

/// Reads `text` as one JSON document with arrays and objects nested at most `maxNesting` deep.
/// True with the document in `out`; else false with the place and the fault in `error`, lines
/// and columns counted from 1 in bytes.
bool ReadJson(std::string_view text, int maxNesting, TJsonValue& out, std::string& error);

/// Reads a Number as the nearest double or float (from its text, rounded once); nullptr when that
/// is a finite number, else what is wrong: "not a number", "not a finite number" (NaN, Infinity,
/// or a number that rounds to infinity without being too large) or "beyond the range of numbers".
const char* ReadJsonNumber(const TJsonValue& v, double& out);
const char* ReadJsonNumber(const TJsonValue& v, float& out);
/// Reads a Number written as a whole number within 64 bits; false for anything else.
bool ReadJsonWhole(const TJsonValue& v, std::int64_t& out);
