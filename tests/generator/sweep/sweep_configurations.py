#!/usr/bin/env python3
"""Runs the generator on random configurations, valid and damaged, and reports whatever it must not do.

A case follows from its number and the options --damaged, --hostile, --large and --ghdl alone. To look into a finding,
give those again with --first NUMBER --count 1 --keep DIRECTORY.
"""

import argparse
import collections
import concurrent.futures
import pathlib
import random
import shutil
import sys
import tempfile
import threading

sys.dont_write_bytecode = True

import checks
import damaged
import hostile
import valid
import yaml_text
from sandbox import Finding, Sandbox


class FirstRuns:
    """The files of a first run, made once for each configuration and copied into the folder of each case that starts
    from it."""

    def __init__(self, options, directory):
        self.options = options
        self.directory = directory
        self.made = {}
        self.lock = threading.Lock()

    def make(self, sandbox, settings):
        text = yaml_text.encode(yaml_text.block(settings))
        sandbox.reset()
        with self.lock:
            if text not in self.made:
                (sandbox.work / "config.yaml").write_bytes(text)
                first = sandbox.run([self.options.program, "config.yaml"], self.options.seconds)
                if checks.refusal(first):
                    raise Finding(f"refuses the first run, on defaults: {checks.excerpt(first.output[-500:])}")
                self.made[text] = self.directory / str(len(self.made))
                shutil.copytree(sandbox.root, self.made[text])
                return
        shutil.copytree(self.made[text], sandbox.root, dirs_exist_ok=True)


class Case:
    def __init__(self, number, options, first_runs):
        self.number = number
        self.options = options
        self.first_runs = first_runs
        dice = valid.Dice(random.Random(number))
        is_damaged, is_large, self.is_repeated = map(dice.chance, (options.damaged, options.large, options.repeated))

        self.settings = valid.configuration(dice, is_large and not is_damaged)
        if options.ghdl:
            self.settings["synthesis_tool"] = "ghdl"
            self.settings["vhdl"]["disable"] = False
        self.damage = damaged.damage(dice, self.settings) if is_damaged else None
        self.text = yaml_text.encode(self.damage.text if is_damaged else yaml_text.block(self.settings))
        self.command = [options.program.name, "config.yaml"]

        # Drawn apart, so that the other cases stay as they were.
        dice = valid.Dice(random.Random(f"hostile {number}"))
        self.hostile = hostile.draw(number, dice, options.ghdl) if dice.chance(options.hostile) else None
        if self.hostile:
            self.text = yaml_text.encode(self.hostile.text)
            self.command = [options.program.name, *self.hostile.arguments, self.hostile.config_at]

    def generate(self, sandbox, paths):
        """Whether the generator has built a core."""
        sandbox.reset()
        config = sandbox.work / "config.yaml"
        config.write_bytes(self.text)
        before = checks.fingerprints(sandbox, exact=True)
        result = sandbox.run([self.options.program, config.name], self.options.seconds)
        checks.check_ending(result, self.damage)
        checks.check_written_files(sandbox, paths, config, self.text)
        if result.exit_code != 0:
            checks.check_untouched(before, checks.fingerprints(sandbox, exact=True))
        return result.exit_code == 0

    def judge(self, sandbox):
        """The tallies that the case adds to."""
        paths = checks.OutputPaths(self.settings, sandbox.work)
        if not self.generate(sandbox, paths):
            return ["damaged and refused"]

        tallies = ["damaged and accepted" if self.damage else "valid"]
        if self.is_repeated:
            first = checks.fingerprints(sandbox)
            self.generate(sandbox, paths)
            checks.check_same_files(first, checks.fingerprints(sandbox))
            tallies.append("run twice")
        has_script = paths.testbenches / "ghdl.sh" in sandbox.files()
        if self.options.ghdl and (not self.damage or (has_script and not self.damage.may_upset_ghdl)):
            checks.check_with_ghdl(sandbox, paths, 10 * self.options.seconds)
            tallies.append("passed through GHDL")
        return tallies

    def judge_hostile(self, sandbox):
        """A first run on defaults, then the one under test in the same folder."""
        case = self.hostile
        self.first_runs.make(sandbox, case.base)
        config = sandbox.work / case.config_at
        config.write_bytes(self.text)
        before = checks.fingerprints(sandbox, exact=True)

        result = sandbox.run([self.options.program, *case.arguments, case.config_at], self.options.seconds)
        if error := checks.refusal(result):
            after = checks.fingerprints(sandbox, exact=True)
            checks.check_all(lambda: checks.check_untouched(before, after),
                             lambda: checks.check_stated_run_time(error[1], lambda sentence:
                                                                  hostile.run_time_limits(case, sentence)),
                             lambda: checks.check_names(error[1], case.mentions, case.quoted),
                             lambda: case.misspelt is None or checks.check_named_as_unread(
                                 result.output, case.text, case.misspelt))
            return ["hostile and refused"]
        if case.must_fail:
            raise Finding(f"accepts {case.must_fail}")

        if case.period is not None:
            for testbench, time in hostile.shortest_runs(case).items():
                if time >= hostile.VHDL_TIME_LIMIT:
                    raise Finding(f"accepts a {testbench} of {float(time):.6g} s, past the end of VHDL's time")
        paths = checks.OutputPaths(case.settings, sandbox.work)
        checks.check_written_files(sandbox, paths, config, self.text)
        checks.check_recordings(sandbox)
        if self.options.ghdl and case.tool == "ghdl":
            checks.check_with_ghdl(sandbox, paths, 10 * self.options.seconds)
            return ["hostile and accepted", "passed through GHDL"]
        return ["hostile and accepted"]

    def describe(self):
        text = self.text.decode(errors="surrogateescape")
        lines = [line if line.isprintable() else checks.excerpt(line) for line in text[:2000].splitlines()]
        return f"  command: {' '.join(self.command)}\n  configuration:\n" + "".join(f"    {line}\n" for line in lines)

    def run(self):
        with tempfile.TemporaryDirectory() as directory:
            sandbox = Sandbox(pathlib.Path(directory).resolve() / "sandbox")
            try:
                return self.judge_hostile(sandbox) if self.hostile else self.judge(sandbox)
            except Finding as finding:
                print(f"case {self.number}: the generator {finding}\n{self.describe()}", end="", flush=True)
                if self.options.keep:
                    shutil.copytree(sandbox.work.parent, self.options.keep / str(self.number), dirs_exist_ok=True)
                return ["findings"]


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.ArgumentDefaultsHelpFormatter)
    parser.add_argument("program", type=lambda path: pathlib.Path(path).absolute(), help="the built vigil-gen")
    parser.add_argument("--first", type=int, default=0, help="the number of the first case")
    parser.add_argument("--count", type=int, default=1000, help="how many cases to run")
    parser.add_argument("--jobs", type=int, default=1, help="how many cases to run at a time")
    parser.add_argument("--damaged", type=float, default=0.75, help="the share of damaged configurations")
    parser.add_argument("--hostile", type=float, default=0.1,
                        help="the share of outputs that meet, extreme clocks and taken names, each after a first run")
    parser.add_argument("--large", type=float, default=0.005, help="the share of large cores among the valid ones")
    parser.add_argument("--repeated", type=float, default=0.2, help="the share of cases that are run twice")
    parser.add_argument("--ghdl", action="store_true", help="choose GHDL as the tool, and run its script")
    parser.add_argument("--seconds", type=int, default=120, help="the processor time after which a run has hung")
    parser.add_argument("--keep", type=pathlib.Path, help="a directory for the files of the cases with findings")
    return parser.parse_args()


def main():
    options = parse_options()
    tallies = collections.Counter(findings=0)
    with tempfile.TemporaryDirectory() as directory, concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        first_runs = FirstRuns(options, pathlib.Path(directory))
        numbers = range(options.first, options.first + options.count)
        for added in pool.map(lambda number: Case(number, options, first_runs).run(), numbers):
            tallies.update(added)
    print(f"{options.count} cases: " + ", ".join(f"{count} {name}" for name, count in sorted(tallies.items())))
    return 1 if tallies["findings"] else 0


if __name__ == "__main__":
    sys.exit(main())
