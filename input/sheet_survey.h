// What a sheet file really is, seen from the bytes the reader takes in: the
// shapes that read without error but not as the spreadsheet showed them.
//
// The reader's values do not depend on any of this (carriage returns stay
// dropped wherever they stand); the survey only says, one line on standard
// error each, that a file
//   - is empty;
//   - starts with a UTF-16 byte-order mark (saved as "Unicode Text");
//   - has carriage returns and no line feed (CR-only line ends), so that it
//     reads as one row;
//   - has no tab in its first kSurveyedLines lines, so it does not look
//     tab-separated (a comma- or semicolon-separated file, say);
//   - looks like UTF-16 without a byte-order mark (every second byte of its
//     start is NUL);
//   - holds NUL bytes otherwise (a cell's text ends at its first NUL, so a
//     number with a NUL inside reads as the digits before it).
#pragma once

namespace input {

constexpr int kSurveyedLines = 20;

struct SheetSurvey {
  long long bytes = 0;
  unsigned char first[2] = {0, 0};
  bool carriage_return = false;
  bool line_feed = false;
  int lines_begun = 1;  // lines seen so far, the current one included
  bool tab_in_first_lines = false;
  bool comma_in_first_lines = false;
  bool semicolon_in_first_lines = false;
  long long nul_bytes = 0;
  // Over the first kUtf16Probe bytes: NULs at even and at odd offsets.
  int nul_at_even = 0;
  int nul_at_odd = 0;
  static constexpr int kUtf16Probe = 64;

  void feed(const unsigned char* data, long count);
  // The lines for `file_name`; nothing for a sheet that reads as it looks.
  void report(const char* file_name) const;
};

}  // namespace input
