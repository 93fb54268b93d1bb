"""Finding and running kestrome-convert, its messages passed to Processing's feedback."""

import os
import queue
import re
import shlex
import shutil
import subprocess
import sys
import threading

from qgis.core import QgsProcessingException, QgsSettings

from .i18n import tr

# Where Processing's options dialog keeps the provider's setting (ProcessingConfig's prefix).
CONVERT_SETTING = "KESTROME_CONVERT"
SETTINGS_KEY = "Processing/Configuration/" + CONVERT_SETTING

PROGRAM = "kestrome-convert"
_PROGRESS = re.compile(r"^progress (\d+) (\d+) bytes$")


def _windows_install_dirs():
    for variable in ("ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"):
        base = os.environ.get(variable)
        if base:
            yield os.path.join(base, "Kestrome")


def find_convert(configured=None):
    """The kestrome-convert to run: the one set in the provider's settings, else the one on
    PATH, else (on Windows) the installer's."""
    if configured is None:
        configured = QgsSettings().value(SETTINGS_KEY, "", str)
    configured = (configured or "").strip()
    if configured:
        candidate = configured
        if os.path.isdir(candidate):
            candidate = os.path.join(candidate, PROGRAM + (".exe" if os.name == "nt" else ""))
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
        raise QgsProcessingException(
            tr("The kestrome-convert set in Processing's options is not a program: {}")
            .format(configured))
    found = shutil.which(PROGRAM)
    if found:
        return found
    if os.name == "nt":
        for folder in _windows_install_dirs():
            candidate = os.path.join(folder, PROGRAM + ".exe")
            if os.path.isfile(candidate):
                return candidate
    raise QgsProcessingException(
        tr("kestrome-convert was not found: install Kestrome, or set its path in Processing's "
           "options (Providers, Kestrome)"))


def command_text(command):
    if os.name == "nt":
        return subprocess.list2cmdline(command)
    return " ".join(shlex.quote(word) for word in command)


class Result:
    def __init__(self, exit_status, output, messages):
        self.exit_status = exit_status
        self.output = output        # standard output, as text
        self.messages = messages    # standard error's lines but the progress reports


def _report(feedback, line):
    if "warning" in line:
        warn = getattr(feedback, "pushWarning", None)
        (warn or feedback.pushInfo)(line)
    else:
        feedback.reportError(line, False)


def _read_lines(stream, is_stderr, into):
    for raw in iter(stream.readline, b""):
        into.put((is_stderr, raw.decode("utf-8", "replace").rstrip("\r\n")))
    into.put((is_stderr, None))


def run(arguments, feedback, program=None, echo_output=False):
    """Runs kestrome-convert with ARGUMENTS, passing its standard error to FEEDBACK as it comes
    (progress reports as progress, warnings as warnings, the rest as errors that do not stop the
    algorithm) and, with ECHO_OUTPUT, its standard output as information. Canceling the
    algorithm stops the program. Returns its Result."""
    command = [program or find_convert()] + [str(a) for a in arguments]
    feedback.pushCommandInfo(command_text(command))
    extra = {}
    if os.name == "nt":
        extra["creationflags"] = getattr(subprocess, "CREATE_NO_WINDOW", 0)
    try:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, **extra)
    except OSError as error:
        raise QgsProcessingException("{}: {}".format(command[0], error))

    lines = queue.Queue()
    readers = [threading.Thread(target=_read_lines, args=(process.stderr, True, lines)),
               threading.Thread(target=_read_lines, args=(process.stdout, False, lines))]
    for reader in readers:
        reader.daemon = True
        reader.start()

    messages, output = [], []
    open_streams = len(readers)
    canceled = False
    # Feedback is given on this thread only, the algorithm's.
    while open_streams:
        if feedback.isCanceled() and not canceled:
            canceled = True
            process.terminate()
        try:
            is_stderr, line = lines.get(timeout=0.1)
        except queue.Empty:
            continue
        if line is None:
            open_streams -= 1
        elif not is_stderr:
            output.append(line)
            if echo_output:
                feedback.pushInfo(line)
        else:
            progress = _PROGRESS.match(line)
            if progress:
                total = int(progress.group(2))
                if total:
                    feedback.setProgress(100.0 * int(progress.group(1)) / total)
            else:
                messages.append(line)
                _report(feedback, line)
    exit_status = process.wait()
    for reader in readers:
        reader.join()
    process.stdout.close()
    process.stderr.close()
    if canceled:
        raise QgsProcessingException(tr("Canceled"))
    return Result(exit_status, "\n".join(output) + ("\n" if output else ""), messages)


def run_checked(arguments, feedback, **keywords):
    """As run, and a non-zero exit status fails the algorithm, with the last message."""
    result = run(arguments, feedback, **keywords)
    if result.exit_status != 0:
        text = tr("kestrome-convert ended with exit status {}").format(result.exit_status)
        if result.messages:
            text += ": " + result.messages[-1]
        raise QgsProcessingException(text)
    return result


NAMED_SHIFTS = ("default", "garmin-taiwan", "garmin-penghu", "1990")
_NUMBERS = re.compile(r"^\s*[-+]?[\d.]+(e[-+]?\d+)?\s*(,\s*[-+]?[\d.]+(e[-+]?\d+)?\s*){2}$", re.I)


def transformation_arguments(text):
    """The options for a transformation as the algorithms take it: nothing for an empty text,
    --method for plane4 or chain, -s for a named set or DX,DY,DZ, else --transform for a
    PARAMS file."""
    text = (text or "").strip()
    if not text:
        return []
    if text.lower() in ("plane4", "chain"):
        return ["--method", text.lower()]
    if text.lower() in NAMED_SHIFTS or _NUMBERS.match(text):
        return ["-s", text.replace(" ", "")]
    return ["--transform", text]
