"""Headless LibreOffice for the spreadsheet tools (sheet-to-input,
report-to-sheet) and their round-trip test: where soffice is, and one run of
it with a private profile."""

import os
import shutil
import signal
import subprocess

TIMEOUT_SECONDS = 600


def find_soffice(explicit=None):
    """The LibreOffice executable: EXPLICIT, else $SOFFICE, else soffice or
    libreoffice on the PATH; None when there is none."""
    for candidate in (explicit, os.environ.get('SOFFICE'), 'soffice', 'libreoffice'):
        if candidate:
            path = shutil.which(candidate)
            if path:
                return path
    return None


def run_soffice(soffice, work, args, timeout=TIMEOUT_SECONDS):
    """Runs one headless LibreOffice with a private profile in WORK (a
    pathlib.Path) and returns its combined output. LibreOffice exits with 0
    even when a conversion failed, so the callers check for the files
    themselves. Raises subprocess.TimeoutExpired, after stopping it, when it
    runs longer than TIMEOUT seconds."""
    env = dict(os.environ)
    # The number format and the decimal separator of the text filters follow
    # the process locale; C gives "." whatever the designer's desktop uses.
    env['LC_ALL'] = 'C.UTF-8'
    env.setdefault('HOME', str(work))
    profile = (work / 'profile').resolve().as_uri()
    command = [soffice, '-env:UserInstallation=' + profile, '--headless', '--invisible',
               '--nologo', '--norestore', '--nodefault', '--nolockcheck'] + list(args)
    # Its own process group, so that a hung LibreOffice (the wrapper script
    # and the office process it starts) can be stopped as a whole.
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, env=env, cwd=str(work),
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise
    return output.decode('utf-8', 'replace')
