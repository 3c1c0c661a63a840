/*
 * Gathers signs of a wrongly saved sheet from the bytes as they stream past, then puts them into
 * words. feed may be called for block after block, as its state carries over; report comes after
 * the last block and can give several remarks on one file.
 */
#include "input/sheet_survey.h"

#include "platform/diagnostics.h"

namespace input {

void SheetSurvey::feed(const unsigned char* data, long count) {
  for (long b = 0; b < count; ++b) {
    // `bytes` is the total of earlier calls, so the first two bytes are caught even when they
    // arrive in separate blocks.
    if (bytes + b < 2) first[bytes + b] = data[b];
    const unsigned char byte = data[b];
    if (byte == '\r') carriage_return = true;
    if (byte == '\n') {
      line_feed = true;
      // Counting stops one past kSurveyedLines, which is enough to close the tab and comma tests
      // below.
      if (lines_begun <= kSurveyedLines) ++lines_begun;
    }
    if (lines_begun <= kSurveyedLines) {
      if (byte == '\t') tab_in_first_lines = true;
      if (byte == ',') comma_in_first_lines = true;
    }
  }
  bytes += count;
}

void SheetSurvey::report(const char* file_name) const {
  if (bytes == 0) {
    platform::report_problem("\"%s\" is empty; every cell reads as empty", file_name);
    // Without this return an empty file would also be reported as lacking tabs.
    return;
  }
  const bool utf16 = (first[0] == 0xFF && first[1] == 0xFE) || (first[0] == 0xFE && first[1] == 0xFF);
  if (utf16) {
    platform::report_problem(
        "\"%s\" is UTF-16 text (it starts with a UTF-16 byte-order mark) and reads as raw bytes, not as the sheet "
        "shows; save the sheet as \"Text (Tab delimited)\", not as \"Unicode Text\"",
        file_name);
  }
  // The tokenizer drops carriage returns and starts a row only at a line feed.
  if (carriage_return && !line_feed) {
    platform::report_problem(
        "\"%s\" has CR-only line ends (carriage returns and no line feed), so it reads as one row; save it with CR LF "
        "line ends, as \"Text (Tab delimited)\" on Windows does",
        file_name);
  }
  if (!tab_in_first_lines) {
    platform::report_problem("\"%s\" does not look tab-separated: no tab in its first %d lines%s", file_name,
                             kSurveyedLines,
                             comma_in_first_lines ? " but commas, as in a comma-separated file; save the sheet as "
                                                    "\"Text (Tab delimited)\""
                                                  : "");
  }
}

}  // namespace input
