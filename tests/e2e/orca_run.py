#!/usr/bin/python3
# Starts the system's screen reader for the e2e run, as its own program would, with four
# changes that only a test needs: the debug file is written line by line (the reader leaves it
# block-buffered, so what it has spoken reaches the file seconds late or only at its exit, which
# looks like silence to anyone reading the file); only what it speaks, warnings and errors go
# into it (everything, which --debug-file asks for, is thousands of lines for each event: the
# reader then answers key events too late on a busy machine); no braille display and no speech
# server are looked for; and no other instance is looked
# for or killed (it would otherwise refuse to start, or with --replace kill, a reader that
# another run on the same machine started for its own session).
# Usage: orca_run.py DEBUG_FILE PREFS_DIR
import builtins
import runpy
import sys

debug_file, prefs = sys.argv[1], sys.argv[2]
real_open = builtins.open


def line_buffered_open(file, mode="r", *args, **kwargs):
    if file == debug_file and "w" in mode:
        return real_open(file, mode, buffering=1, encoding="utf-8")
    return real_open(file, mode, *args, **kwargs)


builtins.open = line_buffered_open

from orca import debug  # noqa: E402  (after the path set-up of the system's Python)

real_println = debug.println


def spoken_and_warnings(level, text="", timestamp=False):
    if level >= debug.LEVEL_WARNING or "SPEECH" in text:
        real_println(level, text, timestamp)


debug.println = spoken_and_warnings

from orca import settings  # noqa: E402

# No braille display and no speech server here: without these the reader tries to reach both
# again for nearly every event (starting the speech server each time), which on a busy machine
# delays its answers to key events. What it speaks is logged all the same.
settings.enableBraille = False
settings.speechServerFactory = "no speech server"
settings.speechFactoryModules = []
main = runpy.run_path("/usr/bin/orca", run_name="orca_e2e")["main"]
# run_path hands back a copy of the script's globals: the functions' own ones are changed.
main.__globals__["otherOrcas"] = lambda: []
# Keeps its own process name, so that a reader started with --replace elsewhere leaves it alone.
main.__globals__["setProcessName"] = lambda name: False
sys.argv = ["orca", "--debug-file", debug_file, "--user-prefs", prefs]
sys.exit(main())
