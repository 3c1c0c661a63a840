// Files that cannot be imported are refused with one line per problem,
// exit status 1 and nothing written; hostile files are refused quickly
// without reading them to their end; wrong calls give exit status 2.
#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "zmx/lens_text.h"
#include "zmx/tool_runs.h"

namespace {

using test_support::ScratchDir;
using zmx_test::replaced;
using zmx_test::singlet_text;

// One damaged or unsupported file. The bytes are a std::string because some cases hold NULs, which
// a plain C string would end at.
struct RefusalCase {
  const char* what;
  std::string bytes;
  const char* line;  // that standard error must hold
};

// A million surfaces come to about 29.9 million bytes, just under the 32 MiB (33,554,432 bytes) at
// which the file would be refused for its size instead, so the surface limit is what gets tested.
// Longer lines per surface could tip it over.
std::string many_surfaces(int count) {
  std::string text = "ENPD 10\nWAVM 1 0.55 1\n";
  for (int k = 0; k < count; ++k) text += "SURF " + std::to_string(k) + "\n  CURV 0\n  DISZ 1\n";
  return text;
}

// The 24 bytes are counted from the S of "SURF 8": they keep the start of the block but must end
// before its DISZ line, since the missing DISZ is what the expected message names. The sample lens
// has to keep a surface 8 for this to work.
std::string lens1_cut_short() {
  const std::string lens = test_support::read_file(zmx_test::sample_path("lens1.zmx"));
  return lens.substr(0, lens.find("SURF 8") + 24);  // inside the image surface's block
}

// Every line end a lone carriage return, as old Mac editors save.
std::string cr_only(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is dropped and its LF becomes a CR below, so a pair gives one line
    // end, not two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

std::vector<RefusalCase> hostile_cases() {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  return {
      {"empty", "", "no SURF line: not a lens file"},
      {"CR-only line ends", cr_only(singlet_text()),
       "CR-only line ends (carriage returns and no line feed), so its SURF lines run into one line"},
      {"truncated", lens1_cut_short(), "surface 8 has no DISZ line: the file is cut short or damaged"},
      {"binary", binary, "holds NUL bytes on line 1: a binary file, or UTF-16 without a byte-order mark"},
      {"a million surfaces", many_surfaces(1000000), "more than 100 surfaces: the engine holds 100"},
      {"10 kB glass name", replaced(singlet_text(), "GLAS N-BK7", "GLAS " + std::string(10000, 'G')),
       "surface 1: a glass name of 10000 bytes: not a lens file"},
      {"NUL byte", replaced(singlet_text(), "NAME singlet", std::string("NAME sing\0let", 13)),
       "holds NUL bytes on line 3"},
      {"UTF-16 without its mark", zmx_test::utf16le(singlet_text(), false), "holds NUL bytes on line 1"},
      {"UTF-16 cut in a character", zmx_test::utf16le(singlet_text(), true) + "D",
       "is UTF-16 with an odd number of bytes"},
      {"UTF-16 big-endian", "\xFE\xFF" + zmx_test::utf16le(singlet_text(), false).substr(1) + std::string(1, '\0'),
       "is big-endian UTF-16"},
      {"broken UTF-8 after its mark", "\xEF\xBB\xBF" + replaced(singlet_text(), "singlet", "singlet \xC3"),
       "has a UTF-8 byte-order mark but bytes that are not UTF-8"},
      {"Windows code page", replaced(singlet_text(), "singlet", "singlet \x96 25 mm"),
       "is neither UTF-8 nor ISO-8859-1 text (byte 150)"},
      {"control character", replaced(singlet_text(), "singlet", "sing\x01let"), "holds control character 1 on line 3"},
      {"huge line", replaced(singlet_text(), "NAME singlet", "NAME " + std::string(100000, 'x')),
       "line 3 is longer than 65536 bytes"},
      {"number out of range", replaced(singlet_text(), "CURV 0.02", "CURV 1e999"),
       "line 19: \"1e999\" is not a number"},
      {"text for a number", replaced(singlet_text(), "DISZ 48", "DISZ forty"), "\"forty\" is not a number"},
      {"surface skipped", replaced(singlet_text(), "SURF 2", "SURF 3"),
       "SURF 3 where SURF 2 was due: the file is damaged"},
      {"larger than 32 MiB", std::string(33 * 1024 * 1024, ' '), "is larger than 32 MiB: not a lens file"},
  };
}

// Runs one import that must fail on the file's contents. A sheet is planted in the target folder
// beforehand, so the run has something to destroy: a sheet that was truncated, replaced or removed
// before the problem was found would show up in the last checks.
void expect_refused(const std::string& bytes, const std::string& arguments, const std::string& line) {
  ScratchDir scratch;
  const std::string lens = scratch.file("lens.zmx");
  test_support::write_file(lens, bytes);
  const std::string target = scratch.file("target");
  // ASSERT returns from this function only, so a caller looping over cases still goes on to the
  // next one.
  ASSERT_EQ(system(("mkdir \"" + target + "\"").c_str()), 0);
  test_support::write_file(target + "/IN_FM.txt", "earlier prescription");
  const zmx_test::ToolRun run = zmx_test::run_import(scratch, arguments + " \"" + lens + "\" \"" + target + "\"");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the program's name.
  EXPECT_EQ(run.err.rfind("lens-import: ", 0), 0u);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(test_support::read_file(target + "/IN_FM.txt"), "earlier prescription");
  EXPECT_FALSE(test_support::temporary_exists(target + "/IN_FM.txt"));
}

TEST(Refusal, HostileFilesAreRefusedCleanly) {
  for (const RefusalCase& c : hostile_cases()) {
    SCOPED_TRACE(c.what);
    expect_refused(c.bytes, "", c.line);
  }
}

TEST(Refusal, WhatTheEngineCannotRepresentIsNamedBySurface) {
  const std::string singlet = singlet_text();
  // Where an expected line ends in a line feed, the message must end there too; the others match
  // only a part of it. Most surface cases add a second TYPE line after the CURV of surface 2 and
  // rely on it overriding the TYPE STANDARD above. In the focal length case the glass is taken out
  // so that the surface stands in air; its focal plane then lies 60 mm in front, but surface 1 is
  // only 4 mm in front. The last case ends with the start of a second message, so both problems
  // must be reported in one run.
  const RefusalCase cases[] = {
      {"paraxial without a focal length", replaced(singlet, "CURV -0.02", "CURV -0.02\n  TYPE PARAXIAL"),
       "surface 2: a paraxial surface without a focal length (PARM 1)\n"},
      {"paraxial in glass", replaced(singlet, "CURV -0.02", "CURV -0.02\n  TYPE PARAXIAL\n  PARM 1 20"),
       "surface 2: a paraxial surface outside air; the ideal lens stands in air\n"},
      {"paraxial too strong for its place",
       replaced(replaced(singlet, "CURV -0.02", "CURV -0.02\n  TYPE PARAXIAL\n  PARM 1 60"), "GLAS N-BK7 0 0 1.5 40",
                ""),
       "surface 2: a paraxial surface of focal length 60 mm whose front focal plane lies before the surface in front "
       "of "
       "it\n"},
      {"grating", replaced(singlet, "CURV -0.02", "CURV -0.02\n  TYPE DGRATING"),
       "surface 2: diffraction grating (DGRATING) is not supported\n"},
      {"toroid", replaced(singlet, "CURV -0.02", "CURV -0.02\n  TYPE TOROIDAL"),
       "surface 2: toroidal surface (TOROIDAL) is not supported\n"},
      {"non-sequential", replaced(singlet, "MODE SEQ", "MODE NSC"), "non-sequential mode (MODE NSC)\n"},
      {"unit", replaced(singlet, "UNIT MM", "UNIT CM"), "lens unit CM: only MM and IN are read\n"},
      {"no aperture", replaced(singlet, "ENPD 10\n", ""), "no aperture (ENPD, FNUM, OBNA or FLOA)\n"},
      {"shared name, no maker listed",
       replaced(replaced(singlet, "GLAS N-BK7", "GLAS SF5"), "GCAT SCHOTT", "GCAT OHARA"),
       "surface 1: SF5 is in several catalogues (SF5 (HIKARI), SF5 (SCHOTT)) and GCAT names none of them"},
      {"outside the glass's range", replaced(singlet, "WAVM 1 0.58756180000000002", "WAVM 1 0.25"),
       "surface 1: N-BK7 (SCHOTT) holds from 0.3 to 2.5 um, not at 0.25 um\n"},
      {"object NA at infinity", replaced(singlet, "ENPD 10", "OBNA 0.1 0"),
       "object-space NA 0.1 with an object at infinity\n"},
      {"glass pick-up from later", replaced(singlet, "GLAS N-BK7 0 0 1.5 40", "GLAS N-BK7 2 3 1.5 40"),
       "surface 1: its glass follows surface 3, which is not before it\n"},
      {"21 wavelengths", replaced(singlet, "FTYP 0 0 1 1", "FTYP 0 0 1 21"), "21 wavelengths: the engine holds 20\n"},
      {"missing wavelength", replaced(singlet, "FTYP 0 0 1 1", "FTYP 0 0 1 2"),
       "wavelength 2 of 2 is missing or not positive\n"},
      {"model glass", replaced(singlet, "GLAS N-BK7", "GLAS ___BLANK"),
       "surface 1: a model glass (___BLANK) has no dispersion data; map it with --glass ___BLANK=INDEX\n"},
      {"two problems, two lines",
       replaced(replaced(singlet, "STOP\n  TYPE STANDARD", "STOP\n  TYPE QTYPE"), "CURV -0.02",
                "CURV -0.02\n  TYPE COORDBRK"),
       "surface 1: surface type QTYPE is not supported\nlens-import: "},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    expect_refused(c.bytes, "", c.line);
  }
  // From here on the option causes the refusal. The plain singlet imports without options, but it
  // has no glass called BK7 and only one field. These calls are well formed and fail only against
  // this file, hence status 1 and not 2.
  expect_refused(singlet, "--glass BK7=SCHOTT:N-SF5", "--glass BK7: no surface of the file uses BK7\n");
  expect_refused(singlet, "--field 2", "--field 2: the file has 1 fields\n");
  expect_refused(replaced(singlet, "FTYP 0 0 1 1", "FTYP 3 0 1 1"), "--field 1",
                 "--field 1: field type 3 is not read; angles (0) and object heights (1) are\n");
  // Without --field the same file imports and merely reports that its fields were not written, as
  // the conversion tests check; asking for a field that cannot be aimed makes it an error.
  expect_refused(replaced(singlet, "FTYP 0 0 1 1", "FTYP 1 0 1 1"), "--field 1",
                 "--field 1: field type 1 (object height) with an object at infinity\n");
}

// The arguments are the whole command tail, with paths already quoted for the shell.
struct WrongCall {
  std::string arguments;
  std::string line;
};

TEST(Refusal, WrongCallsExitWithStatus2) {
  ScratchDir scratch;
  const std::string lens = scratch.file("lens.zmx");
  test_support::write_file(lens, singlet_text());
  // Expected lines that run on into "usage: " require the usage text right after the message. In
  // the last case the parent of the wanted folder is the lens file itself, so creating the folder
  // fails with "Not a directory". The system's own error texts are part of the expected lines.
  const WrongCall cases[] = {
      {"", "lens-import: no lens file given\nusage: lens-import "},
      {"\"" + scratch.file("missing.zmx") + "\"", "missing.zmx\": No such file or directory\n"},
      {"\"" + scratch.path() + "\"", "\": Is a directory\n"},
      {"--glass BK7 \"" + lens + "\"", "lens-import: --glass takes NAME=CATALOGUE:GLASS or NAME=INDEX\n"},
      {"--glass BK7=SCHOTT:N-BK8 \"" + lens + "\"",
       "--glass BK7=SCHOTT:N-BK8: SCHOTT N-BK8 is not in the table; nearest: N-BK7 (SCHOTT)"},
      {"--glass BK7=0 \"" + lens + "\"", "a fixed index must lie in (0, 10]"},
      {"--field 0 \"" + lens + "\"", "lens-import: --field takes a field number from 1 to 1000, not \"0\"\nusage: "},
      {"--frobnicate \"" + lens + "\"", "lens-import: unknown option \"--frobnicate\"\nusage: "},
      {"--field", "lens-import: --field needs a value\nusage: "},
      {"\"" + lens + "\" \"" + lens + "/inner\"",
       "lens-import: cannot create folder \"" + lens + "/inner\": Not a directory\n"},
  };
  for (const WrongCall& c : cases) {
    SCOPED_TRACE(c.arguments);
    const zmx_test::ToolRun run = zmx_test::run_import(scratch, c.arguments);
    // Status 2 separates a call that cannot be carried out from a lens file that was read and
    // refused, which gives 1.
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("lens-import: ", 0), 0u);
  }
}

#ifndef _WIN32
TEST(Refusal, AFolderThatCannotBeWrittenExitsWithStatus2) {
  ScratchDir scratch;
  const std::string lens = scratch.file("lens.zmx");
  test_support::write_file(lens, singlet_text());
  // The folder exists but is read-only, so the import gets as far as writing the sheet before it
  // fails.
  ASSERT_EQ(system(
                ("mkdir \"" + scratch.file("locked") + "\" && chmod a-w \"" + scratch.file("locked") + "\"").c_str()),
            0);
  const zmx_test::ToolRun run = zmx_test::run_import(scratch, "\"" + lens + "\" \"" + scratch.file("locked") + "\"");
  // Under root the run may succeed, so its result is checked only for other users.
  if (geteuid() != 0) {  // root writes anywhere
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write \"IN_FM.txt\": Permission denied (in \"" + scratch.file("locked") + "\")\n"),
              std::string::npos)
        << run.err;
  }
  // Write permission is put back so that anything in the folder can be deleted again. The checks
  // above are EXPECTs, which let the test reach this line even when they fail.
  ASSERT_EQ(system(("chmod u+w \"" + scratch.file("locked") + "\"").c_str()), 0);
}

// A FIFO given as the lens file would block the read until a writer came.
TEST(Refusal, AFifoAsTheLensFileIsRefusedWithoutBlocking) {
  ScratchDir scratch;
  const std::string lens = scratch.file("lens.zmx");
  // Nothing ever opens the other end, so an import that opened the FIFO for a plain blocking read
  // would hang the test, not fail it.
  ASSERT_EQ(mkfifo(lens.c_str(), 0644), 0);
  const zmx_test::ToolRun run = zmx_test::run_import(scratch, "\"" + lens + "\"");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("lens-import: cannot open \"" + lens + "\": not a regular file\n"), std::string::npos)
      << run.err;
  // Opening this device does not block, but reading it never reaches an end, so the kind of file
  // has to be checked and not just whether the open returns.
  const zmx_test::ToolRun device = zmx_test::run_import(scratch, "/dev/zero");
  EXPECT_EQ(device.status, 2);
  EXPECT_NE(device.err.find("lens-import: cannot open \"/dev/zero\": not a regular file\n"), std::string::npos)
      << device.err;
}
#endif

TEST(Refusal, HelpNamesTheExitStatuses) {
  ScratchDir scratch;
  // Help that was asked for goes to standard output with status 0, while the usage text after a
  // wrong call goes to standard error with status 2.
  const zmx_test::ToolRun run = zmx_test::run_import(scratch, "--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Exit status: 0"), std::string::npos);
  EXPECT_NE(run.out.find("usage: lens-import"), std::string::npos);
  const zmx_test::ToolRun version = zmx_test::run_import(scratch, "--version");
  EXPECT_EQ(version.status, 0);
  // Only the leading "1." is fixed, so later numbers may change without touching this test.
  EXPECT_EQ(version.out.rfind("lens-import 1.", 0), 0u) << version.out;
}

}  // namespace
