#!/usr/bin/env python3
"""End-to-end round trip of every job through a real spreadsheet.

For each case: the workbook templates of examples/templates/, with a few
cells changed for the job, are saved as IN_FM.txt / IN_FM2.txt by
tools/sheet-to-input (LibreOffice, text export); lens-run computes the
report; tools/report-to-sheet opens the report in LibreOffice as the front
end does and saves it as a sheet, whose cells are read back here.

Checked on the way:
- the saved input holds every template cell at its row and column: numbers
  read back (as the engine's atof reads them) as the very same double, text
  as its Shift_JIS bytes, CR LF line ends;
- where a bundled example describes the same lens and job, the engine reads
  the same values from the saved input as from the example's input, and the
  report is the same, byte for byte;
- every field of the report lands in the converted sheet at its row and
  column: numbers as number cells with their value (to the printed
  precision), the Japanese headings and every other text, values that are
  not finite included, as text cells with the exact text.
"""

import argparse
import math
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'tools'))
import odf_sheet  # noqa: E402
from lens_soffice import find_soffice, run_soffice  # noqa: E402

# Cells of the prescription sheet (column, row).
JOB = (0, 0)
SCANMODE, NSCAN, SCANX, SCANU, U0, V0, X0, Y0 = ((2, r) for r in range(2, 10))
NUMB, NWAVE, DI1, DI2 = (1, 12), (1, 13), (3, 13), (4, 13)
SURFACE_ROW = 17
# Cells of the settings sheet.
NITER, DELTA, NRAY, WPOS, WANG, NINNER, NLINE, DSTEP = ((2, r) for r in range(2, 10))
RAY_ROW = 15

TEMPLATE_TAGS = ['入射面 start plane', 'V', 'V', 'V', 'V', None, 'V', '像面 image']


def tags(*variables):
    """Tag cells with "V" on the given surfaces; the two end surfaces keep
    their names from the template, the others are emptied."""
    edits = {}
    for k, tag in enumerate(TEMPLATE_TAGS):
        if k in variables:
            edits[(6, SURFACE_ROW + k)] = 'V'
        elif tag != 'V':
            edits[(6, SURFACE_ROW + k)] = tag
        else:
            edits[(6, SURFACE_ROW + k)] = None
    return edits


def curv(k):
    return (2, SURFACE_ROW + k)


def spacing(k):
    return (3, SURFACE_ROW + k)


class Case:
    def __init__(self, name, job, prescription, settings=None, example=None, combined=False,
                 saved_as_ods=False, nonfinite=None):
        self.name = name
        self.job = job
        self.prescription = prescription   # edits of the prescription template
        self.settings = settings           # edits of the settings template, or None: no IN_FM2
        self.example = example             # bundled example with the same input, if any
        self.combined = combined           # one workbook holding both sheets
        self.saved_as_ods = saved_as_ods   # ... which LibreOffice has saved as .ods
        self.nonfinite = nonfinite         # spelling of a not-a-number that the report must hold


CASES = [
    Case('job1', 1, {}, example='triplet'),
    Case('job2', 2, {JOB: 2, U0: 0, **tags(2, 6), curv(6): -0.055}, settings={},
         example='triplet-curvatures'),
    Case('job3', 3, {JOB: 3, U0: 0, **tags(6), spacing(6): 40}, settings={NITER: 5},
         example='triplet-spacings'),
    Case('job4', 4, {JOB: 4, NSCAN: 5, **tags()}, example='triplet-fans'),
    Case('job5', 5, {JOB: 5, U0: 0, DI1: 4, DI2: 0, **tags(6), spacing(4): 4.55, spacing(6): 43},
         settings={NITER: 5, NLINE: 5, DSTEP: 0.01}, example='triplet-search1'),
    Case('job6', 6, {JOB: 6, U0: 0, DI1: 4, DI2: 6, **tags(6), spacing(4): 4.55, spacing(6): 43},
         settings={NITER: 5, NINNER: 2, NLINE: 4, DSTEP: 0.01}, example='triplet-search2', combined=True),
    # A workbook as the designer keeps it: both sheets, saved by LibreOffice.
    Case('job2-saved-as-ods', 2, {JOB: 2, U0: 0, **tags(2, 6), curv(6): -0.055}, settings={},
         example='triplet-curvatures', combined=True, saved_as_ods=True),
    # A scan wider than the front lens: the outer rays miss a surface.
    Case('job1-missed-rays', 1, {SCANX: 12}, nonfinite='nan'),
    Case('job4-missed-rays', 4, {JOB: 4, SCANX: 12}, nonfinite='NAN'),
]

HEADINGS = {
    1: '波長1（中心光束の軌跡）',
    2: 'N次元Gauss-Newton法によるレンズ曲率(1/R)最適化計算結果',
    3: 'N次元Gauss-Newton法によるレンズ間隔(D)最適化計算結果',
    4: '波長4.861000E+02(nm)',
    5: 'N次元Gauss-Newton法によるレンズ曲率(1/R)+1軸間距離最適化計算結果',
    6: 'N次元Gauss-Newton法によるレンズ曲率(1/R)+2軸間距離最適化計算結果',
}
OTHER_HEADINGS = {
    1: ['波長1（スポットダイアグラム）', '波長3（中心光束の軌跡）', '波長3（スポットダイアグラム）'],
    4: ['0次', '6次', '波長6.563000E+02(nm)'],
}

NUMBER = re.compile(r'^ *[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$')
NONFINITE = re.compile(r'^ *-?(nan|NAN|inf|INF)$')
ATOI = re.compile(rb'^[ \t\n\v\f\r]*([-+]?\d+)')
ATOF = re.compile(rb'^[ \t\n\v\f\r]*([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)')


def atoi(field):
    m = ATOI.match(field)
    return int(m.group(1)) if m else 0


def atof(field):
    m = ATOF.match(field)
    return float(m.group(1)) if m else 0.0


def same_double(a, b):
    return a == b and math.copysign(1.0, a) == math.copysign(1.0, b) or (math.isnan(a) and math.isnan(b))


def cell_fields(data):
    """The engine's view of a tab-separated sheet: {(column, row): bytes}.
    The sheets here are small, so the grid's clamping never applies."""
    fields = {}
    for row, line in enumerate(data.replace(b'\r', b'').split(b'\n')):
        for column, field in enumerate(line.split(b'\t')):
            if field:
                fields[(column, row)] = field
    return fields


def prescription_values(fields):
    """Every value the prescription loader reads, converted as it converts."""
    get = lambda cell: fields.get(cell, b'')
    values = {}
    for cell in (JOB, SCANMODE, NSCAN, NUMB, NWAVE, DI1, DI2):
        values[cell] = atoi(get(cell))
    for cell in (SCANX, SCANU, U0, V0, X0, Y0):
        values[cell] = atof(get(cell))
    numb = min(values[NUMB], 100)
    nwave = min(values[NWAVE], 20)
    for k in range(numb):
        r = SURFACE_ROW + k
        values[(1, r)] = atoi(get((1, r)))
        values[(7, r)] = atoi(get((7, r)))
        for c in (2, 3, 4, 5):
            values[(c, r)] = atof(get((c, r)))
        # Only the first byte of a tag has a meaning: V, P or M.
        first = get((6, r))[:1]
        values[(6, r)] = first if first in (b'V', b'P', b'M') else 'fixed'
        for j in range(nwave):
            values[(8 + j, r)] = atof(get((8 + j, r)))
    for j in range(nwave):
        values[(8 + j, 15)] = atof(get((8 + j, 15)))
        values[(8 + j, 16)] = atof(get((8 + j, 16)))
    return values


def settings_values(fields):
    get = lambda cell: fields.get(cell, b'')
    values = {}
    for cell in (NITER, NRAY, NINNER, NLINE):
        values[cell] = atoi(get(cell))
    for cell in (DELTA, WPOS, WANG, DSTEP):
        values[cell] = atof(get(cell))
    for r in range(min(values[NRAY], 101)):
        for c in range(1, 9):
            values[(c, RAY_ROW + r)] = atof(get((c, RAY_ROW + r)))
    return values


def compare_values(ours, theirs, what, problems):
    for cell in sorted(set(ours) | set(theirs), key=lambda c: (c[1], c[0])):
        a, b = ours.get(cell), theirs.get(cell)
        if isinstance(a, float) and isinstance(b, float):
            equal = same_double(a, b)
        else:
            equal = a == b
        if not equal:
            problems.append('%s: cell %s reads %r, the example reads %r' % (what, cell, a, b))


def check_export(template, data, what, problems):
    """The saved text holds exactly the template's cells."""
    if b'\n' in data.replace(b'\r\n', b''):
        problems.append('%s: a line does not end in CR LF' % what)
    if not data.endswith(b'\r\n'):
        problems.append('%s: the last line has no line end' % what)
    fields = cell_fields(data)
    for cell in sorted(set(template) | set(fields), key=lambda c: (c[1], c[0])):
        expected = template.get(cell)
        field = fields.get(cell, b'')
        if expected is None:
            problems.append('%s: cell %s holds %r, the sheet has nothing there' % (what, cell, field))
        elif expected.kind == 'float':
            if not NUMBER.match(field.decode('ascii', 'replace')) or not same_double(atof(field), expected.value):
                problems.append('%s: number cell %s = %r saved as %r' % (what, cell, expected.value, field))
        elif field.decode('cp932', 'replace') != expected.text or field != expected.text.encode('cp932'):
            problems.append('%s: text cell %s = %r saved as %r' % (what, cell, expected.text, field))
    return fields


def printed_precision(text):
    """Half a unit in the last printed digit of a number as the report prints it."""
    text = text.strip()
    mantissa, _, exponent = text.lower().partition('e')
    decimals = len(mantissa.partition('.')[2])
    return 0.5 * 10.0 ** (int(exponent or 0) - decimals)


def check_report_sheet(report, grid, case, problems):
    """Every field of the report at its row and column, with its type."""
    what = '%s sheet' % case.name
    try:
        text = report.decode('cp932')
    except UnicodeDecodeError as error:
        problems.append('%s: report is not Shift_JIS: %s' % (what, error))
        return 0
    if '\n' in text.replace('\r\n', ''):
        problems.append('%s: report line without CR LF' % what)
    lines = text.split('\r\n')
    if lines and lines[-1] == '':
        lines.pop()
    seen = set()
    numbers = texts = nonfinite = 0
    for row, line in enumerate(lines):
        for column, field in enumerate(line.split('\t')):
            cell = grid.get((column, row), odf_sheet.EMPTY)
            seen.add((column, row))
            where = '%s: cell (%d,%d) %r' % (what, column, row, field)
            if field == '':
                if cell.kind is not None:
                    problems.append('%s should be empty, is %r' % (where, cell))
            elif NUMBER.match(field):
                numbers += 1
                if cell.kind != 'float':
                    problems.append('%s should be a number cell, is %r' % (where, cell))
                elif abs(cell.value - float(field)) > printed_precision(field):
                    problems.append('%s has the value %r' % (where, cell.value))
            else:
                texts += 1
                if NONFINITE.match(field):
                    nonfinite += 1
                    if case.nonfinite and field.strip() != case.nonfinite:
                        problems.append('%s: expected the spelling %r' % (where, case.nonfinite))
                if cell.kind != 'string' or cell.text != field:
                    problems.append('%s should be a text cell with that text, is %r' % (where, cell))
    for cell in sorted(set(grid) - seen):
        problems.append('%s: cell %s = %r is not in the report' % (what, cell, grid[cell]))
    first = grid.get((0, 0), odf_sheet.EMPTY)
    if first.text != HEADINGS[case.job]:
        problems.append('%s: heading %r, expected %r' % (what, first.text, HEADINGS[case.job]))
    column0 = {cell.text for (c, _), cell in grid.items() if c == 0}
    for heading in OTHER_HEADINGS.get(case.job, []):
        if heading not in column0:
            problems.append('%s: no cell holds the heading %r' % (what, heading))
    if case.nonfinite and nonfinite == 0:
        problems.append('%s: the report holds no value that is not finite' % what)
    if not case.nonfinite and nonfinite:
        problems.append('%s: %d values that are not finite' % (what, nonfinite))
    if numbers == 0:
        problems.append('%s: no numbers at all' % what)
    return numbers, texts, nonfinite


def run(command, problems, what):
    result = subprocess.run([str(c) for c in command], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        problems.append('%s exited with %d:\n%s' % (what, result.returncode,
                                                    result.stdout.decode('utf-8', 'replace')))
    return result.returncode == 0


def save_as_ods(workbook, work, problems):
    """Saves WORKBOOK as .ods beside it with LibreOffice, as a designer would."""
    folder = work / 'save-as'
    folder.mkdir(exist_ok=True)
    run_soffice(find_soffice(), folder,
                ['--convert-to', 'ods', '--outdir', str(workbook.parent.resolve()), str(workbook.resolve())])
    if not workbook.with_suffix('.ods').is_file():
        problems.append('LibreOffice did not save %s as .ods' % workbook.name)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument('--lens-run', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--repo', default=str(Path(__file__).resolve().parents[2]))
    options = parser.parse_args(argv)

    repo = Path(options.repo)
    lens_run = Path(options.lens_run).resolve()
    work = Path(options.work)
    templates = repo / 'examples' / 'templates'
    sheet_to_input = repo / 'tools' / 'sheet-to-input'
    report_to_sheet = repo / 'tools' / 'report-to-sheet'
    work.mkdir(parents=True, exist_ok=True)

    failures = {case.name: [] for case in CASES}
    general = []

    # The tools refuse a missing file before starting LibreOffice.
    for tool in (sheet_to_input, report_to_sheet):
        result = subprocess.run([sys.executable, str(tool), str(work / 'no-such-file.fods')],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if result.returncode == 0:
            general.append('%s accepted a missing file' % tool.name)

    # 1. Job variants of the templates, then one LibreOffice run for all.
    workbooks = []
    for case in CASES:
        folder = work / case.name
        if folder.exists():
            shutil.rmtree(folder)
        folder.mkdir()
        odf_sheet.edit(templates / 'prescription.fods', folder / 'prescription.fods', case.prescription)
        if case.settings is not None:
            odf_sheet.edit(templates / 'settings.fods', folder / 'settings.fods', case.settings)
        if case.combined:
            odf_sheet.merge([folder / 'prescription.fods', folder / 'settings.fods'], folder / 'workbook.fods')
            if case.saved_as_ods:
                save_as_ods(folder / 'workbook.fods', work, failures[case.name])
                workbooks.append(folder / 'workbook.ods')
            else:
                workbooks.append(folder / 'workbook.fods')
        else:
            workbooks.append(folder / 'prescription.fods')
            if case.settings is not None:
                workbooks.append(folder / 'settings.fods')
    if not run([sys.executable, sheet_to_input, '--quiet'] + workbooks, general, 'sheet-to-input'):
        for problems in failures.values():
            problems.append('no input files')

    # 2. The saved inputs, the engine, and the reference reports.
    reports = []
    for case in CASES:
        problems = failures[case.name]
        folder = work / case.name
        sheets = [('IN_FM.txt', folder / 'prescription.fods', prescription_values)]
        if case.settings is not None:
            sheets.append(('IN_FM2.txt', folder / 'settings.fods', settings_values))
        for name, template, reader in sheets:
            saved = folder / name
            if not saved.is_file():
                problems.append('%s was not written' % name)
                continue
            template_grid = odf_sheet.read_tables(template)[0][1]
            fields = check_export(template_grid, saved.read_bytes(), name, problems)
            if case.example:
                example = repo / 'examples' / case.example / name
                compare_values(reader(fields), reader(cell_fields(example.read_bytes())),
                               '%s against examples/%s' % (name, case.example), problems)
        if problems:
            continue
        run([lens_run, folder], problems, 'lens-run')
        report = folder / 'OUT_M.xls'
        if not report.is_file():
            problems.append('lens-run wrote no report')
            continue
        reports.append((case, report))
        if case.example:
            reference = work / 'reference' / case.name
            if reference.exists():
                shutil.rmtree(reference)
            reference.mkdir(parents=True)
            for name in ('IN_FM.txt', 'IN_FM2.txt'):
                source = repo / 'examples' / case.example / name
                if source.is_file():
                    shutil.copyfile(source, reference / name)
            run([lens_run, reference], problems, 'lens-run on the example')
            expected = reference / 'OUT_M.xls'
            if not expected.is_file() or expected.read_bytes() != report.read_bytes():
                problems.append('the report differs from the report of examples/%s' % case.example)

    # 3. All reports through LibreOffice at once, read back cell by cell.
    if reports:
        run([sys.executable, report_to_sheet, '--quiet', '--format', 'fods'] + [r for _, r in reports],
            general, 'report-to-sheet')
        # One report also as .ods, the default, read from its content.xml.
        ods_case, ods_report = reports[-1]
        ods = work / ('%s.ods' % ods_case.name)
        run([sys.executable, report_to_sheet, '--quiet', '--output', ods, ods_report],
            general, 'report-to-sheet --output')
    summary = {}
    for case, report in reports:
        problems = failures[case.name]
        sheet = report.with_suffix('.fods')
        if not sheet.is_file():
            problems.append('report-to-sheet wrote no %s' % sheet.name)
            continue
        tables = odf_sheet.read_tables(sheet)
        if [name for name, _ in tables] != ['OUT_M']:
            problems.append('sheets %r, expected one named OUT_M' % [name for name, _ in tables])
        summary[case.name] = check_report_sheet(report.read_bytes(), tables[0][1], case, problems)
        if case is ods_case:
            if not ods.is_file():
                problems.append('report-to-sheet wrote no .ods')
            else:
                with zipfile.ZipFile(ods) as archive:
                    first = archive.infolist()[0]
                    if first.filename != 'mimetype' or first.compress_type != zipfile.ZIP_STORED \
                            or archive.read('mimetype') != b'application/vnd.oasis.opendocument.spreadsheet':
                        problems.append('.ods: "mimetype" is not the first, stored member')
                ods_tables = odf_sheet.read_tables(ods)
                if [n for n, _ in ods_tables] != ['OUT_M']:
                    problems.append('.ods: sheets %r' % [n for n, _ in ods_tables])
                elif {k: (c.kind, c.value, c.text) for k, c in ods_tables[0][1].items()} != \
                        {k: (c.kind, c.value, c.text) for k, c in tables[0][1].items()}:
                    problems.append('.ods and .fods of the same report differ')

    passed = 0
    for case in CASES:
        problems = failures[case.name] + general
        if problems:
            print('FAIL %s' % case.name)
            for problem in problems[:40]:
                print('    ' + problem)
            if len(problems) > 40:
                print('    ... %d more' % (len(problems) - 40))
        else:
            passed += 1
            numbers, texts, nonfinite = summary[case.name]
            print('ok   %-18s job %d: %d numbers, %d texts (%d not finite)'
                  % (case.name, case.job, numbers, texts, nonfinite))
    print('roundtrip: %d passed, %d failed' % (passed, len(CASES) - passed))
    return 0 if passed == len(CASES) else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
