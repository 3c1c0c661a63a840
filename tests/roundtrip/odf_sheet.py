"""Reading and editing the cells of OpenDocument spreadsheets (.fods, or the
content.xml of an .ods) with the standard library only.

Cells are addressed (column, row), both from 0, as the engine counts them.
"""

import copy
import io
import xml.etree.ElementTree as ET
import zipfile

NS = {
    'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
    'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
    'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
}


def q(name):
    prefix, local = name.split(':')
    return '{%s}%s' % (NS[prefix], local)


CELL_TAGS = (q('table:table-cell'), q('table:covered-table-cell'))
ROW_REPEAT = q('table:number-rows-repeated')
COL_REPEAT = q('table:number-columns-repeated')
VALUE_TYPE = q('office:value-type')
VALUE = q('office:value')
TEXT_P = q('text:p')


class Cell:
    """kind is None for an empty cell, else the ODF value type ('float',
    'string', 'date', ...); value is the number of a float cell; text is the
    cell's text (paragraphs joined by a newline)."""

    def __init__(self, kind, value, text):
        self.kind = kind
        self.value = value
        self.text = text

    def __repr__(self):
        return 'Cell(%r, %r, %r)' % (self.kind, self.value, self.text)


EMPTY = Cell(None, None, '')


def _text_of(element):
    parts = []

    def walk(node):
        if node.text:
            parts.append(node.text)
        for child in node:
            if child.tag == q('text:s'):
                parts.append(' ' * int(child.get(q('text:c'), '1')))
            elif child.tag == q('text:tab'):
                parts.append('\t')
            elif child.tag == q('text:line-break'):
                parts.append('\n')
            else:
                walk(child)
            if child.tail:
                parts.append(child.tail)

    walk(element)
    return ''.join(parts)


def _cell_of(element):
    kind = element.get(VALUE_TYPE)
    paragraphs = [_text_of(p) for p in element.findall(TEXT_P)]
    text = '\n'.join(paragraphs)
    if kind is None and not paragraphs:
        return EMPTY
    value = float(element.get(VALUE)) if kind in ('float', 'percentage', 'currency') else None
    return Cell(kind, value, text)


def _rows(table):
    """The row elements of a table, also those inside row groups."""
    for child in table:
        if child.tag == q('table:table-row'):
            yield child
        elif child.tag in (q('table:table-row-group'), q('table:table-header-rows'), q('table:table-rows')):
            yield from _rows(child)


def grid_of_table(table):
    """{(column, row): Cell} of the non-empty cells of one table element."""
    grid = {}
    row = 0
    for row_element in _rows(table):
        repeat_rows = int(row_element.get(ROW_REPEAT, '1'))
        cells = []
        column = 0
        for cell_element in row_element:
            if cell_element.tag not in CELL_TAGS:
                continue
            repeat = int(cell_element.get(COL_REPEAT, '1'))
            cell = _cell_of(cell_element)
            if cell is not EMPTY:
                for c in range(column, column + repeat):
                    cells.append((c, cell))
            column += repeat
        if cells:
            for r in range(row, row + repeat_rows):
                for c, cell in cells:
                    grid[(c, r)] = cell
        row += repeat_rows
    return grid


def _root(path):
    path = str(path)
    if path.endswith('.ods'):
        with zipfile.ZipFile(path) as archive:
            return ET.parse(io.BytesIO(archive.read('content.xml'))).getroot()
    return ET.parse(path).getroot()


def read_tables(path):
    """[(sheet name, grid)] in sheet order."""
    root = _root(path)
    return [(t.get(q('table:name')), grid_of_table(t)) for t in root.iter(q('table:table'))]


# --- editing -------------------------------------------------------------

def _register_namespaces(path):
    for _, (prefix, uri) in ET.iterparse(str(path), events=('start-ns',)):
        ET.register_namespace(prefix, uri)


def _split_repeated(parent, index, repeat_attribute, at):
    """Splits the repeated element parent[index] so that repetition number
    'at' (from 0) becomes an element of its own; returns its index."""
    element = parent[index]
    repeat = int(element.get(repeat_attribute, '1'))
    if repeat == 1:
        return index
    parent.remove(element)
    offset = 0
    for count in (at, 1, repeat - at - 1):
        if count == 0:
            continue
        piece = copy.deepcopy(element)
        if count > 1:
            piece.set(repeat_attribute, str(count))
        else:
            del piece.attrib[repeat_attribute]
        parent.insert(index + offset, piece)
        offset += 1
    return index + (1 if at > 0 else 0)


def _row_element(table, row):
    """The row element of 'row', split out of a repetition or appended."""
    position = 0
    children = list(table)
    for index, child in enumerate(children):
        if child.tag != q('table:table-row'):
            continue
        repeat = int(child.get(ROW_REPEAT, '1'))
        if position + repeat > row:
            index = _split_repeated(table, index, ROW_REPEAT, row - position)
            return table[index]
        position += repeat
    while position <= row:
        element = ET.SubElement(table, q('table:table-row'))
        ET.SubElement(element, q('table:table-cell'))
        position += 1
    return element


def _cell_element(row_element, column):
    position = 0
    for index, child in enumerate(list(row_element)):
        if child.tag not in CELL_TAGS:
            continue
        repeat = int(child.get(COL_REPEAT, '1'))
        if position + repeat > column:
            index = _split_repeated(row_element, index, COL_REPEAT, column - position)
            return row_element[index]
        position += repeat
    element = None
    while position <= column:
        element = ET.SubElement(row_element, q('table:table-cell'))
        position += 1
    return element


def set_cell(cell, value):
    """Number (int or float) -> number cell; str -> text cell; None -> empty.
    The cell keeps its style."""
    style = cell.get(q('table:style-name'))
    for attribute in list(cell.attrib):
        del cell.attrib[attribute]
    for child in list(cell):
        cell.remove(child)
    if style:
        cell.set(q('table:style-name'), style)
    if value is None:
        return
    paragraph = ET.SubElement(cell, TEXT_P)
    if isinstance(value, str):
        cell.set(VALUE_TYPE, 'string')
        paragraph.text = value
    else:
        text = repr(float(value)) if isinstance(value, float) else str(value)
        cell.set(VALUE_TYPE, 'float')
        cell.set(VALUE, text)
        paragraph.text = text


def edit(source, target, edits, sheet=None):
    """Copies the spreadsheet SOURCE (.fods) to TARGET with cells changed:
    edits is {(column, row): value} for the sheet named SHEET (default: the
    first sheet)."""
    _register_namespaces(source)
    tree = ET.parse(str(source))
    tables = list(tree.getroot().iter(q('table:table')))
    table = tables[0] if sheet is None else next(t for t in tables if t.get(q('table:name')) == sheet)
    for (column, row), value in sorted(edits.items(), key=lambda item: (item[0][1], item[0][0])):
        set_cell(_cell_element(_row_element(table, row), column), value)
    tree.write(str(target), encoding='UTF-8', xml_declaration=True)


def merge(sources, target):
    """One workbook holding the sheets of all SOURCES (.fods files that share
    their styles, like the two templates), in order."""
    _register_namespaces(sources[0])
    tree = ET.parse(str(sources[0]))
    spreadsheet = tree.getroot().find('office:body/office:spreadsheet', NS)
    last = list(spreadsheet.iter(q('table:table')))[-1]
    position = list(spreadsheet).index(last) + 1
    for source in sources[1:]:
        other = ET.parse(str(source)).getroot()
        for table in other.iter(q('table:table')):
            spreadsheet.insert(position, table)
            position += 1
    tree.write(str(target), encoding='UTF-8', xml_declaration=True)
