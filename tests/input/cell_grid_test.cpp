// The tab-separated cell grid: every byte example runs through the tokenizer
// in memory (whole and one byte at a time) and through read_cell_grid on a
// file, and must give the same grid each way.
#include "input/cell_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace {

using test_support::ScratchDir;

struct Shape {
  int columns;
  int rows;
  int width;
};
constexpr Shape kPrescription{30, 120, 80};
constexpr Shape kSettings{25, 150, 100};

struct Cell {
  int column;
  int row;
  std::string text;
};

struct Example {
  std::string name;
  std::string bytes;
  Shape shape;
  std::vector<Cell> cells;  // every cell not listed must be empty
};

// Failures name the example, not its bytes.
void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }

std::string bytes_of(const char* data, std::size_t size) { return std::string(data, size); }

// A recognisable field: byte i is 'a' + i % 26, so a cut shows where it fell.
std::string alphabet_field(std::size_t length) {
  std::string field(length, ' ');
  for (std::size_t i = 0; i < length; ++i) field[i] = static_cast<char>('a' + i % 26);
  return field;
}

std::string numbered_lines(int count, const char* last_line_end) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "L" + std::to_string(i) + (i + 1 < count ? "\r\n" : last_line_end);
  return bytes;
}

std::vector<Cell> numbered_rows(int count) {
  std::vector<Cell> cells;
  for (int i = 0; i < count; ++i) cells.push_back({0, i, "L" + std::to_string(i)});
  return cells;
}

Example thirty_five_fields(bool last_field_empty) {
  // Field 33 is the longest, so a cell that kept an earlier field's tail
  // instead of starting again at position 0 shows it.
  Example example{last_field_empty ? "thirty_five_fields_last_empty" : "thirty_five_fields", "", kPrescription, {}};
  for (int f = 0; f < 35; ++f) {
    if (f > 0) example.bytes += '\t';
    std::string field = f == 33 ? "long-field-33" : "f" + std::to_string(f);
    if (f == 34 && last_field_empty) field.clear();
    example.bytes += field;
    if (f < 29) example.cells.push_back({f, 0, field});
  }
  if (!last_field_empty) example.cells.push_back({29, 0, "f34"});
  example.bytes += "\r\nnext";
  example.cells.push_back({0, 1, "next"});
  return example;
}

Example lines_past_the_last_row() {
  // 130 lines into 120 rows: lines 119 to 129 all land in row 119. Each
  // overwrites the cells it reaches; cells it does not reach keep the text
  // of the last line that did reach them.
  Example example{"lines_130_into_120_rows", "", kPrescription, {}};
  for (int i = 0; i < 119; ++i) {
    example.bytes += "r" + std::to_string(i) + "\r\n";
    example.cells.push_back({0, i, "r" + std::to_string(i)});
  }
  example.bytes += "a119\tb119\tc119\td119\r\n";
  example.bytes += "a120\tb120\tlonger-c120\r\n";
  for (int i = 121; i < 128; ++i) example.bytes += "a" + std::to_string(i) + "\r\n";
  example.bytes += "a128\tb128\r\n";
  example.bytes += "z\r\n";
  example.cells.push_back({0, 119, "z"});
  example.cells.push_back({1, 119, "b128"});
  example.cells.push_back({2, 119, "longer-c120"});
  example.cells.push_back({3, 119, "d119"});
  return example;
}

// The byte examples kept one case a line.
// clang-format off
std::vector<Example> examples() {
  const std::string ten_megabytes = alphabet_field(10 * 1024 * 1024);
  std::string hiragana;  // 40 double-byte characters, 80 bytes
  for (int i = 0; i < 40; ++i) hiragana += "\x82\xa0";

  return {
      {"cr_lf_and_no_final_newline", "1\t2\r\n3", kPrescription, {{0, 0, "1"}, {1, 0, "2"}, {0, 1, "3"}}},
      {"cr_inside_field_is_dropped", "1\r2", kPrescription, {{0, 0, "12"}}},
      {"cr_alone_ends_no_line", "a\rb\r\rc\r", kPrescription, {{0, 0, "abc"}}},
      {"field_100_in_80_wide", alphabet_field(100) + "\tnext\r\n", kPrescription,
       {{0, 0, alphabet_field(79)}, {1, 0, "next"}}},
      {"field_100_in_100_wide", alphabet_field(100) + "\tnext\r\n", kSettings,
       {{0, 0, alphabet_field(99)}, {1, 0, "next"}}},
      {"field_79_kept_whole", alphabet_field(79) + "\r\n", kPrescription, {{0, 0, alphabet_field(79)}}},
      {"long_field_at_end_of_file", alphabet_field(100), kPrescription, {{0, 0, alphabet_field(79)}}},
      thirty_five_fields(false),
      thirty_five_fields(true),
      lines_past_the_last_row(),
      // A sheet longer than the grid keeps its last line in the last row,
      // whether it ends inside that line, with a newline, or with a newline
      // followed by carriage returns.
      {"past_last_row_ends_in_field", numbered_lines(125, ""), kPrescription,
       [] {
         auto cells = numbered_rows(119);
         cells.push_back({0, 119, "L124"});
         return cells;
       }()},
      {"past_last_row_ends_with_newline", numbered_lines(125, "\r\n"), kPrescription,
       [] {
         auto cells = numbered_rows(119);
         cells.push_back({0, 119, "L124"});
         return cells;
       }()},
      {"past_last_row_newline_then_cr", numbered_lines(155, "\n\r\r"), kSettings,
       [] {
         auto cells = numbered_rows(149);
         cells.push_back({0, 149, "L154"});
         return cells;
       }()},
      {"ends_with_tab", "a\t", kPrescription, {{0, 0, "a"}}},
      {"empty_fields_and_empty_line", "a\t\tc\r\n\r\n\td", kPrescription, {{0, 0, "a"}, {2, 0, "c"}, {1, 2, "d"}}},
      // A NUL is stored like any byte, so a cell's text stops there; the
      // fields after it are read as usual.
      {"nul_bytes", bytes_of("a\0b\tc\0\r\n\0x\t y", 13), kPrescription,
       {{0, 0, "a"}, {1, 0, "c"}, {1, 1, " y"}}},
      // 0xFF is a byte like any other, not the end of the file.
      {"byte_ff", "\xff\xfe\t\xff\r\n\xff" "after", kPrescription,
       {{0, 0, "\xff\xfe"}, {1, 0, "\xff"}, {0, 1, "\xff" "after"}}},
      // Shift_JIS, including a trail byte 0x5C, is copied unchanged; the
      // width counts bytes, so 40 double-byte characters keep 79 bytes.
      {"shift_jis_copied", "\x83\x8c\x83\x93\x83\x59\t\x95\x5c\x96\xca\r\n" + hiragana, kPrescription,
       {{0, 0, "\x83\x8c\x83\x93\x83\x59"}, {1, 0, "\x95\x5c\x96\xca"}, {0, 1, hiragana.substr(0, 79)}}},
      {"ten_megabyte_line", ten_megabytes + "\tend\r\nsecond", kPrescription,
       {{0, 0, alphabet_field(79)}, {1, 0, "end"}, {0, 1, "second"}}},
      {"only_tabs", std::string(50, '\t'), kPrescription, {}},
      {"only_newlines", std::string(200, '\n'), kSettings, {}},
      {"only_crlf", [] {
         std::string bytes;
         for (int i = 0; i < 200; ++i) bytes += "\r\n";
         return bytes;
       }(),
       kPrescription, {}},
      {"empty_file", "", kPrescription, {}},
  };
}
// clang-format on

const std::vector<Example>& all_examples() {
  static const std::vector<Example> table = examples();
  return table;
}

// Empty when `grid` holds exactly the expected cells, every other cell of the
// shape is empty and no byte outside the shape was written; otherwise the
// first few differences.
std::string differences(const input::CellGrid& grid, const Shape& shape, const std::vector<Cell>& cells) {
  std::string report;
  int count = 0;
  auto note = [&](const std::string& what) {
    if (count++ < 5) report += what + "\n";
  };
  if (grid.columns != shape.columns || grid.rows != shape.rows || grid.width != shape.width) note("shape differs");
  std::map<std::pair<int, int>, std::string> expected;
  for (const Cell& cell : cells) expected[{cell.column, cell.row}] = cell.text;
  for (int c = 0; c < input::kMaxGridColumns; ++c) {
    for (int r = 0; r < input::kMaxGridRows; ++r) {
      const char* storage = grid.cells[c][r];
      const bool inside = c < shape.columns && r < shape.rows;
      const int first_outside = inside ? shape.width : 0;
      for (int p = first_outside; p < input::kMaxCellWidth; ++p) {
        if (storage[p] != '\0') {
          note("byte written outside the grid at (" + std::to_string(c) + "," + std::to_string(r) + ") position " +
               std::to_string(p));
          break;
        }
      }
      if (!inside) continue;
      const auto found = expected.find({c, r});
      const std::string want = found == expected.end() ? "" : found->second;
      const std::string got = grid.cell(c, r);
      if (got != want) {
        note("(" + std::to_string(c) + "," + std::to_string(r) + ") holds \"" + got.substr(0, 40) + "\" (length " +
             std::to_string(got.size()) + "), expected \"" + want.substr(0, 40) + "\" (length " +
             std::to_string(want.size()) + ")");
      }
    }
  }
  return report;
}

class TokenizerExample : public testing::TestWithParam<Example> {};

TEST_P(TokenizerExample, GivesTheSameExpectedGridEachWay) {
  const Example& example = GetParam();
  const Shape& shape = example.shape;
  const auto* bytes = reinterpret_cast<const unsigned char*>(example.bytes.data());
  const long size = static_cast<long>(example.bytes.size());
  auto grid = std::make_unique<input::CellGrid>();

  input::clear_cell_grid(*grid, shape.columns, shape.rows, shape.width);
  input::CellGridTokenizer whole(*grid);
  whole.feed(bytes, size);
  whole.finish();
  EXPECT_EQ(differences(*grid, shape, example.cells), "") << "fed at once";

  input::clear_cell_grid(*grid, shape.columns, shape.rows, shape.width);
  input::CellGridTokenizer bytewise(*grid);
  for (long b = 0; b < size; ++b) bytewise.feed(bytes + b, 1);
  bytewise.finish();
  EXPECT_EQ(differences(*grid, shape, example.cells), "") << "fed one byte at a time";

  ScratchDir dir;
  test_support::write_file(dir.file("sheet.txt"), example.bytes);
  std::memset(grid.get(), 0x55, sizeof *grid);  // the reader must start from an empty grid
  // What the reader says about a byte example's shape (no tab, CR-only) is
  // tested with the survey; here it would only be noise.
  testing::internal::CaptureStderr();
  input::read_cell_grid(dir.file("sheet.txt").c_str(), shape.columns, shape.rows, shape.width, *grid);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(differences(*grid, shape, example.cells), "") << "read from a file";
}

INSTANTIATE_TEST_SUITE_P(ByteExamples, TokenizerExample, testing::ValuesIn(all_examples()),
                         [](const testing::TestParamInfo<Example>& example) { return example.param.name; });

// A file that cannot be read gives an empty grid of the requested shape, even
// when the grid held a sheet before, and says so on standard error.
TEST(ReadCellGrid, UnreadableFileGivesEmptyGrid) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("folder.txt"));
  test_support::write_file(dir.file("sheet.txt"), "1\t2\r\n3\r\n");
  const std::string unreadable[] = {dir.file("missing.txt"), dir.file("folder.txt")};
  for (const std::string& name : unreadable) {
    SCOPED_TRACE(name);
    auto grid = std::make_unique<input::CellGrid>();
    input::read_cell_grid(dir.file("sheet.txt").c_str(), 25, 150, 100, *grid);
    ASSERT_STREQ(grid->cell(1, 0), "2");

    testing::internal::CaptureStderr();
    input::read_cell_grid(name.c_str(), 30, 120, 80, *grid);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(differences(*grid, kPrescription, {}), "");
    EXPECT_NE(errors.find(name), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
  }
}

// Reading stops at the newline that ends the last row a loader needs: the
// rows up to it hold what reading the whole file gives, whatever follows and
// however the file ends; the bytes after that newline are not taken.
TEST(CellGridTokenizer, StopsAtTheNewlineEndingTheLastRowNeeded) {
  const std::string ten_lines = numbered_lines(10, "\r\n");
  const struct {
    const char* name;
    std::string bytes;
    int last_row_needed;
    std::size_t taken;  // bytes the tokenizer takes
    bool complete;      // it has read the newline that ends the last row needed
  } cases[] = {
      {"stops_after_row_5", ten_lines, 5, ten_lines.find("L6"), true},
      {"file_ends_inside_row_5", numbered_lines(6, ""), 5, numbered_lines(6, "").size(), false},
      {"file_ends_with_row_5", numbered_lines(6, "\r\n"), 5, numbered_lines(6, "\r\n").size(), true},
      {"carriage_returns_after_the_newline", numbered_lines(6, "\n\r\r"), 5, numbered_lines(6, "\n").size(), true},
      {"row_past_the_file", ten_lines, 50, ten_lines.size(), false},
      // The grid's last row collects every later line, so it ends only at
      // the end of the file.
      {"last_row_of_the_grid", numbered_lines(125, "\r\n"), 119, numbered_lines(125, "\r\n").size(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    auto whole = std::make_unique<input::CellGrid>();
    input::clear_cell_grid(*whole, 30, 120, 80);
    input::CellGridTokenizer reads_all(*whole);
    reads_all.feed(bytes, static_cast<long>(c.bytes.size()));
    reads_all.finish();

    auto stopped = std::make_unique<input::CellGrid>();
    input::clear_cell_grid(*stopped, 30, 120, 80);
    input::CellGridTokenizer stops(*stopped, c.last_row_needed);
    long taken = 0;
    for (std::size_t b = 0; b < c.bytes.size(); ++b) taken += stops.feed(bytes + b, 1);  // one byte at a time
    stops.finish();
    EXPECT_EQ(taken, static_cast<long>(c.taken));
    EXPECT_EQ(stops.complete, c.complete);
    for (int r = 0; r < 120; ++r) {
      for (int col = 0; col < 30; ++col) {
        const std::string want = r <= c.last_row_needed ? whole->cell(col, r) : "";
        ASSERT_EQ(stopped->cell(col, r), want) << col << "," << r;
      }
    }
  }
}

TEST(ReadCellGrid, StopsAtTheLastRowNeededAndKeepsTheRowsBefore) {
  ScratchDir dir;
  std::string bytes = "a\tb\r\nc\r\n";
  bytes += std::string(3 * 65536, 'x');  // a line longer than the read buffer, past the rows needed
  bytes += "\tdd\r\nlast";
  test_support::write_file(dir.file("sheet.txt"), bytes);
  auto grid = std::make_unique<input::CellGrid>();
  input::read_cell_grid(dir.file("sheet.txt").c_str(), 30, 120, 80, *grid, 1);
  EXPECT_EQ(differences(*grid, kPrescription, {{0, 0, "a"}, {1, 0, "b"}, {0, 1, "c"}}), "");
  input::read_cell_grid(dir.file("sheet.txt").c_str(), 30, 120, 80, *grid);
  EXPECT_EQ(
      differences(*grid, kPrescription,
                  {{0, 0, "a"}, {1, 0, "b"}, {0, 1, "c"}, {0, 2, std::string(79, 'x')}, {1, 2, "dd"}, {0, 3, "last"}}),
      "");
}

}  // namespace
