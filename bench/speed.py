#!/usr/bin/env python3
"""Measures the generator against its speed targets and prints a Markdown table. Exits with 1 if one is missed.

Installs what is missing and builds the generator, unless one is named. Takes a few minutes, and about a gigabyte in the
temporary directory. Times are processor times, user and system, each the least of several runs.
"""

import argparse
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PACKAGES = "ghdl ghdl-mcode ghdl-llvm time"
REPETITIONS = 3

# A short and a long run, in cycles. What both spend on starting drops out of the slope between them.
GENERATOR_CYCLES = (10_000, 1_000_000)
GHDL_CYCLES = (1_000, 21_000)
CYCLES_PER_BATCH = 1_000

# The back ends of GHDL, with the options that make their simulations fastest.
GHDL_BACK_ENDS = {"mcode": [], "llvm": ["-O3"]}
GHDL_OPTIONS = ["--std=08", "--ieee=synopsys", "-frelaxed", "--work=DavuRaviraVevo"]
FUZZING_TESTBENCH = "TB_DavuRaviraVevo_fuzzing"

OUTPUTS_OFF = {output: {"disable": True} for output in ("vhdl", "waveforms", "doc")}
OUTPUTS_ON = {"synthesis_tool": "ghdl"}
# Peak memory differs by a few pages from run to run.
MEMORY_NOISE_MIB = 1


@dataclass(order=True)
class Cost:
    seconds: float
    mebibytes: float


@dataclass
class Row:
    work: str
    measured: str
    target: str
    holds: bool


def run(command, directory):
    """The cost of a command and its children. A run that fails proves nothing, so it ends the measurement."""
    with tempfile.NamedTemporaryFile("r") as peak, tempfile.TemporaryFile("w+") as log:
        # The peak memory of a direct child would be at least that of this interpreter.
        process = subprocess.Popen(["time", "-f", "%M", "-o", peak.name, *command],
                                   cwd=directory, stdout=log, stderr=log)
        _, process.returncode, usage = os.wait4(process.pid, 0)
        log.seek(0)
        output = log.read()
        # GHDL gives up on a design that never settles, but still exits with 0.
        if process.returncode != 0 or "--stop-delta" in output:
            sys.exit(f"{shlex.join(map(str, command))} failed:\n{output[-2000:]}")
        return Cost(usage.ru_utime + usage.ru_stime, int(peak.read()) / 1024)


def best_of(measure):
    return min(measure() for _ in range(REPETITIONS))


def cycles_per_second(cycles, costs):
    return (cycles[1] - cycles[0]) / (costs[1].seconds - costs[0].seconds)


def fuzzing(cycles):
    return {"fuzzing_test": {"num_batches": cycles // CYCLES_PER_BATCH, "num_cycles_per_batch": CYCLES_PER_BATCH}}


class Bench:
    def __init__(self, generator, directory):
        self.generator = generator
        self.directory = directory
        self.vhdl = directory / "vhdl"

    def generate(self, config):
        """Runs the generator in the emptied directory and leaves its outputs there."""
        shutil.rmtree(self.directory, ignore_errors=True)
        self.directory.mkdir()
        (self.directory / "config.yaml").write_text(json.dumps(config))
        return run([self.generator, "config.yaml"], self.directory)

    def generator_cost(self, config):
        return best_of(lambda: self.generate(config))

    def fuzzing_costs(self, outputs):
        return [self.generator_cost(outputs | fuzzing(cycles)) for cycles in GENERATOR_CYCLES]

    def replay_cost(self, back_end, cycles):
        """The simulation alone, without waveforms. ghdl.sh only tells the order of the sources."""
        self.generate(OUTPUTS_ON | fuzzing(cycles))
        script = (self.vhdl / "ghdl.sh").read_text().splitlines()
        sources = [shlex.split(line)[-1] for line in script if line.startswith("ghdl -a ")]

        def ghdl(step, *arguments):
            return run([f"ghdl-{back_end}", step, *GHDL_OPTIONS, *GHDL_BACK_ENDS[back_end], *arguments], self.vhdl)

        ghdl("-a", *sources)
        ghdl("-e", FUZZING_TESTBENCH)
        return best_of(lambda: ghdl("-r", FUZZING_TESTBENCH, "--ieee-asserts=disable"))

    def script_cost(self, back_end):
        self.generate(OUTPUTS_ON)
        return run(["env", f"GHDL_BACKEND={back_end}", "sh", "ghdl.sh"], self.vhdl)

    def scaling_costs(self, instance, key, values):
        return [self.generator_cost(OUTPUTS_ON | {"instance": {instance: {key: value}}}) for value in values]


def fuzzing_row(bench, speed):
    ghdl = {back_end: cycles_per_second(GHDL_CYCLES, [bench.replay_cost(back_end, cycles) for cycles in GHDL_CYCLES])
            for back_end in GHDL_BACK_ENDS}
    ratio = speed / max(ghdl.values())
    rivals = ", ".join(f"{back_end} {rate:,.0f}" for back_end, rate in ghdl.items())
    return Row("fuzzing the default core, outputs off",
               f"{speed:,.0f} cycles/s; GHDL {rivals}: {ratio:.0f} times",
               "at least 10 times GHDL's faster back end", ratio >= 10)


def recording_row(bench, speed_without_outputs):
    short, long = costs = bench.fuzzing_costs(OUTPUTS_ON)
    speed = cycles_per_second(GENERATOR_CYCLES, costs)
    share = speed / speed_without_outputs
    return Row("the same with VCD and test vectors",
               f"{speed:,.0f} cycles/s, {share:.0%} of that; {short.mebibytes:.1f} MiB for {GENERATOR_CYCLES[0]:,} "
               f"cycles, {long.mebibytes:.1f} MiB for {GENERATOR_CYCLES[1]:,}",
               "at least a third of that speed; memory does not grow",
               share >= 1 / 3 and long.mebibytes <= short.mebibytes + MEMORY_NOISE_MIB)


def default_run_row(bench):
    seconds = bench.generator_cost(OUTPUTS_ON).seconds
    ghdl = {back_end: best_of(lambda: bench.script_cost(back_end)).seconds for back_end in GHDL_BACK_ENDS}
    rivals = ", ".join(f"{time:.2f} s with {back_end}" for back_end, time in ghdl.items())
    return Row("a whole default run", f"{seconds:.3f} s; ghdl.sh {rivals}",
               "less time than its own ghdl.sh", seconds < min(ghdl.values()))


def describe_growth(small, large):
    return f"{small.seconds:.3f} s against {large.seconds:.3f} s: {large.seconds / small.seconds:.1f} times"


def connections_row(bench):
    small, large = bench.scaling_costs("/", "connection_addr_width", (12, 16))
    return Row("4,096 against 65,536 connections, all outputs on",
               f"{describe_growth(small, large)}; {large.mebibytes:.0f} MiB",
               "at most 20 times the time and 512 MiB", large.seconds <= 20 * small.seconds and large.mebibytes <= 512)


def window_row(bench):
    small, large = bench.scaling_costs("/FrameAdapter0/AntiReplay0", "window_addr_width", (12, 16))
    return Row("`window_addr_width` 12 against 16", describe_growth(small, large),
               "at most 20 times the time", large.seconds <= 20 * small.seconds)


def measure_rows(bench):
    speed = cycles_per_second(GENERATOR_CYCLES, bench.fuzzing_costs(OUTPUTS_OFF))
    yield fuzzing_row(bench, speed)
    yield recording_row(bench, speed)
    yield default_run_row(bench)
    yield connections_row(bench)
    yield window_row(bench)


def build_generator():
    subprocess.run([ROOT / "scripts/run.sh", "--help"], stdout=subprocess.DEVNULL, check=True)
    return ROOT / "build/release/vigil-gen"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("generator", nargs="?", type=Path, help="a vigil-gen to measure in place of the release build")
    generator = parser.parse_args().generator
    subprocess.run(["bash", "-ec", f"source scripts/packages.sh; install_missing {PACKAGES}"], cwd=ROOT, check=True)
    generator = generator.resolve() if generator else build_generator()

    print("| work | measured | target | verdict |\n|---|---|---|---|", flush=True)
    all_hold = True
    with tempfile.TemporaryDirectory() as directory:
        for row in measure_rows(Bench(generator, Path(directory) / "run")):
            print(f"| {row.work} | {row.measured} | {row.target} | {'holds' if row.holds else 'MISSED'} |", flush=True)
            all_hold &= row.holds
    return 0 if all_hold else 1


if __name__ == "__main__":
    sys.exit(main())
