// Small lens files for the tests, written as text.
#pragma once

#include <string>

namespace zmx_test {

// A biconvex N-BK7 singlet, object at infinity, stop on surface 1, one
// wavelength, ASCII with LF line ends.
std::string singlet_text();

// `text` with `from` replaced by `to` (which must occur once).
std::string replaced(const std::string& text, const std::string& from, const std::string& to);

// The text as UTF-16 LE, with or without the byte-order mark.
std::string utf16le(const std::string& ascii, bool with_mark);

}  // namespace zmx_test
