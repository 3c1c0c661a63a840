"""One headless LibreOffice, driven through UNO (Debian's python3-uno), with a
private profile: opening workbooks with their macros enabled, calling the
macros by their script URLs, closing.

Run with /usr/bin/python3, the interpreter python3-uno belongs to.
"""

import os
import signal
import subprocess
import sys
import time
from pathlib import Path

import uno  # noqa: F401  (python3-uno; also makes the com.sun.star imports work)
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tools'))
from lens_soffice import find_soffice  # noqa: E402  (one search for LibreOffice, shared with tools/)

# A first start with a fresh profile ends once with this status, after
# setting the profile up; the second start runs.
FIRST_START_STATUS = 81
# com.sun.star.document.MacroExecMode.ALWAYS_EXECUTE_NO_WARN: the only mode
# under which a headless office runs a document's macros.
ALWAYS_EXECUTE_NO_WARN = 4


def property_values(**values):
    result = []
    for name, value in values.items():
        item = PropertyValue()
        item.Name = name
        item.Value = value
        result.append(item)
    return tuple(result)


class Office:
    """A headless LibreOffice process of its own (own profile, own pipe)."""

    def __init__(self, work, soffice=None):
        self.work = Path(work).resolve()
        self.soffice = soffice or find_soffice()
        self.profile = self.work / 'profile'
        self.pipe = 'lensfrontend%d' % os.getpid()
        self.process = None
        self.desktop = None

    def _command(self, accept):
        command = [self.soffice, '-env:UserInstallation=' + self.profile.as_uri(), '--headless',
                   '--invisible', '--nologo', '--norestore', '--nodefault', '--nolockcheck']
        if accept:
            command.append('--accept=pipe,name=%s;urp;StarOffice.ComponentContext' % self.pipe)
        return command

    def _environment(self):
        env = dict(os.environ)
        env['LC_ALL'] = 'C.UTF-8'
        env.setdefault('HOME', str(self.work))
        env['SAL_USE_VCLPLUGIN'] = 'svp'
        return env

    def start(self, timeout=120):
        self.work.mkdir(parents=True, exist_ok=True)
        if not self.profile.exists():
            # Sets the fresh profile up; this start exits by itself.
            first = subprocess.run(self._command(False) + ['--terminate_after_init'],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=self._environment(), timeout=timeout)
            if first.returncode not in (0, FIRST_START_STATUS):
                raise RuntimeError('LibreOffice exited with %d setting up its profile' % first.returncode)
        self.process = subprocess.Popen(self._command(True), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=self._environment(), start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
        deadline = time.monotonic() + timeout
        while True:
            try:
                context = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % self.pipe)
                break
            except NoConnectException:
                if self.process.poll() is not None:
                    raise RuntimeError('LibreOffice exited with %d at start' % self.process.returncode)
                if time.monotonic() > deadline:
                    raise RuntimeError('LibreOffice did not accept a connection')
                time.sleep(0.2)
        self.context = context
        self.desktop = context.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', context)
        return self

    def open(self, path, hidden=True, macros=True, **more):
        options = dict(Hidden=hidden)
        if macros:
            options['MacroExecutionMode'] = ALWAYS_EXECUTE_NO_WARN
        options.update(more)
        document = self.desktop.loadComponentFromURL(Path(path).resolve().as_uri(), '_blank', 0,
                                                     property_values(**options))
        if document is None:
            raise RuntimeError('LibreOffice could not open %s' % path)
        return document

    def new_spreadsheet(self):
        return self.desktop.loadComponentFromURL('private:factory/scalc', '_blank', 0,
                                                 property_values(Hidden=True))

    def stop(self):
        if self.process is None:
            return
        try:
            if self.desktop is not None:
                self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.process = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def macro(document, name, module='Engine', library='Standard'):
    """The document's Basic macro LIBRARY.MODULE.NAME as a callable."""
    url = 'vnd.sun.star.script:%s.%s.%s?language=Basic&location=document' % (library, module, name)
    script = document.getScriptProvider().getScript(url)

    def call(*arguments):
        result, _, _ = script.invoke(tuple(arguments), (), ())
        return result
    return call


def named_cell(document, name):
    return document.NamedRanges.getByName(name).getReferredCells().getCellByPosition(0, 0)
