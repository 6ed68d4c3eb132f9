#!/usr/bin/python3
"""Runs polkit's text agent for one process on a terminal of its own and, as a person at that
terminal who decides not to authenticate, presses Ctrl-C at its password prompt after a wait.
Standard output gets a line "registered" once the agent is registered with polkit, "asked" when
it shows its prompt and "cancelled" when Ctrl-C was pressed, each with the time since the epoch in
milliseconds; what the agent wrote to its terminal goes to standard error. Exits 0 when the
prompt came and was cancelled, 1 when it did not come within the seconds allowed.

Usage: polkit-agent-cancel.py SECONDS_ALLOWED SECONDS_BEFORE_CANCEL PID"""

import os
import pty
import re
import select
import signal
import sys
import time

PROMPT = re.compile(rb"(?i)passw[^\n]*\Z")


def say(what):
    print(what, int(time.time() * 1000), flush=True)


def main():
    allowed, wait, process = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    registered_read, registered_write = os.pipe()
    pid, terminal = pty.fork()
    if pid == 0:
        os.close(registered_read)
        try:
            os.execvp("pkttyagent", ["pkttyagent", "--notify-fd", str(registered_write),
                                     "--process", process])
        finally:
            os._exit(127)
    os.close(registered_write)

    deadline = time.monotonic() + allowed
    transcript = b""
    watching = [terminal, registered_read]
    asked = None
    while time.monotonic() < deadline:
        ready, _, _ = select.select(watching, [], [], 0.05)
        if registered_read in ready:
            os.read(registered_read, 1)
            watching.remove(registered_read)
            os.close(registered_read)
            say("registered")
        if terminal in ready:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                break
            transcript += chunk
            sys.stderr.buffer.write(chunk)
            sys.stderr.buffer.flush()
        if asked is None and PROMPT.search(transcript):
            asked = time.monotonic()
            say("asked")
        if asked is not None and time.monotonic() - asked >= wait:
            os.write(terminal, b"\x03")
            say("cancelled")
            break

    if asked is None:
        os.kill(pid, signal.SIGKILL)
    else:
        time.sleep(0.5)
        os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    sys.exit(0 if asked is not None else 1)


if __name__ == "__main__":
    main()
