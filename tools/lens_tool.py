"""The command line of the project's Python tools, said the way its C++ tools
say it: --help, --version (the project's one version, as the top
CMakeLists.txt sets it, with the git description in a clone), and a wrong
call as one line naming the wrong argument, then the usage, with status 2.
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def version():
    """The version, as 'X.Y.Z', and ' (git DESCRIPTION)' when the sources are a git clone."""
    text = (ROOT / 'CMakeLists.txt').read_text(encoding='utf-8')
    match = re.search(r'^project\(lens_engine VERSION ([0-9.]+)', text, re.M)
    number = match.group(1) if match else 'unknown'
    if (ROOT / '.git').exists():
        try:
            described = subprocess.run(['git', '-C', str(ROOT), 'describe', '--tags', '--always', '--dirty'],
                                       capture_output=True, text=True, timeout=10)
            if described.returncode == 0 and described.stdout.strip():
                return '%s (git %s)' % (number, described.stdout.strip())
        except (OSError, subprocess.SubprocessError):
            pass
    return number


class ToolParser(argparse.ArgumentParser):
    """argparse with --version, and wrong calls as the C++ tools say them."""

    def __init__(self, prog, **kwargs):
        super().__init__(prog=prog, **kwargs)
        self.add_argument('--version', action='version', version='%s %s' % (prog, version()))

    def error(self, message):
        sys.stderr.write('%s: %s\n' % (self.prog, message))
        self.print_usage(sys.stderr)
        sys.exit(2)
