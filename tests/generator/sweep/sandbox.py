"""Runs programs in a directory of their own, within limits."""

import contextlib
import dataclasses
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import time

MAX_MEMORY = 3 << 30
MAX_FILE_SIZE = 1 << 30
# The real limit is on processor time, which a busy machine doesn't change. This one catches a program that waits.
WALL_TIME_FACTOR = 20


class Finding(Exception):
    """Something that the generator must not do."""


@dataclasses.dataclass
class Result:
    exit_code: int
    output: str


def resident_bytes(pid):
    with open(f"/proc/{pid}/statm") as statistics:
        return int(statistics.read().split()[1]) * resource.getpagesize()


def watch(process, seconds):
    deadline = time.monotonic() + WALL_TIME_FACTOR * seconds
    while True:
        with contextlib.suppress(subprocess.TimeoutExpired):
            return process.wait(0.1)
        if resident_bytes(process.pid) > MAX_MEMORY:
            raise Finding(f"takes more than {MAX_MEMORY >> 20} MiB of memory")
        if time.monotonic() > deadline:
            raise Finding("hangs")


class Sandbox:
    """The working directory lies deep within `root`, where files that stray from it can be seen."""

    def __init__(self, root):
        self.root = root
        self.work = root / "outer/inner/work"

    def reset(self):
        shutil.rmtree(self.root, ignore_errors=True)
        self.work.mkdir(parents=True)

    def files(self):
        return sorted(path for path in self.root.rglob("*") if not path.is_dir())

    def run(self, command, seconds, directory=None):
        limited = f'ulimit -c 0; ulimit -S -t {seconds}; ulimit -f {MAX_FILE_SIZE // 512}; exec "$@"'
        environment = os.environ | {"HOME": str(self.root), "TMPDIR": str(self.root)}
        with tempfile.TemporaryFile() as output, subprocess.Popen(
                ["sh", "-c", limited, "sh", *command], cwd=directory or self.work, env=environment,
                stdin=subprocess.DEVNULL, stdout=output, stderr=output, start_new_session=True) as process:
            try:
                exit_code = watch(process, seconds)
            finally:
                if process.poll() is None:
                    os.killpg(process.pid, signal.SIGKILL)
            if exit_code == -signal.SIGXCPU:
                raise Finding(f"is still computing after {seconds} s")
            output.seek(0)
            return Result(exit_code, output.read().decode(errors="surrogateescape"))
