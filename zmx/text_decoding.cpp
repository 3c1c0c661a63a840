/*
 * Turns the raw bytes of a lens file into UTF-8, or into a reason for refusing them. Byte-order
 * marks are tested first, then control characters, then UTF-8 validity, with ISO-8859-1 as the
 * last resort. UTF-16 and ISO-8859-1 input is rebuilt character by character, while valid UTF-8 is
 * copied as it stands. A refusal can leave partial text behind, so `problem` must be looked at
 * before `text`.
 */
#include "zmx/text_decoding.h"

#include <cstdint>

namespace zmx {

namespace {

// Does not check `code`: callers must keep out surrogates and values above 0x10FFFF. For example,
// 0xE9 takes the two-byte branch and becomes C3 A9.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Length of the valid UTF-8 sequence at `i`, 0 when it is not one.
std::size_t utf8_sequence(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  // C0 and C1 could only begin overlong two-byte forms, so starting at C2 spares length 2 from the
  // overlong test below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the continuation bytes without a bounds check.
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // E0 80 80 has the right shape but gives code 0, which needs one byte; ED A0 80 gives 0xD800, a
  // surrogate. Both are refused.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_utf8(const std::string& s, std::size_t from) {
  for (std::size_t i = from; i < s.size();) {
    const std::size_t length = utf8_sequence(s, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Control characters make a file binary, wherever they stand.
std::string control_problem(const std::string& text) {
  long line = 1;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Lines are counted by LF, so CR LF counts once and a lone CR not at all.
    if (byte == '\n') ++line;
    if (byte == 0)
      return "holds NUL bytes on line " + std::to_string(line) + ": a binary file, or UTF-16 without a byte-order mark";
    if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') {
      return "holds control character " + std::to_string(byte) + " on line " + std::to_string(line) +
             ": not a text file";
    }
  }
  return "";
}

DecodedText decode_utf16le(const std::string& bytes) {
  DecodedText result{"", "UTF-16 LE", ""};
  if (bytes.size() % 2 != 0) {
    result.problem = "is UTF-16 with an odd number of bytes: cut short";
    return result;
  }
  // Starts at 2 to skip the mark, which the caller has already matched.
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    const auto unit = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])) |
             static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k + 1])) << 8;
    };
    std::uint32_t code = unit(i);
    // The size test stands before unit(i + 2) so that a high surrogate at the very end is not read
    // past. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner
    // falls to the next branch.
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      result.problem = "is UTF-16 with a broken surrogate pair at byte " + std::to_string(i);
      return result;
    }
    append_utf8(result.text, code);
  }
  return result;
}

}  // namespace

DecodedText decode_lens_text(const std::string& bytes) {
  DecodedText result;
  const auto starts = [&](const char* mark, std::size_t length) { return bytes.compare(0, length, mark, length) == 0; };
  if (starts("\xFF\xFE", 2)) {
    result = decode_utf16le(bytes);
  } else if (starts("\xFE\xFF", 2)) {
    // Both UTF-16 marks are tested before the control check, because plain letters in UTF-16 hold
    // zero bytes that it would refuse.
    result = {"", "UTF-16 BE", "is big-endian UTF-16, which lens files do not use"};
  } else if (const std::string control = control_problem(bytes); !control.empty()) {
    result = {"", "bytes", control};  // the same bytes below 0x20 in UTF-8 and ISO-8859-1
  } else if (starts("\xEF\xBB\xBF", 3)) {
    result = {bytes.substr(3), "UTF-8", ""};
    if (!is_utf8(bytes, 3)) result.problem = "has a UTF-8 byte-order mark but bytes that are not UTF-8";
  } else if (is_utf8(bytes, 0)) {
    // Empty input also lands here, and comes out as empty "ASCII" text with no problem.
    bool ascii = true;
    for (const char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    result = {bytes, ascii ? "ASCII" : "UTF-8", ""};
  } else {
    result = {"", "ISO-8859-1", ""};
    for (const char c : bytes) {
      const unsigned char byte = static_cast<unsigned char>(c);
      if (byte >= 0x80 && byte <= 0x9F) {
        result.problem = "is neither UTF-8 nor ISO-8859-1 text (byte " + std::to_string(byte) + ")";
        return result;
      }
      // An ISO-8859-1 byte equals its Unicode code point, so no table is needed.
      append_utf8(result.text, byte);
    }
  }
  // Matters for UTF-16, whose control characters can be seen only once decoded; the other branches
  // have had their raw bytes checked. An earlier problem is kept.
  if (result.problem.empty()) result.problem = control_problem(result.text);
  return result;
}

}  // namespace zmx
