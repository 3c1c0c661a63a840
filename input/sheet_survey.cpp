/*
 * Gathers facts about a sheet's raw bytes and turns them into warnings. Calls to feed take the
 * file in order, in chunks, and only update counters and flags; report judges the totals, so it
 * belongs after the last chunk. One file can draw several warnings, since the line-end and
 * separator checks run whatever the encoding checks found.
 */
#include "input/sheet_survey.h"

#include "platform/diagnostics.h"

namespace input {

void SheetSurvey::feed(const unsigned char* data, long count) {
  for (long b = 0; b < count; ++b) {
    // bytes still holds the total before this chunk, so bytes + b is the offset in the whole file,
    // and a byte-order mark split over two chunks is still caught.
    if (bytes + b < 2) first[bytes + b] = data[b];
    const unsigned char byte = data[b];
    if (byte == 0) {
      ++nul_bytes;
      if (bytes + b < kUtf16Probe) ++((bytes + b) % 2 == 0 ? nul_at_even : nul_at_odd);
    }
    if (byte == '\r') carriage_return = true;
    if (byte == '\n') {
      line_feed = true;
      if (lines_begun <= kSurveyedLines) ++lines_begun;
    }
    if (lines_begun <= kSurveyedLines) {
      if (byte == '\t') tab_in_first_lines = true;
      if (byte == ',') comma_in_first_lines = true;
      if (byte == ';') semicolon_in_first_lines = true;
    }
  }
  bytes += count;
}

void SheetSurvey::report(const char* file_name) const {
  if (bytes == 0) {
    platform::report_problem("\"%s\" is empty; every cell reads as empty", file_name);
    return;
  }
  const bool utf16 = (first[0] == 0xFF && first[1] == 0xFE) || (first[0] == 0xFE && first[1] == 0xFF);
  if (utf16) {
    platform::report_problem(
        "\"%s\" is UTF-16 text (it starts with a UTF-16 byte-order mark) and reads as raw bytes, not as the sheet "
        "shows; save the sheet as \"Text (Tab delimited)\", not as \"Unicode Text\"",
        file_name);
  }
  // Text saved as UTF-16 without its mark: ASCII characters with a NUL
  // beside each, in every pair of the start.
  const long long probed = bytes < kUtf16Probe ? bytes : kUtf16Probe;
  const long long pairs = probed / 2;
  // At least two pairs, so four bytes, are needed. A digit, a tab, a digit and a line feed in
  // little-endian UTF-16 make 4 pairs with 4 NULs at odd offsets and none at even, which matches.
  const bool utf16_unmarked = !utf16 && pairs >= 2 &&
                              ((nul_at_odd == pairs && nul_at_even == 0) || (nul_at_even == pairs && nul_at_odd == 0));
  if (utf16_unmarked) {
    platform::report_problem(
        "\"%s\" looks like UTF-16 text without a byte-order mark (every second byte is NUL) and reads as raw "
        "bytes, not as the sheet shows; save the sheet as \"Text (Tab delimited)\", not as \"Unicode Text\"",
        file_name);
  } else if (!utf16 && nul_bytes > 0) {
    platform::report_problem(
        "\"%s\" holds %lld NUL byte%s; a cell's text ends at its first NUL, so a number with one inside reads as "
        "the digits before it; save the sheet again as \"Text (Tab delimited)\"",
        file_name, nul_bytes, nul_bytes == 1 ? "" : "s");
  }
  if (carriage_return && !line_feed) {
    platform::report_problem(
        "\"%s\" has CR-only line ends (carriage returns and no line feed), so it reads as one row; save it with CR LF "
        "line ends, as \"Text (Tab delimited)\" on Windows does",
        file_name);
  }
  // Semicolons are tested before commas: a row such as 1,5;2,5 holds both when the comma is the
  // decimal sign.
  if (!tab_in_first_lines) {
    platform::report_problem("\"%s\" does not look tab-separated: no tab in its first %d lines%s", file_name,
                             kSurveyedLines,
                             semicolon_in_first_lines
                                 ? " but semicolons, as in a semicolon-separated file; save the sheet as "
                                   "\"Text (Tab delimited)\""
                             : comma_in_first_lines ? " but commas, as in a comma-separated file; save the sheet as "
                                                      "\"Text (Tab delimited)\""
                                                    : "");
  }
}

}  // namespace input
