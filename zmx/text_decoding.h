// The text of a lens file as UTF-8, whatever of the four encodings that
// lens files use it came in: UTF-16 LE (told by its byte-order mark only),
// UTF-8 (with or without a mark), ASCII, or ISO-8859-1.
#pragma once

#include <string>

namespace zmx {

struct DecodedText {
  std::string text;      // UTF-8; line ends as they were
  std::string encoding;  // "UTF-16 LE", "UTF-8", "ASCII", "ISO-8859-1"
  std::string problem;   // empty when decoded; else why the bytes are not a text file
};

// Refuses NUL bytes (a binary file, or UTF-16 without its mark), control
// characters other than tab, CR and LF, a UTF-16 file of odd length or with
// a broken surrogate pair, big-endian UTF-16, and UTF-8 after a UTF-8 mark
// that does not decode. Bytes that are not UTF-8 are read as ISO-8859-1,
// except C1 control bytes 0x80 to 0x9F, which no ISO-8859-1 text holds.
DecodedText decode_lens_text(const std::string& bytes);

}  // namespace zmx
