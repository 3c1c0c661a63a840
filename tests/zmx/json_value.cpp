/*
 * Turns a JSON text into a tree of JsonValue nodes and reads figures back out of it. A Parser
 * walks the text once with a single cursor, i_, and parse() calls itself for each nested value.
 * Errors in the text and failed look-ups in the finished tree both come out as std::runtime_error.
 */
#include "zmx/json_value.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "support/test_support.h"

namespace zmx_test {

namespace {

class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  JsonValue document() {
    JsonValue value = parse();
    // Anything but white space after the value is an error, so "1 2" fails at byte 2.
    skip();
    if (i_ != s_.size()) fail();
    return value;
  }

 private:
  // Only a reference, so the text must outlive the parser; parse_json keeps both within one
  // expression.
  const std::string& s_;
  std::size_t i_ = 0;

  [[noreturn]] void fail() { throw std::runtime_error("not JSON at byte " + std::to_string(i_)); }
  void skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  // Skips white space first, so the cursor may move even when the answer is false.
  bool take(char c) {
    skip();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  std::string string_token() {
    if (!take('"')) fail();
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      if (s_[i_] == '\\') {
        ++i_;
        if (i_ >= s_.size()) fail();
        const char e = s_[i_];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;  // the references hold no \u escapes
      } else {
        out += s_[i_];
      }
      ++i_;
    }
    if (i_ >= s_.size()) fail();
    ++i_;
    return out;
  }
  JsonValue parse() {
    skip();
    if (i_ >= s_.size()) fail();
    JsonValue v;
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      v.type = JsonValue::Object;
      if (take('}')) return v;
      do {
        skip();
        const std::string key = string_token();
        if (!take(':')) fail();
        // A repeated key keeps its last value. After a comma string_token demands a quote, so
        // {"a":1,} fails.
        v.members[key] = parse();
      } while (take(','));
      if (!take('}')) fail();
    } else if (c == '[') {
      ++i_;
      v.type = JsonValue::Array;
      if (take(']')) return v;
      do v.items.push_back(parse());
      while (take(','));
      if (!take(']')) fail();
    } else if (c == '"') {
      v.type = JsonValue::String;
      v.text = string_token();
    } else if (s_.compare(i_, 4, "null") == 0) {
      // v keeps its default type, Null.
      i_ += 4;
    } else if (s_.compare(i_, 4, "true") == 0 || s_.compare(i_, 5, "false") == 0) {
      v.type = JsonValue::Boolean;
      v.number = s_[i_] == 't' ? 1 : 0;
      i_ += s_[i_] == 't' ? 4 : 5;
    } else {
      char* end = nullptr;
      v.type = JsonValue::Number;
      // strtod leaves end at the start when it reads no number, which is how a stray token is
      // caught. For "1.5," it stops at the comma and i_ moves on by 3.
      v.number = std::strtod(s_.c_str() + i_, &end);
      if (end == s_.c_str() + i_) fail();
      i_ = static_cast<std::size_t>(end - s_.c_str());
    }
    return v;
  }
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
  const auto found = members.find(key);
  if (found == members.end()) throw std::runtime_error("no JSON member \"" + key + "\"");
  return found->second;
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
  if (index >= items.size()) throw std::runtime_error("JSON index out of range");
  return items[index];
}

// The type is tested before the number is used, so a Boolean is refused although it too stores 1
// or 0 there.
double JsonValue::as_number() const {
  if (type == Number) return number;
  if (type == String && text == "inf") return std::numeric_limits<double>::infinity();
  if (type == String && text == "-inf") return -std::numeric_limits<double>::infinity();
  if (type == String && text == "nan") return std::numeric_limits<double>::quiet_NaN();
  throw std::runtime_error("JSON value is not a number");
}

JsonValue parse_json(const std::string& text) { return Parser(text).document(); }

JsonValue read_json_file(const std::string& path) { return parse_json(test_support::read_file(path)); }

}  // namespace zmx_test
