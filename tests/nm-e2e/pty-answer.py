#!/usr/bin/python3
"""Runs a command on a terminal of its own, as a person at a terminal would, and answers its
password prompts: the first with the line read from standard input, any later one with the end
of input (Ctrl-D), as a person who gives up. A prompt is output that names a password, does not
end its line and is followed by a tenth of a second without output; it is answered once the
terminal stops echoing what is typed, or after a second if it never does (what the terminal then
shows of the answer is in the transcript). What the command wrote to the terminal goes to
standard output, how many prompts were answered to standard error; the exit status is the
command's, or 124 when it ran longer than the seconds allowed.

Usage: pty-answer.py SECONDS COMMAND [ARGUMENT...], the answer on standard input, so that it is
in no process's arguments or environment."""

import os
import pty
import re
import select
import signal
import sys
import termios
import time

PROMPT = re.compile(rb"(?i)passw[^\n]*\Z")


def echoing(terminal):
    try:
        return bool(termios.tcgetattr(terminal)[3] & termios.ECHO)
    except termios.error:
        return False


def main():
    seconds = float(sys.argv[1])
    command = sys.argv[2:]
    answer = sys.stdin.buffer.readline().rstrip(b"\n")
    pid, terminal = pty.fork()
    if pid == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)

    deadline = time.monotonic() + seconds
    transcript = b""
    answered_up_to = 0
    answers = 0
    while time.monotonic() < deadline:
        ready, _, _ = select.select([terminal], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                break
            transcript += chunk
            sys.stdout.buffer.write(chunk)
            sys.stdout.buffer.flush()
        elif PROMPT.search(transcript[answered_up_to:]):
            asked = time.monotonic()
            while echoing(terminal) and time.monotonic() - asked < 1:
                time.sleep(0.02)
            os.write(terminal, answer + b"\n" if answers == 0 else b"\x04")
            answers += 1
            answered_up_to = len(transcript)
    else:
        os.killpg(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        print(f"prompts answered: {answers}", file=sys.stderr)
        sys.exit(124)

    _, status = os.waitpid(pid, 0)
    print(f"prompts answered: {answers}", file=sys.stderr)
    code = os.waitstatus_to_exitcode(status)
    sys.exit(code if code >= 0 else 128 - code)


if __name__ == "__main__":
    main()
