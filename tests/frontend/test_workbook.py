#!/usr/bin/python3
"""The workbook front end (frontend/lens-workbook.fods) driven headless.

One LibreOffice (private profile) opens a copy of the workbook in a folder
of its own per case and calls its macros through their script URLs; the
results are judged by the cell Status and by the files, since a headless
macro shows nothing else. Checked:

- every example folder and every reference case: LoadInputs, then RunJob,
  gives Status "done", an OUT_M.xls byte-identical to what lens-run writes
  from the same files (and to the reference report), a sheet Report equal
  to it cell by cell, and input files that give the engine the same values
  as the files loaded (text fields byte for byte); the sequence case runs
  its steps through one engine;
- the shipped triplet runs as it is, draws its charts, and a picture of
  them rendered to PNG is not empty;
- one session in one open workbook (job 1 on two lenses, job 4, job 2 on a
  loaded lens, Accept, job 1 again): after each Run every chart's data
  sequences, read through UNO, against the report, the Layout picture
  against lens-plot's, Status, and after Accept the report against lens-run
  on OUT_FM.txt; the sheets Image (lens-image's MTF) and Fields (the field
  rows, and after consecutive Runs of lenses with and without them the field
  charts' data against lens-info --fields --tsv, lens-info's failures in
  Status), and a prescription written by lens-import;
- GLASSINDEX against the table's formulas, its near names against
  lens-import's; the sheet Glass against the table;
- a missing engine, an engine that never answers, an unknown glass and an
  error value each give an "error:" Status within seconds, naming the cell
  of the sheet Lens where the value came from, and leave the input files
  untouched; StopEngine and closing the workbook end the engine;
- the exported numbers: the shortest text that reads back as the double.

Usage: /usr/bin/python3 tests/frontend/test_workbook.py --engine build/lens-engine
       --lens-run build/lens-run --work DIR [--only NAME...]
"""

import argparse
import contextlib
import itertools
import math
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import time
import traceback
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folders clean
REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'frontend'))
sys.path.insert(0, str(REPO / 'tests' / 'roundtrip'))
import office_session  # noqa: E402
import uno  # noqa: E402
from office_session import macro, named_cell  # noqa: E402
import roundtrip  # noqa: E402  (the engine's reading of cells: atof, atoi, the loaders' cells)
import glass_table  # noqa: E402

WORKBOOK = REPO / 'frontend' / 'lens-workbook.fods'
MODULES = ('Engine', 'Numbers', 'Charts', 'LensSheet', 'Layout', 'Image')
# Seconds within which a failing RunJob must have said so.
ERROR_SECONDS = 10


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---- the workbook in a folder ------------------------------------------------

class Workbook:
    """A copy of the workbook in FOLDER, open in the shared office."""

    def __init__(self, office, folder, engine):
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.path = self.folder / 'lens-workbook.fods'
        shutil.copyfile(WORKBOOK, self.path)
        self.document = office.open(self.path)
        self.engine = Path(engine).resolve() if engine else None
        if engine is not None:
            self.set_named('EnginePath', str(self.engine))

    def set_named(self, name, value):
        cell = named_cell(self.document, name)
        if isinstance(value, str):
            cell.String = value
        else:
            cell.Value = value

    def status(self):
        return named_cell(self.document, 'Status').String

    def call(self, name, module='Engine'):
        started = time.monotonic()
        macro(self.document, name, module)()
        return self.status(), time.monotonic() - started

    def sheet(self, name):
        return self.document.Sheets.getByName(name)

    def used_data(self, name):
        sheet = self.sheet(name)
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        address = cursor.RangeAddress
        return sheet.getCellRangeByPosition(0, 0, address.EndColumn, address.EndRow).getDataArray()

    def close(self):
        """Closes the workbook; an engine left running by a failed case is
        ended, so that it cannot answer in a later run's folder."""
        try:
            self.document.close(True)
        except Exception:
            pass
        if self.engine is not None:
            time.sleep(0.2)
            for pid in engine_processes(self.engine, self.folder):
                os.kill(pid, signal.SIGKILL)


def engine_processes(engine, folder):
    """Process ids of ENGINE running with FOLDER as its argument."""
    wanted = [os.fsencode(str(engine)), os.fsencode(str(Path(folder).resolve()))]
    found = []
    for entry in Path('/proc').iterdir():
        if not entry.name.isdigit():
            continue
        try:
            arguments = (entry / 'cmdline').read_bytes().split(b'\0')
        except OSError:
            continue
        if arguments[:2] == wanted:
            found.append(int(entry.name))
    return found


def wait_for_exit(engine, folder, seconds=5):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not engine_processes(engine, folder):
            return True
        time.sleep(0.1)
    return False


def stop_engine(workbook):
    status, _ = workbook.call('StopEngine')
    check(status == 'stopped', 'StopEngine: Status %r' % status)
    check(wait_for_exit(workbook.engine, workbook.folder), 'the engine still runs 5 s after StopEngine')


# ---- comparisons ---------------------------------------------------------------

def report_fields(data):
    lines = data.decode('cp932').split('\r\n')
    if lines and lines[-1] == '':
        lines.pop()
    return [line.split('\t') for line in lines]


def compare_report_sheet(report, sheet_data):
    """Every field of the report at its cell: numbers as the very double
    that the text denotes, everything else as the same text."""
    problems = []
    fields = report_fields(report)
    for row in range(max(len(fields), len(sheet_data))):
        line = fields[row] if row < len(fields) else []
        cells = sheet_data[row] if row < len(sheet_data) else ()
        for column in range(max(len(line), len(cells))):
            field = line[column] if column < len(line) else ''
            cell = cells[column] if column < len(cells) else ''
            if field == '':
                good = cell == ''
            elif roundtrip.NUMBER.match(field):
                good = isinstance(cell, float) and cell == float(field)
            else:
                good = isinstance(cell, str) and cell == field
            if not good:
                problems.append('Report (%d,%d): the report holds %r, the sheet %r' % (column, row, field, cell))
    check(not problems, '; '.join(problems[:5]) + (' ... %d more' % (len(problems) - 5) if len(problems) > 5 else ''))


def compare_inputs(original, exported, reader, what):
    """The exported file gives the engine the values of the original, and
    every field that is not the same number is the same bytes."""
    ours = roundtrip.cell_fields(exported)
    theirs = roundtrip.cell_fields(original)
    problems = []
    roundtrip.compare_values(reader(ours), reader(theirs), what, problems)
    for cell, field in sorted(theirs.items(), key=lambda item: (item[0][1], item[0][0])):
        written = ours.get(cell, b'')
        if written == field:
            continue
        same_number = (roundtrip.NUMBER.match(field.decode('ascii', 'replace')) is not None
                       and roundtrip.same_double(roundtrip.atof(written), roundtrip.atof(field))
                       and roundtrip.atoi(written) == roundtrip.atoi(field))
        if not same_number:
            problems.append('%s: field %s %r written as %r' % (what, cell, field, written))
    for cell in sorted(set(ours) - set(theirs)):
        problems.append('%s: field %s %r is not in the loaded file' % (what, cell, ours[cell]))
    if not exported.endswith(b'\r\n') or b'\n' in exported.replace(b'\r\n', b''):
        problems.append('%s: lines do not end in CR LF' % what)
    check(not problems, '; '.join(problems[:5]))


def lens_run(lens_run_path, inputs, folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name in ('IN_FM.txt', 'IN_FM2.txt'):
        if (inputs / name).is_file():
            shutil.copyfile(inputs / name, folder / name)
    subprocess.run([str(lens_run_path), str(folder)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    report = folder / 'OUT_M.xls'
    return report.read_bytes() if report.is_file() else None


# ---- the cases -----------------------------------------------------------------

@contextlib.contextmanager
def case_workbook(context, name, engine):
    """A copy of the workbook in a fresh folder of its own, closed afterwards."""
    workbook = Workbook(context.office, fresh_folder(context, name), engine)
    try:
        yield workbook
    finally:
        workbook.close()


def fresh_folder(context, name):
    """An empty folder for one case (the files of an earlier run removed)."""
    folder = context.work / name
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    return folder


def run_loaded_case(context, name, source, expected=None, expect_report=True):
    """LoadInputs + RunJob on the files of SOURCE in a workbook folder of its own."""
    folder = fresh_folder(context, name)
    for file in ('IN_FM.txt', 'IN_FM2.txt'):
        if (source / file).is_file():
            shutil.copyfile(source / file, folder / file)
    originals = {file: (source / file).read_bytes() for file in ('IN_FM.txt', 'IN_FM2.txt')
                 if (source / file).is_file()}
    workbook = Workbook(context.office, folder, context.engine)
    try:
        status, _ = workbook.call('LoadInputs')
        check(status.startswith('loaded; the sheet Lens shows its '), 'LoadInputs: Status %r' % status)
        status, seconds = workbook.call('RunJob')
        if not expect_report:
            check(status.startswith('error:'), 'RunJob without a job: Status %r' % status)
            check(not (folder / 'OUT_M.xls').exists(), 'an OUT_M.xls without a job')
        else:
            check(status == 'done', 'RunJob: Status %r' % status)
            report = (folder / 'OUT_M.xls').read_bytes()
            reference = lens_run(context.lens_run, source, context.work / (name + '-lens-run'))
            check(report == reference, 'OUT_M.xls differs from what lens-run writes from the same files')
            if expected is not None:
                check(report == expected.read_bytes(), 'OUT_M.xls differs from %s' % expected)
            compare_report_sheet(report, workbook.used_data('Report'))
        compare_inputs(originals['IN_FM.txt'], (folder / 'IN_FM.txt').read_bytes(),
                       roundtrip.prescription_values, 'IN_FM.txt')
        if 'IN_FM2.txt' in originals:
            compare_inputs(originals['IN_FM2.txt'], (folder / 'IN_FM2.txt').read_bytes(),
                           roundtrip.settings_values, 'IN_FM2.txt')
        stop_engine(workbook)
        return 'job run in %.1f s' % seconds
    finally:
        workbook.close()


def run_sequence(context, name, source):
    """The steps of a sequence through ONE engine: the workbook keeps the
    engine it started from one RunJob to the next."""
    folder = fresh_folder(context, name)
    workbook = Workbook(context.office, folder, context.engine)
    try:
        steps = sorted(p for p in source.iterdir() if p.is_dir())
        pids = None
        for step in steps:
            for file in ('IN_FM.txt', 'IN_FM2.txt'):
                if (step / file).is_file():
                    shutil.copyfile(step / file, folder / file)
                elif (folder / file).exists():
                    (folder / file).unlink()
            status, _ = workbook.call('LoadInputs')
            check(status.startswith('loaded'), 'step %s: LoadInputs: Status %r' % (step.name, status))
            status, _ = workbook.call('RunJob')
            check(status == 'done', 'step %s: RunJob: Status %r' % (step.name, status))
            report = (folder / 'OUT_M.xls').read_bytes()
            check(report == (step / 'expected_OUT_M.xls').read_bytes(),
                  'step %s: OUT_M.xls differs from the reference' % step.name)
            compare_report_sheet(report, workbook.used_data('Report'))
            running = engine_processes(workbook.engine, folder)
            check(len(running) == 1, 'step %s: %d engines run in the folder' % (step.name, len(running)))
            check(pids is None or running == pids, 'step %s: a new engine was started' % step.name)
            pids = running
        stop_engine(workbook)
        return '%d steps through one engine' % len(steps)
    finally:
        workbook.close()


def shipped_triplet(context):
    """The workbook as shipped: Run, the report, the charts and their picture."""
    with case_workbook(context, 'shipped', context.engine) as workbook:
        status, _ = workbook.call('RunJob')
        check(status == 'done', 'RunJob: Status %r' % status)
        report = (workbook.folder / 'OUT_M.xls').read_bytes()
        check(report == lens_run(context.lens_run, workbook.folder, context.work / 'shipped-lens-run'),
              'OUT_M.xls differs from what lens-run writes from the exported files')
        compare_report_sheet(report, workbook.used_data('Report'))
        charts = chart_models(workbook)
        names = sorted(charts)
        check(names == ['Merit', 'Spot1', 'Spot2', 'Spot3', 'XFan', 'YFan'], 'charts %r' % names)
        check_charts(workbook, report)
        check_layout(context, workbook, workbook.folder / 'IN_FM.txt')
        for spot in ('Spot1', 'Spot2', 'Spot3'):
            chart = charts[spot]
            series = chart.getFirstDiagram().getCoordinateSystems()[0].getChartTypes()[0].getDataSeries()
            check(len(series) == 1, '%s: %d series' % (spot, len(series)))
            x, y = chart.Diagram.XAxis, chart.Diagram.YAxis
            check(abs((x.Max - x.Min) - (y.Max - y.Min)) < 1e-12, '%s: the axes have different scales' % spot)
        check_field_charts(context, workbook, fields_expected=False)
        for other in ('XFan', 'YFan', 'Merit'):
            title = charts[other].Title.String
            check('did not run' in title or 'no optimisation' in title, '%s says %r' % (other, title))
        picture = context.work / 'triplet-charts.png'
        render_charts(context.office, workbook.document, picture)
        check_picture(picture)
        stop_engine(workbook)
        return 'charts drawn, %s (%d bytes)' % (picture.name, picture.stat().st_size)


def fan_and_merit_charts(context):
    """Job 4 draws both fans with their fits; job 2 the merit on a log axis."""
    results = []
    for example, wanted in (('triplet-fans', ('XFan', 'YFan')), ('triplet-curvatures', ('Merit',))):
        folder = fresh_folder(context, 'charts-' + example)
        for file in ('IN_FM.txt', 'IN_FM2.txt'):
            source = REPO / 'examples' / example / file
            if source.is_file():
                shutil.copyfile(source, folder / file)
        workbook = Workbook(context.office, folder, context.engine)
        try:
            workbook.call('LoadInputs')
            status, _ = workbook.call('RunJob')
            check(status == 'done', '%s: RunJob: Status %r' % (example, status))
            check_charts(workbook, (folder / 'OUT_M.xls').read_bytes())
            charts = chart_models(workbook)
            for name in wanted:
                chart = charts[name]
                series = chart.getFirstDiagram().getCoordinateSystems()[0].getChartTypes()[0].getDataSeries()
                if name == 'Merit':
                    check(len(series) == 1 and chart.Diagram.YAxis.Logarithmic, 'Merit: not one series on a log axis')
                else:
                    check(len(series) == 6, '%s: %d series, expected points and fit of 3 wavelengths' % (name, len(series)))
            spot_title = charts['Spot1'].Title.String
            check('did not run' in spot_title, 'the spot chart after %s says %r' % (example, spot_title))
            check('Spot2' not in charts, 'a spot chart of the earlier run is left after %s' % example)
            picture = context.work / ('%s-charts.png' % example)
            render_charts(context.office, workbook.document, picture)
            check_picture(picture)
            stop_engine(workbook)
            results.append(example)
        finally:
            workbook.close()
    return 'charts of ' + ', '.join(results)


# ---- the charts and the layout against the report ------------------------------

SPOT_HEADING = 'スポットダイアグラム'


def report_numbers(report):
    """The report's fields, numbers as floats, everything else as text."""
    rows = []
    for line in report_fields(report):
        rows.append([float(f) if roundtrip.NUMBER.match(f) else f for f in line])
    return rows


def field(rows, r, c):
    return rows[r][c] if r < len(rows) and c < len(rows[r]) else ''


def is_number(value):
    return isinstance(value, float) and math.isfinite(value)


def numeric_rows(rows, first):
    """Rows from FIRST on whose column 0 is a number."""
    last = first
    while last < len(rows) and isinstance(field(rows, last, 0), float):
        last += 1
    return list(range(first, last))


def expected_spots(rows):
    """Per wavelength: the spots about their centroid in micrometres, None
    where a spot is not finite."""
    panels = []
    for r, row in enumerate(rows):
        if row and isinstance(row[0], str) and SPOT_HEADING in row[0]:
            block = numeric_rows(rows, r + 2)
            points = [(field(rows, i, 3), field(rows, i, 4)) for i in block]
            finite = [(x, y) for x, y in points if is_number(x) and is_number(y)]
            cx = sum(x for x, _ in finite) / len(finite) if finite else 0.0
            cy = sum(y for _, y in finite) / len(finite) if finite else 0.0
            panels.append([((x - cx) * 1000, (y - cy) * 1000) if is_number(x) and is_number(y) else None
                           for x, y in points])
    return panels


def expected_fans(rows):
    """[(x-fan points, x-fit coefficients, y-fan points, y-fit coefficients)] per wavelength."""
    fans = []
    r = 0
    while r < len(rows):
        heading = field(rows, r, 0)
        if isinstance(heading, str) and heading.startswith('波長') and heading.endswith('(nm)'):
            pair = []
            r += 1
            for _ in range(2):
                while r < len(rows) and field(rows, r, 0) == '':
                    r += 1
                block = numeric_rows(rows, r + 1)
                n = len(block)
                nscan = (n - 1) // 2
                points = [((j - nscan) / nscan if nscan else 0.0, field(rows, i, 3)) for j, i in enumerate(block)]
                last = block[-1] if block else r
                coefficients = [field(rows, last + 1 + m, 1) for m in range(7)]
                pair += [points, [c if is_number(c) else 0.0 for c in coefficients]]
                r = last + 1 + 7
            fans.append(pair)
        else:
            r += 1
    return fans


def expected_merit(rows, job):
    column = {5: 2, 6: 3}.get(job, 1)
    return [(field(rows, r, 0), field(rows, r, column)) for r in range(2, len(rows))
            if is_number(field(rows, r, 0)) and is_number(field(rows, r, column)) and field(rows, r, column) > 0]


def chart_series(chart):
    """[(x values, y values)] of the chart's series, read through their data sequences."""
    result = []
    for series in chart.getFirstDiagram().getCoordinateSystems()[0].getChartTypes()[0].getDataSeries():
        values = {}
        for sequence in series.getDataSequences():
            data = sequence.getValues()
            values[data.Role] = list(data.getData())
        result.append((values.get('values-x', []), values.get('values-y', [])))
    return result


def close(a, b):
    if b is None or (isinstance(b, float) and not math.isfinite(b)):
        return a is None or (isinstance(a, float) and math.isnan(a))
    return isinstance(a, float) and abs(a - b) <= 1e-9 * max(1.0, abs(b))


def compare_points(what, series, points):
    xs, ys = series
    check(len(xs) == len(points) and len(ys) == len(points),
          '%s: %d x and %d y values for %d points of the report' % (what, len(xs), len(ys), len(points)))
    for i, point in enumerate(points):
        x, y = (None, None) if point is None else point
        check(close(xs[i], x) and close(ys[i], y),
              '%s point %d: the chart shows (%r, %r), the report gives (%r, %r)' % (what, i, xs[i], ys[i], x, y))


def check_charts(workbook, report):
    """Every chart's data sequences against the report; the charts of the
    jobs that did not run say so and hold nothing. Returns what was checked."""
    rows = report_numbers(report)
    job = report_job(rows)
    charts = chart_models(workbook)
    checked = 0
    if job == 1:
        panels = expected_spots(rows)
        names = sorted(name for name in charts if name.startswith('Spot'))
        check(names == ['Spot%d' % (w + 1) for w in range(len(panels))], 'spot charts %r for %d wavelengths'
              % (names, len(panels)))
        for w, points in enumerate(panels):
            series = chart_series(charts['Spot%d' % (w + 1)])
            check(len(series) == 1, 'Spot%d: %d series' % (w + 1, len(series)))
            compare_points('Spot%d' % (w + 1), series[0], points)
            checked += len(points)
    else:
        check(sorted(n for n in charts if n.startswith('Spot')) == ['Spot1'], 'spot charts left from a run before')
        check('did not run' in charts['Spot1'].Title.String and not chart_series(charts['Spot1']),
              'Spot1 after job %d: %r' % (job, charts['Spot1'].Title.String))
    for name, side in (('XFan', 0), ('YFan', 2)):
        series = chart_series(charts[name])
        if job == 4:
            fans = expected_fans(rows)
            check(len(series) == 2 * len(fans), '%s: %d series for %d wavelengths' % (name, len(series), len(fans)))
            for w, fan in enumerate(fans):
                compare_points('%s wavelength %d' % (name, w + 1), series[2 * w], fan[side])
                ts, fit = series[2 * w + 1]
                for t, value in zip(ts, fit):
                    expected = 0.0
                    for c in reversed(fan[side + 1]):
                        expected = expected * t + c
                    check(close(value, expected), '%s fit at t = %r: %r, the report gives %r' % (name, t, value, expected))
                checked += len(fan[side]) + len(ts)
        else:
            check(not series and 'did not run' in charts[name].Title.String, '%s after job %d: %r'
                  % (name, job, charts[name].Title.String))
    series = chart_series(charts['Merit'])
    if job in (2, 3, 5, 6):
        points = expected_merit(rows, job)
        check(len(series) == 1 and charts['Merit'].Diagram.YAxis.Logarithmic, 'Merit: not one series on a log axis')
        compare_points('Merit', series[0], points)
        checked += len(points)
    else:
        check(not series and 'no optimisation' in charts['Merit'].Title.String, 'Merit after job %d' % job)
    for name, chart in charts.items():
        check(not chart.hasInternalDataProvider() or not chart_series(chart),
              '%s plots a table of its own, not the cells' % name)
    return '%d chart points of job %d' % (checked, job)


def report_job(rows):
    first = field(rows, 0, 0)
    if '中心光束' in first:
        return 1
    if first.startswith('波長') and first.endswith('(nm)'):
        return 4
    for text, job in (('+2軸間距離', 6), ('+1軸間距離', 5), ('曲率(1/R)最適化', 2), ('間隔(D)最適化', 3)):
        if text in first:
            return job
    return 0


def set_job(source, target, job):
    """SOURCE's prescription with the job in A1 replaced, as TARGET."""
    data = source.read_bytes()
    first_tab = data.index(b'\t')
    target.write_bytes(b'%d' % job + data[first_tab:])


def check_layout(context, workbook, source):
    """The sheet Layout shows the pictures lens-plot draws of SOURCE (the job
    set to 1, traced by lens-run), byte for byte: the layout and the spots
    of every field."""
    page = workbook.sheet('Layout').DrawPage
    shapes = [page.getByIndex(i) for i in range(page.Count)]
    check([shape.Name for shape in shapes] == ['LayoutPicture', 'SpotsPicture'],
          'Layout shapes %r' % [s.Name for s in shapes])
    folder = context.work / ('layout-%d' % next(context.counter))
    folder.mkdir()
    set_job(source, folder / 'IN_FM.txt', 1)
    subprocess.run([str(context.lens_run), str(folder)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    subprocess.run([str(context.lens_plot), str(folder)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    provider = context.office.context.ServiceManager.createInstanceWithContext(
        'com.sun.star.graphic.GraphicProvider', context.office.context)
    for shape, drawn in zip(shapes, ('layout.svg', 'spots.svg')):
        shown = folder / ('shown-' + drawn)
        provider.storeGraphic(shape.Graphic, office_session.property_values(URL=shown.as_uri(),
                                                                            MimeType='image/svg+xml'))
        check(shown.read_bytes() == (folder / drawn).read_bytes(),
              'the picture %s is not the %s lens-plot draws of %s' % (shape.Name, drawn, source.name))
    return shapes[0]


def fresh_report(workbook):
    return (workbook.folder / 'OUT_M.xls').read_bytes()


def session(context):
    """One workbook kept open: job 1 on two lenses, job 4, job 2 on a loaded
    lens, Accept, job 1 again; after each step the charts, the layout and
    Status, and the report against lens-run."""
    steps = []
    with case_workbook(context, 'session', context.engine) as workbook:
        folder = workbook.folder
        fm = workbook.sheet('IN_FM')
        lens = workbook.sheet('Lens')

        def run(what, source_for_layout=None):
            status, seconds = workbook.call('RunJob')
            check(status == 'done', '%s: RunJob: Status %r' % (what, status))
            report = fresh_report(workbook)
            check(report == lens_run(context.lens_run, folder, context.work / ('session-%d' % next(context.counter))),
                  '%s: OUT_M.xls differs from what lens-run writes from the exported files' % what)
            compare_report_sheet(report, workbook.used_data('Report'))
            charts = check_charts(workbook, report)
            check_layout(context, workbook, source_for_layout or folder / 'IN_FM.txt')
            steps.append('%s (%s)' % (what, charts))
            return report

        first = run('job 1 on the triplet')
        status, _ = workbook.call('AcceptResult')
        check(status.startswith('error: nothing to accept'), 'Accept after job 1: Status %r' % status)

        # Another lens typed on the sheet Lens: a steeper flint, a longer back focus.
        lens.getCellByPosition(2, 7).Value = -18.5
        lens.getCellByPosition(3, 10).Value = 44.0
        second = run('job 1 on a second lens')
        check(second != first, 'the second lens gives the first report')

        fm.getCellByPosition(0, 0).Value = 4
        run('job 4')

        for name in ('IN_FM.txt', 'IN_FM2.txt'):
            shutil.copyfile(REPO / 'examples' / 'triplet-curvatures' / name, folder / name)
        status, _ = workbook.call('LoadInputs')
        check(status == 'loaded; the sheet Lens shows its 8 surfaces and feeds IN_FM', 'LoadInputs: Status %r' % status)
        check('$Lens.' in fm.getCellByPosition(2, 19).Formula, 'after Load IN_FM is not fed by the sheet Lens')
        run('job 2 on the loaded triplet', folder / 'OUT_FM.txt')
        optimised = (folder / 'OUT_FM.txt').read_bytes()
        check(optimised != (folder / 'IN_FM.txt').read_bytes(), 'job 2 left the lens as it was')

        status, _ = workbook.call('AcceptResult')
        check(status == 'accepted', 'AcceptResult: Status %r' % status)
        fm.getCellByPosition(0, 0).Value = 1
        report = run('job 1 after Accept')
        accepted = context.work / 'session-accepted'
        accepted.mkdir()
        set_job(folder / 'OUT_FM.txt', accepted / 'IN_FM.txt', 1)
        subprocess.run([str(context.lens_run), str(accepted)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        check(report == (accepted / 'OUT_M.xls').read_bytes(),
              'the report after Accept differs from lens-run job 1 on OUT_FM.txt')
        check((folder / 'OUT_FM.txt').read_bytes() == optimised, 'job 1 changed OUT_FM.txt')
        # The sheets gave the engine the optimised lens exactly.
        compare_inputs((accepted / 'IN_FM.txt').read_bytes(), (folder / 'IN_FM.txt').read_bytes(),
                       roundtrip.prescription_values, 'IN_FM.txt after Accept')

        # Accept is taken as it is: the radius shows 1/R, typing one takes over.
        radius = lens.getCellByPosition(2, 6)
        check('see 1/R exact' in radius.Formula, 'the accepted radius is not 1/R of the exact curvature: %r' % radius.Formula)
        radius.Value = -124.1
        workbook.document.calculateAll()
        check(fm.getCellByPosition(2, 19).Value == 1 / -124.1, 'a radius typed after Accept is not taken')
        stop_engine(workbook)
    return '; '.join(steps)


def imported_lens(context):
    """A prescription written by lens-import: Load shows each glass by the name
    lens-import kept where GLASSINDEX gives its very indices, and the sheets
    give the engine the file's values (the report is lens-run's)."""
    folder = context.work / 'imported-source'
    subprocess.run([str(context.lens_import), str(REPO / 'tests' / 'zmx' / 'samples' / 'lens1.zmx'), str(folder)],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    result = run_loaded_case(context, 'imported', folder)
    with case_workbook(context, 'imported-lens', None) as workbook:
        shutil.copyfile(folder / 'IN_FM.txt', workbook.folder / 'IN_FM.txt')
        workbook.call('LoadInputs')
        lens = workbook.used_data('Lens')
        glasses = {}
        for line in (folder / 'IN_FM.txt').read_bytes().split(b'\r\n')[17:]:
            cells = line.split(b'\t')
            if len(cells) > 28 and cells[28]:
                glasses[int(cells[0])] = cells[28].decode().split(':')
        named = 0
        for k, (maker, name) in sorted(glasses.items()):
            medium, note = lens[4 + k][4], lens[4 + k][5]
            if medium == name:
                check(note == maker, 'surface %d: %s with the maker %r' % (k, name, note))
                named += 1
            else:
                check(name in note, 'surface %d: medium %r, the maker column %r does not name %s' % (k, medium, note, name))
    return '%s; %d of %d glasses shown by name' % (result, named, len(glasses))


def field_rows(data):
    """[(U0, V0, X0, Y0, weight)] of a prescription's field rows (from row 120, label `field`)."""
    fields = []
    for row, line in enumerate(data.split(b'\n')):
        cells = line.rstrip(b'\r').split(b'\t')
        if row >= 120 and cells[0].strip().lower() == b'field':
            cells += [b''] * 6
            fields.append(tuple(roundtrip.atof(c) for c in cells[1:5]) + (roundtrip.atof(cells[5]) if cells[5].strip()
                                                                          else 1.0,))
    return fields


def fields_table(context):
    """Load takes a prescription's field rows into the sheet Fields, which
    feeds IN_FM's rows from 120 on: the same fields reach the tools, a field
    added on the sheet too; the layout draws them."""
    source = source_with_fields()
    with case_workbook(context, 'fields', context.engine) as workbook:
        shutil.copyfile(source, workbook.folder / 'IN_FM.txt')
        status, _ = workbook.call('LoadInputs')
        loaded = field_rows(source.read_bytes())
        check(status == 'loaded; the sheet Lens shows its %d surfaces and Fields its %d fields after the central ray; '
              'both feed IN_FM' % (int(workbook.sheet('IN_FM').getCellByPosition(1, 12).Value), len(loaded)),
              'LoadInputs: Status %r' % status)
        status, _ = workbook.call('RunJob')
        check(status == 'done', 'RunJob: Status %r' % status)
        exported = (workbook.folder / 'IN_FM.txt').read_bytes()
        check(field_rows(exported) == loaded, 'the exported fields %r, the loaded %r' % (field_rows(exported), loaded))
        check(fresh_report(workbook) == lens_run(context.lens_run, source.parent, context.work / 'fields-lens-run'),
              'the report differs from lens-run on the loaded file')
        check_layout(context, workbook, workbook.folder / 'IN_FM.txt')
        points = [check_field_charts(context, workbook)]
        fields = workbook.sheet('Fields')
        fields.getCellByPosition(2, 4 + len(loaded)).Value = -0.1
        status, _ = workbook.call('RunJob')
        check(status == 'done', 'RunJob with a field added: Status %r' % status)
        added = field_rows((workbook.folder / 'IN_FM.txt').read_bytes())
        check(added == loaded + [(0.0, -0.1, 0.0, 0.0, 1.0)], 'a field added on the sheet Fields: %r' % added)
        check_layout(context, workbook, workbook.folder / 'IN_FM.txt')
        points.append(check_field_charts(context, workbook))
        # Consecutive Runs of other lenses: object heights (SCANMODE 2), then
        # a lens without field rows.
        for source, fields_expected in ((REPO / 'tests' / 'data' / 'fields' / 'tessar-finite-object', True),
                                        (REPO / 'examples' / 'triplet', False)):
            for name in ('IN_FM.txt', 'IN_FM2.txt'):
                if (source / name).is_file():
                    shutil.copyfile(source / name, workbook.folder / name)
                elif (workbook.folder / name).exists():
                    (workbook.folder / name).unlink()
            workbook.call('LoadInputs')
            status, _ = workbook.call('RunJob')
            check(status == 'done', 'RunJob on %s: Status %r' % (source.name, status))
            points.append(check_field_charts(context, workbook, fields_expected))
        # lens-info missing, then failing: Status says so, the charts too.
        lonely = context.work / 'fields-engine-alone'
        lonely.mkdir()
        shutil.copyfile(context.engine, lonely / 'lens-engine')
        (lonely / 'lens-engine').chmod(0o755)
        workbook.set_named('EnginePath', str(lonely / 'lens-engine'))
        shutil.copyfile(source_with_fields(), workbook.folder / 'IN_FM.txt')
        workbook.call('LoadInputs')
        fake = lonely / 'lens-info'
        for script, expected in ((None, 'error: lens-info not found beside the engine or on the PATH'),
                                 ('#!/bin/sh\necho "lens-info: no curves today" >&2\nexit 1\n',
                                  'error: lens-info wrote no field curves: lens-info: no curves today')):
            if script:
                fake.write_text(script)
                fake.chmod(0o755)
            status, _ = workbook.call('RunJob')
            check(status == expected, 'RunJob, lens-info %s: Status %r' % ('failing' if script else 'missing', status))
            compare_report_sheet(fresh_report(workbook), workbook.used_data('Report'))
            for name, chart in chart_models(workbook, 'Fields').items():
                check(expected[len('error: '):] in chart.Title.String and not chart_series(chart),
                      '%s after lens-info failed: %r' % (name, chart.Title.String))
        workbook.set_named('EnginePath', str(context.engine))
        stop_engine(workbook)
    return '%d fields loaded and exported, one added, the layout of each; field charts of %s points; lens-info ' \
        'missing and failing in Status' % (len(loaded), ', '.join(str(n) for n in points))


def source_with_fields():
    return REPO / 'tests' / 'data' / 'fields' / 'cooke-triplet-stop-at-start' / 'IN_FM.txt'


def check_field_charts(context, workbook, fields_expected=True):
    """The charts of the sheet Fields against lens-info --fields --tsv on the
    prescription the Run exported (its columns read by their names): the
    tangential and sagittal foci and the distortion of each wavelength
    against the field; without field rows, charts that say there are none.
    Returns the number of points compared."""
    charts = chart_models(workbook, 'Fields')
    check(sorted(charts) == ['Distortion', 'FieldCurvature'], 'charts of the sheet Fields %r' % sorted(charts))
    curvature, distortion = chart_series(charts['FieldCurvature']), chart_series(charts['Distortion'])
    if not fields_expected:
        for name, chart in charts.items():
            check('no fields' in chart.Title.String and not chart_series(chart), '%s without field rows: %r, %d series'
                  % (name, chart.Title.String, len(chart_series(chart))))
        return 0
    folder = context.work / ('fields-%d' % next(context.counter))
    folder.mkdir()
    shutil.copyfile(workbook.folder / 'IN_FM.txt', folder / 'IN_FM.txt')
    result = subprocess.run([str(context.lens_info), str(folder), '--fields', '--tsv'], stdin=subprocess.DEVNULL,
                            capture_output=True, check=True)
    lines = result.stdout.decode().splitlines()
    header = lines[0].split('\t')
    rows = [dict(zip(header, line.split('\t'))) for line in lines[1:]]
    field_name = 'field_angle_rad' if 'field_angle_rad' in header else 'object_height_mm'
    groups = []
    for row in rows:
        if not groups or groups[-1][0] != row['wavelength_nm']:
            groups.append((row['wavelength_nm'], []))
        groups[-1][1].append({k: float(v) for k, v in row.items()})
    check(len(curvature) == 2 * len(groups) and len(distortion) == len(groups),
          'field charts: %d and %d series for %d wavelengths' % (len(curvature), len(distortion), len(groups)))
    points = 0
    for g, (wavelength, values) in enumerate(groups):
        for series, column in ((curvature[2 * g], 'tangential_focus_mm'), (curvature[2 * g + 1], 'sagittal_focus_mm'),
                               (distortion[g], 'distortion_percent')):
            compare_points('%s at %s nm' % (column, wavelength), series, [(v[column], v[field_name]) for v in values])
            points += len(values)
    unit = 'field angle (rad)' if field_name == 'field_angle_rad' else 'object height (mm)'
    for name, chart in charts.items():
        check(chart.Diagram.YAxisTitle.String == unit, '%s: the field axis says %r' % (name, chart.Diagram.YAxisTitle.String))
        check(not chart.hasInternalDataProvider(), '%s plots a table of its own, not the cells' % name)
    return points


def image_sheet(context):
    """The button MTF: lens-image's MTF of the lens on the sheets, on the sheet
    Image as a chart whose series are lens-image's own rows; its failures
    end in Status as Run's do."""
    results = []
    with case_workbook(context, 'image', context.engine) as workbook:
        status, seconds = workbook.call('RunImage', 'Image')
        check(status == 'done', 'RunImage: Status %r' % status)
        work = workbook.folder / 'image'
        result = subprocess.run([str(context.lens_image), str(work), 'mtf', '--tsv'], stdin=subprocess.DEVNULL,
                                capture_output=True, check=True)
        rows = [line.split('\t') for line in result.stdout.decode().splitlines()[1:]]
        groups = []
        for row in rows:
            if not groups or groups[-1][0] != row[0]:
                groups.append((row[0], []))
            groups[-1][1].append([float(v) for v in row[1:]])
        series = chart_series(chart_models(workbook, 'Image')['MTF'])
        check(len(series) == 2 * len(groups) + 1, 'MTF: %d series for %d wavelengths' % (len(series), len(groups)))
        for g, (label, values) in enumerate(groups):
            for side, column in ((0, 1), (1, 2)):
                compare_points('MTF %s %s' % (label, 'ST'[side]), series[2 * g + side],
                               [(v[0], v[column]) for v in values])
        compare_points('MTF limit', series[-1], [(v[0], v[3]) for v in groups[-1][1]])
        results.append('%d series as lens-image gives them (%.1f s)' % (len(series), seconds))
        lens = workbook.sheet('Lens')
        lens.getCellByPosition(2, 6).Formula = '=1/0'
        status, _ = workbook.call('RunImage', 'Image')
        check(status.startswith('error: cell Lens.C7 (surface 2, radius) holds an error value'),
              'RunImage with an error value: Status %r' % status)
        lens.getCellByPosition(2, 6).Value = -124.1
        workbook.sheet('IN_FM').getCellByPosition(2, 2).Value = 3
        status, _ = workbook.call('RunImage', 'Image')
        check(status.startswith('error: lens-image wrote no MTF: lens-image: '), 'RunImage on SCANMODE 3: Status %r'
              % status)
        lonely = context.work / 'engine-alone'
        lonely.mkdir()
        shutil.copyfile(context.engine, lonely / 'lens-engine')
        (lonely / 'lens-engine').chmod(0o755)
        workbook.set_named('EnginePath', str(lonely / 'lens-engine'))
        workbook.sheet('IN_FM').getCellByPosition(2, 2).Value = 1
        status, _ = workbook.call('RunImage', 'Image')
        check(status == 'error: lens-image not found beside the engine or on the PATH', 'RunImage without lens-image: '
              'Status %r' % status)
        results.append('its errors in Status')
    return '; '.join(results)


def chart_models(workbook, sheet='Charts'):
    """{shape name: chart document} of the sheet Charts (or SHEET)."""
    page = workbook.sheet(sheet).DrawPage
    shapes = [page.getByIndex(i) for i in range(page.Count)]
    return {shape.Name: shape.Model for shape in shapes if shape.supportsService('com.sun.star.drawing.OLE2Shape')}


def render_charts(office, document, picture):
    """The chart shapes of the sheet Charts, as one PNG."""
    page = document.Sheets.getByName('Charts').DrawPage
    manager = office.context.ServiceManager
    shapes = manager.createInstanceWithContext('com.sun.star.drawing.ShapeCollection', office.context)
    for i in range(page.Count):
        shapes.add(page.getByIndex(i))
    exporter = manager.createInstanceWithContext('com.sun.star.drawing.GraphicExportFilter', office.context)
    exporter.setSourceDocument(shapes)
    size = office_session.property_values(PixelWidth=1600, PixelHeight=1450)
    exporter.filter(office_session.property_values(
        URL=picture.resolve().as_uri(), MediaType='image/png',
        FilterData=uno.Any('[]com.sun.star.beans.PropertyValue', size)))


def check_picture(picture):
    """A PNG of some size with more than a few colours."""
    check(picture.is_file(), 'no picture written')
    data = picture.read_bytes()
    check(data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG')
    width, height = struct.unpack('>II', data[16:24])
    check(width >= 400 and height >= 300, 'picture of %dx%d' % (width, height))
    check(len(data) > 20000, 'picture of %d bytes: nearly empty' % len(data))


def errors_leave_inputs(context):
    """Failures say so in Status within seconds and leave the inputs alone."""
    results = []
    fake = context.work / 'silent-engine'
    fake.write_text('#!/bin/sh\nexec sleep 60\n')
    fake.chmod(0o755)
    cases = [
        ('missing engine', dict(EnginePath=str(context.work / 'no-such-engine')), None, 'engine not found'),
        ('no answer', dict(EnginePath=str(fake), TimeoutSeconds=2), None, 'did not answer'),
        ('unknown glass', {}, [('Lens', 4, 5, 'NO-SUCH-GLASS')],
         'Lens.E6 (surface 1, medium after): unknown glass NO-SUCH-GLASS; nearest: '),
        ('ambiguous glass', {}, [('Lens', 4, 7, 'F2'), ('Lens', 5, 7, '')], 'Lens.E8 (surface 3, medium after): F2'),
        ('error value', {}, [('Lens', 2, 6, '=1/0')], 'cell Lens.C7 (surface 2, radius) holds an error value'),
        ('error value in a thickness', {}, [('Lens', 3, 5, '=NA()')],
         'cell Lens.D6 (surface 1, thickness) holds an error value'),
        ('GLASSINDEX text typed', {}, [('IN_FM', 2, 3, 'error: typed by hand')], 'IN_FM.C4 holds error:'),
        ('engine busy', {}, [], 'still running a job'),
    ]
    for what, named, edits, expected in cases:
        folder = fresh_folder(context, 'error-' + what.replace(' ', '-'))
        sentinels = {}
        for file in ('IN_FM.txt', 'IN_FM2.txt'):
            sentinels[file] = ('%s of an earlier run\r\n' % file).encode()
            (folder / file).write_bytes(sentinels[file])
        if what == 'engine busy':
            (folder / 'flag.txt').write_bytes(b'1')
        workbook = Workbook(context.office, folder, context.engine)
        try:
            for name, value in named.items():
                workbook.set_named(name, value)
            for sheet, column, row, value in edits or []:
                cell = workbook.sheet(sheet).getCellByPosition(column, row)
                if value.startswith('='):
                    cell.Formula = value
                else:
                    cell.String = value
            workbook.document.calculateAll()
            status, seconds = workbook.call('RunJob')
            check(status.startswith('error:') and expected in status, '%s: Status %r' % (what, status))
            check(seconds < ERROR_SECONDS, '%s: the error took %.1f s' % (what, seconds))
            for file, content in sentinels.items():
                check((folder / file).read_bytes() == content, '%s: %s was changed' % (what, file))
            check(not (folder / 'OUT_M.xls').exists(), '%s: a report was written' % what)
            results.append('%s %.1f s' % (what, seconds))
        finally:
            workbook.close()
            for pid in engine_processes(fake, folder):
                os.kill(pid, 9)
    return '; '.join(results)


def close_stops_engine(context):
    with case_workbook(context, 'close', context.engine) as workbook:
        status, _ = workbook.call('RunJob')
        check(status == 'done', 'RunJob: Status %r' % status)
        check(len(engine_processes(workbook.engine, workbook.folder)) == 1, 'no engine after RunJob')
        # A second RunJob uses the engine that answers.
        status, _ = workbook.call('RunJob')
        check(status == 'done', 'second RunJob: Status %r' % status)
        check(len(engine_processes(workbook.engine, workbook.folder)) == 1, 'a second engine was started')
        workbook.document.close(True)
        check(wait_for_exit(context.engine, workbook.folder), 'the engine still runs 5 s after the workbook was closed')
    return 'the engine ends with the workbook'


def glass_index(context):
    """GLASSINDEX from Basic and from a cell, against the table's formulas."""
    with case_workbook(context, 'glass', None) as workbook:
        call = macro(workbook.document, 'GLASSINDEX')
        glasses = glass_table.read(REPO / 'data' / 'glass' / 'glasses.tsv')
        counts = glass_table.name_counts(glasses)
        checked = {2: 0, 3: 0}
        worst = 0.0
        for glass in glasses[::7] + [g for g in glasses if g.maker == 'MATERIAL']:
            low, high = glass.low * 1000, glass.high * 1000
            for wavelength in (low, (low + high) / 2, 587.5618, high):
                if not low <= wavelength <= high:
                    continue
                maker = glass.maker if counts[glass.name.upper()] > 1 else ''
                args = (glass.name.lower(), wavelength, maker) if maker else (glass.name.lower(), wavelength)
                value = call(*args)
                expected = glass.index(wavelength)
                check(isinstance(value, float), 'GLASSINDEX%r = %r' % (args, value))
                worst = max(worst, abs(value - expected))
                checked[glass.formula] += 1
        check(worst <= 1e-14, 'GLASSINDEX differs from the formula by %g' % worst)
        check(checked[2] > 50 and checked[3] > 50, 'too few glasses of a formula: %r' % checked)
        ambiguous = [name for name, n in counts.items() if n > 1]
        check(len(ambiguous) == 27, '%d ambiguous names' % len(ambiguous))
        message = call('F2', 587.6)
        check(message.startswith('error:') and 'CDGM' in message and 'SCHOTT' in message, 'F2: %r' % message)
        nearest = nearest_glasses(context, call)
        for args, sentence in (((), 'error: GLASSINDEX needs a glass name and a wavelength in nm'),
                               (('N-BK7',), 'error: GLASSINDEX needs a glass name and a wavelength in nm')):
            message = call(*args)
            check(isinstance(message, str) and message.startswith(sentence) and 'Basic' not in message,
                  'GLASSINDEX%r = %r' % (args, message))
        missing = workbook.sheet('Lens').getCellByPosition(11, 0)
        missing.Formula = '=GLASSINDEX("N-BK7")'
        workbook.document.calculateAll()
        check(missing.String.startswith('error: GLASSINDEX needs'), 'the cell =GLASSINDEX("N-BK7") shows %r'
              % missing.String)
        for args, part in ((('NO-SUCH', 587.6), 'unknown glass'), (('N-BK7', 100.0), 'outside the range'),
                           (('N-BK7', '587.6'), 'not a number'), (('N-BK7', 587.6, 'HOYA'), 'by HOYA')):
            message = call(*args)
            check(isinstance(message, str) and message.startswith('error:') and part in message,
                  'GLASSINDEX%r = %r' % (args, message))
        cell = workbook.sheet('Lens').getCellByPosition(10, 0)
        cell.Formula = '=GLASSINDEX("n-bk7";587.5618)'
        workbook.document.calculateAll()
        bk7 = next(g for g in glasses if g.name == 'N-BK7')
        check(cell.Value == call('N-BK7', 587.5618) and abs(cell.Value - bk7.index(587.5618)) <= 1e-14,
              'the cell formula gives %r' % cell.Value)
        return '%d values of formula 2, %d of formula 3, worst difference %g; %s' % (
            checked[2], checked[3], worst, nearest)


def nearest_glasses(context, call):
    """An unknown name gets the nearest names that lens-import suggests for it
    (a lens file naming no catalogue, so that the table's order breaks ties)."""
    sample = (REPO / 'tests' / 'zmx' / 'samples' / 'US00583336-2-scaled.zmx').read_text(encoding='latin-1')
    sample = re.sub(r'^GCAT.*$', 'GCAT', sample, flags=re.M)
    names = ('N-SF55', 'BK77', 'SF', 'LAK-9X')
    for name in names:
        folder = context.work / ('nearest-' + name)
        folder.mkdir()
        lens = folder / 'lens.zmx'
        lens.write_text(sample.replace('GLAS N-BAK1 ', 'GLAS %s ' % name, 1), encoding='latin-1')
        result = subprocess.run([str(context.lens_import), str(lens), str(folder / 'out')], stdin=subprocess.DEVNULL,
                                capture_output=True)
        found = re.search(r'%s is not in the table; nearest: (.*?); map it' % re.escape(name),
                          result.stderr.decode('utf-8', 'replace'))
        check(found is not None, 'lens-import on %s: %r' % (name, result.stderr[-300:]))
        message = call(name, 587.6)
        check(message == 'error: unknown glass %s; nearest: %s' % (name, found.group(1)),
              'GLASSINDEX(%r) = %r, lens-import suggests %s' % (name, message, found.group(1)))
    return 'nearest names as lens-import gives them for %s' % ', '.join(names)


def glass_sheet(context):
    """The sheet Glass holds the table, number for number, and its source."""
    with case_workbook(context, 'glass-sheet', None) as workbook:
        glasses = glass_table.read(REPO / 'data' / 'glass' / 'glasses.tsv')
        data = workbook.used_data('Glass')
        check('refractiveindex.info' in data[1][0] and 'CC0' in data[1][0], 'no source line: %r' % (data[1][0],))
        rows = [row for row in data[glass_table.HEADER_ROW + 1:] if row[1] != '']
        check(len(rows) == len(glasses), '%d glasses in the sheet, %d in the table' % (len(rows), len(glasses)))
        lines = (REPO / 'data' / 'glass' / 'glasses.tsv').read_text(encoding='utf-8').splitlines()[1:]
        for row, line in zip(rows, lines):
            maker, name, formula, low, high, coefficients, nd, vd = line.split('\t')
            cells = [maker, name, float(formula), float(low), float(high), coefficients, float(nd), float(vd)]
            got = list(row[:len(cells)])
            rest = [c for c in row[len(cells):] if c != '']
            check(got == cells and not rest, 'glass %s %s: %r, expected %r' % (maker, name, got, cells))
        return '%d glasses' % len(rows)


def number_text(context):
    """NumberText writes the shortest digits that read back as the double."""
    with case_workbook(context, 'numbers', None) as workbook:
        call = macro(workbook.document, 'NumberText', 'Numbers')
        generator = random.Random(17)
        values = [0.1, 0.3, 1 / 3, 1 / 21.48, 1e-05, 1e-4, 0.00012345, 5e-324, 2.2250738585072014e-308,
                  1.7976931348623157e308, 1e15, 999999999999999.0, 123456789012345678.0, 2.0 ** 53, 1e22,
                  -2.5, 100.0, 43.06, 486.1, -0.05]
        values += [struct.unpack('<d', struct.pack('<Q', generator.getrandbits(64)))[0] for _ in range(400)]
        values += [generator.uniform(-100, 100) for _ in range(400)]
        values += [float(generator.randint(-10 ** 15 + 1, 10 ** 15 - 1)) for _ in range(100)]
        values = [v for v in values if math.isfinite(v)]
        problems = []
        for value in values:
            text = call(value)
            shortest = len(re.sub(r'^0\.0*|[.\-]|e.*$', '', repr(value).lower()).rstrip('0')) if value else 1
            digits = len(re.sub(r'^[-0.]*|\.|[eE].*$', '', text).rstrip('0')) if value else 1
            if not re.match(r'^-?(\d+\.?\d*|\.\d+)(E[-+]\d\d+)?$', text) or float(text) != value:
                problems.append('%r written as %r' % (value, text))
            elif digits > max(15, shortest) and 2.3e-308 <= abs(value) <= 1e308:
                problems.append('%r written as %r: %d digits, %d suffice' % (value, text, digits, max(15, shortest)))
            elif value == int(value) and abs(value) < 1e15 and text != str(int(value)):
                problems.append('whole number %r written as %r' % (value, text))
        check(not problems, '; '.join(problems[:5]))
        return '%d doubles' % len(values)


def embedded_macros(context):
    """The workbook's modules are the sources in frontend/basic/."""
    with case_workbook(context, 'macros', None) as workbook:
        library = workbook.document.BasicLibraries.getByName('Standard')
        for module in MODULES:
            source = (REPO / 'frontend' / 'basic' / ('%s.bas' % module)).read_text(encoding='utf-8')
            check(library.getByName(module).replace('\r\n', '\n').strip() == source.replace('\r\n', '\n').strip(),
                  'module %s differs from frontend/basic/%s.bas: run frontend/make-workbook' % (module, module))
        names = set(workbook.document.NamedRanges.getElementNames())
        check({'EnginePath', 'Status', 'TimeoutSeconds'} <= names, 'named ranges %r' % sorted(names))
        check(named_cell(workbook.document, 'TimeoutSeconds').Value == 600, 'TimeoutSeconds is not 600')
        form = workbook.sheet('IN_FM').DrawPage.Forms.getByIndex(0)
        labels = sorted(form.getByIndex(i).Label for i in range(form.Count))
        check(labels == ['Accept', 'Load', 'Run', 'Stop'], 'buttons %r' % labels)
        return 'modules %s, named ranges, buttons' % ', '.join(MODULES)


def script_command_lines(context):
    """Every executable of frontend/ answers --help and --version, and a wrong
    call with one line naming the wrong argument, then the usage, status 2."""
    scripts = sorted(p for p in (REPO / 'frontend').iterdir() if p.is_file() and os.access(p, os.X_OK))
    check(scripts, 'no executable in frontend/')
    for script in scripts:
        name = script.name

        def call(*arguments):
            return subprocess.run([sys.executable, str(script)] + list(arguments), stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=60)

        shown = call('--help')
        check(shown.returncode == 0 and shown.stdout.startswith('usage: %s ' % name), '%s --help: %d %r'
              % (name, shown.returncode, shown.stdout[:80]))
        shown = call('--version')
        check(shown.returncode == 0 and re.match(r'%s \d+\.\d+\.\d+' % re.escape(name), shown.stdout),
              '%s --version: %d %r' % (name, shown.returncode, shown.stdout))
        shown = call('--no-such-option')
        lines = shown.stderr.splitlines()
        check(shown.returncode == 2 and len(lines) >= 2 and lines[0].startswith(name + ': ')
              and '--no-such-option' in lines[0] and lines[1].startswith('usage: %s ' % name),
              '%s --no-such-option: %d %r' % (name, shown.returncode, shown.stderr))
    return ', '.join(s.name for s in scripts)


class Context:
    pass


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument('--engine', required=True)
    parser.add_argument('--lens-run', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--only', nargs='*', help='run only the cases whose names contain one of these')
    options = parser.parse_args(argv)

    context = Context()
    context.engine = Path(options.engine).resolve()
    context.lens_run = Path(options.lens_run).resolve()
    # lens-plot and lens-import are built beside lens-run.
    context.lens_plot = context.lens_run.parent / 'lens-plot'
    context.lens_import = context.lens_run.parent / 'lens-import'
    context.lens_image = context.lens_run.parent / 'lens-image'
    context.lens_info = context.lens_run.parent / 'lens-info'
    context.counter = itertools.count()
    context.work = Path(options.work).resolve()
    context.work.mkdir(parents=True, exist_ok=True)

    cases = [('scripts', script_command_lines), ('macros', embedded_macros), ('numbers', number_text), ('glass-sheet', glass_sheet),
             ('glassindex', glass_index), ('errors', errors_leave_inputs), ('shipped-triplet', shipped_triplet),
             ('fan-merit-charts', fan_and_merit_charts), ('session', session), ('image', image_sheet), ('fields', fields_table),
             ('imported', imported_lens),
             ('close', close_stops_engine)]
    for example in sorted(p for p in (REPO / 'examples').iterdir() if (p / 'IN_FM.txt').is_file()):
        cases.append(('example-' + example.name,
                      lambda c, e=example: run_loaded_case(c, 'example-' + e.name, e)))
    for reference in sorted(p for p in (REPO / 'tests' / 'reference').iterdir() if p.is_dir()):
        if (reference / 'IN_FM.txt').is_file():
            expected = reference / 'expected_OUT_M.xls'
            cases.append(('reference-' + reference.name,
                          lambda c, r=reference, x=expected: run_loaded_case(
                              c, 'reference-' + r.name, r, x if x.is_file() else None, x.is_file())))
        else:
            cases.append(('reference-' + reference.name,
                          lambda c, r=reference: run_sequence(c, 'reference-' + r.name, r)))
    if options.only:
        cases = [case for case in cases if any(part in case[0] for part in options.only)]

    failed = 0
    started = time.monotonic()
    with office_session.Office(context.work / 'office') as office:
        context.office = office
        for name, function in cases:
            try:
                print('ok   %-32s %s' % (name, function(context)), flush=True)
            except Failure as failure:
                failed += 1
                print('FAIL %-32s %s' % (name, failure), flush=True)
            except Exception:
                failed += 1
                print('FAIL %-32s\n%s' % (name, traceback.format_exc()), flush=True)
    print('frontend: %d passed, %d failed (%.0f s)' % (len(cases) - failed, failed, time.monotonic() - started))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
