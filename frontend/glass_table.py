"""The glass table data/glass/glasses.tsv (its README gives the columns and
the two dispersion formulas) and the layout of the workbook's sheet Glass.
"""

import math
from collections import Counter

# The sheet Glass: title, source, formulas, then the column header in this
# row and one glass per row below it, in the table's columns. The
# coefficients stay one text cell, as in the table: a saved workbook keeps
# 15 digits of a number cell, and some coefficients have 16 or 17.
HEADER_ROW = 3
HEADER = ['catalogue', 'glass', 'formula', 'lambda_min_um', 'lambda_max_um', 'coefficients', 'nd', 'vd']


class Glass:
    def __init__(self, line):
        maker, name, formula, low, high, coefficients, nd, vd = line.split('\t')
        self.maker = maker
        self.name = name
        self.formula = int(formula)
        self.low = float(low)
        self.high = float(high)
        self.coefficient_text = coefficients
        self.coefficients = [float(c) for c in coefficients.split()]
        self.nd = float(nd)
        self.vd = float(vd)

    def cells(self):
        """The glass's row of the sheet Glass."""
        return [self.maker, self.name, float(self.formula), self.low, self.high, self.coefficient_text,
                self.nd, self.vd]

    def index(self, wavelength_nm):
        """The refractive index at the wavelength, evaluated left to right."""
        lam = wavelength_nm / 1000
        c = self.coefficients
        if self.formula == 2:
            squared = lam * lam
            n2 = 1 + c[0]
            for k in range(1, len(c) - 1, 2):
                n2 = n2 + c[k] * squared / (squared - c[k + 1])
        else:
            n2 = c[0]
            for k in range(1, len(c) - 1, 2):
                n2 = n2 + c[k] * lam ** c[k + 1]
        return math.sqrt(n2)


def read(path):
    lines = path.read_text(encoding='utf-8').splitlines()
    return [Glass(line) for line in lines[1:] if line.strip()]


def name_counts(glasses):
    """How many makers use each (upper-case) name."""
    return Counter(g.name.upper() for g in glasses)
