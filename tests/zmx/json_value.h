// A small JSON reader for the reference figures beside the sample lenses.
// Strings "inf", "-inf" and "nan" stand for the numbers JSON cannot hold.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zmx_test {

struct JsonValue {
  enum Type { Null, Number, String, Boolean, Array, Object } type = Null;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  const JsonValue& operator[](const std::string& key) const;
  const JsonValue& operator[](std::size_t index) const;
  // A number, or one of the strings "inf", "-inf", "nan".
  double as_number() const;
};

// Reads a whole JSON text; throws std::runtime_error when it is not JSON.
JsonValue parse_json(const std::string& text);

JsonValue read_json_file(const std::string& path);

}  // namespace zmx_test
