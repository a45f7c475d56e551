#!/usr/bin/env python3
"""Measures a default run into a used folder with one generator against another, and prints Markdown tables.

Each generator fills a folder of its own with the files of the example, then replaces them run by run, the two in
turn (new, baseline, new, baseline ...), so that a drift of the machine's speed falls on both alike; each ratio is taken
within one such pair. The runs go into a tmpfs and, where this runs as root with losetup and mkfs.ext4, into an ext4
image on a loop device, made in the temporary directory. For each generator it also counts the journal commits of one
run on that image, the system calls of one run (strace), and the instructions of one run (callgrind, and perf where the
processor counts them). The functions where the new generator spends the most instructions more are listed last.

It judges nothing: it only prints. Installs strace and valgrind if they are missing.
"""

import argparse
import contextlib
import ctypes
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PACKAGES = "strace valgrind"
DEFAULT_CONFIG = ROOT / "examples/default.yaml"

STAT_CALLS = {"stat", "lstat", "fstat", "newfstatat", "statx", "stat64", "lstat64", "fstat64", "fstatat64"}
SYNC_CALLS = ("fsync", "fdatasync", "sync_file_range", "syncfs", "sync")
RENAME_CALLS = {"rename", "renameat", "renameat2"}

LIBC = ctypes.CDLL(None, use_errno=True)


@dataclass
class Generator:
    label: str
    binary: Path

    def file_name(self, kind, suffix):
        """A name in the scratch folder for what one of its runs leaves, whatever its label holds."""
        return f"{kind}-{re.sub(r'[^A-Za-z0-9._-]', '_', self.label)}{suffix}"


@dataclass
class Cost:
    wall: float
    cpu: float


class Folder:
    """A folder that one generator has filled with its files once, and that every later run replaces."""

    def __init__(self, generator, directory, config):
        self.generator = generator
        self.directory = directory
        directory.mkdir()
        shutil.copyfile(config, directory / "config.yaml")
        self.run()

    def command(self):
        return [str(self.generator.binary), "config.yaml"]

    def run(self, wrapper=()):
        """The cost of one run. A run that fails measures nothing, so it ends the measurement."""
        with tempfile.TemporaryFile("w+") as log:
            started = time.perf_counter()
            process = subprocess.Popen([*wrapper, *self.command()], cwd=self.directory,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
            _, status, usage = os.wait4(process.pid, 0)
            wall = time.perf_counter() - started
            if os.waitstatus_to_exitcode(status) != 0:
                log.seek(0)
                sys.exit(f"{self.generator.label}: {' '.join([*wrapper, *self.command()])} in {self.directory} "
                         f"failed:\n{log.read()[-2000:]}")
        return Cost(wall, usage.ru_utime + usage.ru_stime)


def sync_file_system(path):
    """Writes out what the file system of `path` still holds in memory, so that a run starts with none of it."""
    descriptor = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        if LIBC.syncfs(descriptor) != 0:
            error = ctypes.get_errno()
            raise OSError(error, os.strerror(error), str(path))
    finally:
        os.close(descriptor)


class FileSystem:
    def __init__(self, name, mount_point, journal_info=None):
        self.name = name
        self.mount_point = mount_point
        self.journal_info = journal_info

    def settle(self):
        sync_file_system(self.mount_point)

    def journal_commits(self):
        """The count of transactions that the file system's journal has committed since it was mounted."""
        first_line = self.journal_info.read_text().splitlines()[0]
        return int(first_line.split()[0])


def as_root():
    return os.geteuid() == 0


def file_system_type(path):
    """The type in /proc/mounts of the mount that holds `path`."""
    path = Path(path).resolve()
    best, kind = Path("/"), None
    for line in Path("/proc/mounts").read_text().splitlines():
        fields = line.split()
        mount_point = Path(fields[1].replace("\\040", " "))
        if path.is_relative_to(mount_point) and len(mount_point.parts) >= len(best.parts):
            best, kind = mount_point, fields[2]
    return kind


@contextlib.contextmanager
def tmpfs(directory, mebibytes):
    """A fresh tmpfs, or /dev/shm where this may not mount one. None, with the reason printed, where neither is."""
    mount_point = directory / "tmpfs"
    mount_point.mkdir()
    if as_root():
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={mebibytes}m", "tmpfs", mount_point], check=True)
        try:
            yield FileSystem("tmpfs", mount_point)
        finally:
            subprocess.run(["umount", mount_point], check=True)
    elif file_system_type("/dev/shm") == "tmpfs":
        with tempfile.TemporaryDirectory(dir="/dev/shm") as shared:
            yield FileSystem("tmpfs", Path(shared))
    else:
        print("tmpfs: skipped, since this may not mount one and /dev/shm is no tmpfs\n")
        yield None


@contextlib.contextmanager
def loop_ext4(directory, image_directory, mebibytes, journal=True):
    """A fresh ext4 on an image in `image_directory` on a loop device, mounted with its defaults, and made without a
    journal unless `journal`. None, with the reason printed, where this may not make one."""
    missing = [tool for tool in ("losetup", "mkfs.ext4", "mount", "umount") if shutil.which(tool) is None]
    if not as_root() or missing:
        reason = "this does not run as root" if not as_root() else f"{', '.join(missing)} cannot be found"
        print(f"ext4 on a loop device: skipped, since {reason}\n")
        yield None
        return
    mount_point = directory / "ext4"
    mount_point.mkdir()
    with contextlib.ExitStack() as undo:
        image = Path(undo.enter_context(tempfile.TemporaryDirectory(dir=image_directory))) / "ext4.img"
        with open(image, "wb") as file:
            file.truncate(mebibytes * 1024 * 1024)
        subprocess.run(["mkfs.ext4", "-q", "-F", *([] if journal else ["-O", "^has_journal"]), image], check=True)
        device = subprocess.run(["losetup", "--find", "--show", image], check=True, capture_output=True,
                                text=True).stdout.strip()
        undo.callback(subprocess.run, ["losetup", "-d", device], check=True)
        subprocess.run(["mount", device, mount_point], check=True)
        undo.callback(subprocess.run, ["umount", mount_point], check=True)
        # The journal's statistics are named after the device and the journal's inode.
        journals = sorted(Path("/proc/fs/jbd2").glob(f"{Path(device).name}-*/info"))
        if not journals:
            print(f"ext4 on {device}: its journal shows no statistics in /proc/fs/jbd2, so no commit is counted\n")
        yield FileSystem(f"ext4 on {device}, its image on {file_system_type(image)}", mount_point,
                         journals[0] if journals else None)


def middle_half(values):
    quartiles = statistics.quantiles(values, n=4)
    return quartiles[0], quartiles[2]


def alternate(folders, file_system, pairs, settle):
    """`pairs` runs of each folder's generator in turn, after one of each that is not counted."""
    costs = [[] for _ in folders]
    for pair in range(pairs + 1):
        for folder, kept in zip(folders, costs):
            if settle:
                file_system.settle()
            cost = folder.run()
            if pair > 0:
                kept.append(cost)
    return costs


def time_rows(file_system, costs, settle):
    new, baseline = costs
    rows = []
    for measure in ("wall", "cpu"):
        ratios = [getattr(a, measure) / getattr(b, measure) for a, b in zip(new, baseline)]
        low, high = middle_half(ratios)
        rows.append([file_system.name + ("" if settle else ", not synced between runs"), measure, str(len(ratios)),
                     f"{statistics.median(getattr(cost, measure) for cost in new) * 1000:.1f} ms",
                     f"{statistics.median(getattr(cost, measure) for cost in baseline) * 1000:.1f} ms",
                     f"{statistics.median(ratios):.3f}", f"{low:.3f} to {high:.3f}",
                     f"{min(ratios):.3f} to {max(ratios):.3f}"])
    return rows


def journal_rows(file_system, folders, runs):
    rows = []
    for folder in folders:
        during, after = [], []
        for _ in range(runs):
            file_system.settle()
            before = file_system.journal_commits()
            folder.run()
            ended = file_system.journal_commits()
            file_system.settle()
            during.append(ended - before)
            after.append(file_system.journal_commits() - ended)
        rows.append([file_system.name, folder.generator.label, ", ".join(map(str, during)),
                     ", ".join(map(str, after))])
    return rows


def system_calls(folder, scratch):
    """The calls of one run and its children, by name."""
    summary = scratch / folder.generator.file_name("strace", ".txt")
    folder.run(["strace", "-f", "-c", "-o", str(summary)])
    calls = {}
    for line in summary.read_text().splitlines():
        fields = line.split()
        # A row is: % time, seconds, usecs/call, calls, [errors,] name. The total row has no usecs/call.
        if len(fields) >= 5 and fields[-1] != "total" and re.fullmatch(r"[\d.]+", fields[0]):
            calls[fields[-1]] = calls.get(fields[-1], 0) + int(fields[3])
    return calls


def system_call_rows(file_system, folders, scratch):
    rows = []
    for folder in folders:
        calls = system_calls(folder, scratch)
        rows.append([file_system.name, folder.generator.label, f"{sum(calls.values()):,}",
                     f"{sum(count for name, count in calls.items() if name in STAT_CALLS):,}",
                     *(f"{calls.get(name, 0):,}" for name in SYNC_CALLS),
                     f"{sum(count for name, count in calls.items() if name in RENAME_CALLS):,}",
                     ", ".join(f"{name} {count:,}" for name, count in
                               sorted(calls.items(), key=lambda item: -item[1])[:4])])
    return rows


def perf_supported():
    if shutil.which("perf") is None:
        return False
    result = subprocess.run(["perf", "stat", "-x", ",", "-e", "instructions:u", "true"], capture_output=True,
                            text=True)
    return result.returncode == 0 and "<not supported>" not in result.stderr


def perf_instructions(folder, scratch):
    counts = scratch / folder.generator.file_name("perf", ".csv")
    folder.run(["perf", "stat", "-x", ",", "-e", "instructions:u", "-o", str(counts)])
    for line in counts.read_text().splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[2].startswith("instructions"):
            return int(fields[0])
    return None


@dataclass
class Profile:
    instructions: int
    by_function: dict


def callgrind(folder, scratch, run):
    """The instructions of one run, in all and by function (what a function spends itself, not its callees)."""
    output = scratch / folder.generator.file_name("callgrind", f"-{run}.out")
    folder.run(["valgrind", "--tool=callgrind", "--quiet", f"--callgrind-out-file={output}"])
    total = None
    for line in output.read_text(errors="replace").splitlines():
        if line.startswith(("summary:", "totals:")):
            total = int(line.split()[1])
    annotated = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", "--auto=no", str(output)],
                               check=True, capture_output=True, text=True, errors="replace").stdout
    by_function = {}
    for line in annotated.splitlines():
        match = re.fullmatch(r"\s*([\d,]+)\s+(?:\(\s*[\d.]+%\)\s+)?([^:\s][^:]*):(.+?)(?: \[([^\]]*)\])?", line)
        if match:
            # The same function, inlined into several files, counts once: its files differ between the builds. A
            # function without a symbol is told by its library.
            function = match.group(3)
            if function.startswith("0x") and match.group(4):
                function += f" in {Path(match.group(4)).name}"
            by_function[function] = by_function.get(function, 0) + int(match.group(1).replace(",", ""))
    return Profile(total, by_function)


def median_profile(folder, scratch, runs):
    """The profile of the run with the median count, since each run tests the core with other random numbers."""
    profiles = sorted((callgrind(folder, scratch, run) for run in range(runs)),
                      key=lambda profile: profile.instructions)
    return profiles[len(profiles) // 2], profiles


def shorten(text, width=110):
    return text if len(text) <= width else text[:width - 1] + "…"


def print_table(title, header, rows):
    print(f"### {title}\n")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(cell.replace("|", "\\|") for cell in row) + " |")
    print(flush=True)


def measure(arguments, generators, scratch):
    labels = [generator.label for generator in generators]
    time_table, journal_table, call_table = [], [], []
    profile_folders = None
    with contextlib.ExitStack() as mounts:
        file_systems = [mounts.enter_context(tmpfs(scratch, arguments.tmpfs_mib))]
        if not arguments.skip_ext4:
            file_systems.append(mounts.enter_context(loop_ext4(scratch, arguments.image_dir or scratch,
                                                               arguments.image_mib, not arguments.no_journal)))
        for file_system in filter(None, file_systems):
            # At the same depth, since a run looks at each folder above its outputs for every file it writes.
            folders = [Folder(generator, file_system.mount_point / f"run-{index}", arguments.config)
                       for index, generator in enumerate(generators)]
            settles = [True] if arguments.settle == "yes" else [False] if arguments.settle == "no" else [True, False]
            for settle in settles:
                time_table += time_rows(file_system, alternate(folders, file_system, arguments.pairs, settle),
                                        settle)
            if file_system.journal_info is not None:
                journal_table += journal_rows(file_system, folders, arguments.commit_runs)
            call_table += system_call_rows(file_system, folders, scratch)
            if file_system.name == "tmpfs":
                profile_folders = folders
            else:
                # The images' data can go before the profiles are taken.
                for folder in folders:
                    shutil.rmtree(folder.directory)

        print_table(f"A default run into a used folder, {labels[0]} against {labels[1]}, in turn",
                    ["file system", "time", "pairs", f"{labels[0]}, median", f"{labels[1]}, median",
                     f"{labels[0]}/{labels[1]} by pair, median", "middle half of the ratios", "all ratios"],
                    time_table)
        if journal_table:
            print_table(f"Journal commits of one run, each of {arguments.commit_runs} runs",
                        ["file system", "generator", "during the run", "then by a syncfs"], journal_table)
        print_table("System calls of one run",
                    ["file system", "generator", "calls", "stat family", *SYNC_CALLS, "renames", "most often"],
                    call_table)
        if profile_folders and not arguments.skip_callgrind:
            print_profiles(arguments, profile_folders, scratch)


def print_profiles(arguments, folders, scratch):
    medians, rows = [], []
    counting = perf_supported()
    for folder in folders:
        median, profiles = median_profile(folder, scratch, arguments.callgrind_runs)
        medians.append(median)
        perf = perf_instructions(folder, scratch) if counting else None
        rows.append([folder.generator.label, f"{median.instructions:,}",
                     ", ".join(f"{profile.instructions:,}" for profile in profiles),
                     f"{perf:,}" if perf is not None else "not counted by this processor"])
    print_table(f"Instructions of one run on tmpfs, the median of {arguments.callgrind_runs} under callgrind",
                ["generator", "instructions", "each run", "perf stat, user space, one run"], rows)

    new, baseline = medians
    functions = set(new.by_function) | set(baseline.by_function)
    growth = sorted(functions, key=lambda name: baseline.by_function.get(name, 0) - new.by_function.get(name, 0))
    labels = [folder.generator.label for folder in folders]
    print_table(f"Where {labels[0]} spends the most instructions more than {labels[1]} (self, of the median runs)",
                ["function", labels[0], labels[1], "more"],
                [[shorten(name), f"{new.by_function.get(name, 0):,}", f"{baseline.by_function.get(name, 0):,}",
                  f"{new.by_function.get(name, 0) - baseline.by_function.get(name, 0):+,}"]
                 for name in growth[:arguments.top]])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("new", type=Path, help="the vigil-gen to measure")
    parser.add_argument("baseline", type=Path, help="the vigil-gen to measure it against")
    parser.add_argument("--labels", default="new,baseline", help="the two generators' names in the tables")
    parser.add_argument("--config", type=Path, default=DEFAULT_CONFIG, help="the configuration of every run")
    parser.add_argument("--pairs", type=int, default=30, help="timed pairs on each file system (default 30)")
    parser.add_argument("--settle", choices=("yes", "no", "both"), default="yes",
                        help="write out the file system before each timed run, so that no run writes out what the "
                             "other left in memory (default yes; both times each way)")
    parser.add_argument("--commit-runs", type=int, default=3, help="runs whose journal commits are counted")
    parser.add_argument("--callgrind-runs", type=int, default=3, help="runs of each generator under callgrind")
    parser.add_argument("--top", type=int, default=15, help="functions listed by the instructions they add")
    parser.add_argument("--pin", help="processors to run on, as 2,3 (default: any)")
    parser.add_argument("--image-mib", type=int, default=512, help="size of the ext4 image")
    parser.add_argument("--image-dir", type=Path,
                        help="where the ext4 image is made (default: the temporary directory); a tmpfs there takes "
                             "the device's own latency out of the syncs")
    parser.add_argument("--tmpfs-mib", type=int, default=512, help="size of the tmpfs")
    parser.add_argument("--skip-ext4", action="store_true", help="measure on tmpfs alone")
    parser.add_argument("--no-journal", action="store_true", help="make the ext4 without a journal")
    parser.add_argument("--skip-callgrind", action="store_true", help="count no instructions")
    arguments = parser.parse_args()

    labels = arguments.labels.split(",")
    if len(labels) != 2 or len(set(labels)) != 2 or not all(labels):
        parser.error(f"--labels takes two different names separated by a comma, not '{arguments.labels}'")
    generators = [Generator(label, binary.resolve()) for label, binary in zip(labels, (arguments.new,
                                                                                       arguments.baseline))]
    for generator in generators:
        if not os.access(generator.binary, os.X_OK):
            parser.error(f"'{generator.binary}' is no program that can be run")
    arguments.config = arguments.config.resolve()
    if arguments.pairs < 2:
        parser.error("--pairs takes at least 2")
    if arguments.pin:
        os.sched_setaffinity(0, {int(cpu) for cpu in arguments.pin.split(",")})

    subprocess.run(["bash", "-ec", f"source scripts/packages.sh; install_missing {PACKAGES}"], cwd=ROOT, check=True)
    print(f"{labels[0]}: {generators[0].binary}\n{labels[1]}: {generators[1].binary}\n"
          f"configuration: {arguments.config}\n", flush=True)
    with tempfile.TemporaryDirectory() as scratch:
        measure(arguments, generators, Path(scratch))
    return 0


if __name__ == "__main__":
    sys.exit(main())
