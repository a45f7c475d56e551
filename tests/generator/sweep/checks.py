"""What a run of the generator must and must not do. Each check raises a Finding."""

import hashlib
import os
import pathlib
import re
from fractions import Fraction

from sandbox import Finding
from yaml_text import flow

MODELS = pathlib.Path(__file__).resolve().parents[2] / "tsvl/scl/arch/models"
MODEL_LIBRARIES = {
    "model_support": ["model_common"],
    "altera_mf": ["altera_mf_components", "altsyncram", "altdpram"],
    "altera": ["altera_primitives_components", "global"],
    "unisim": ["vcomponents", "block_rams", "lut_rams", "bufg"],
}

CRASH = re.compile(r"Sanitizer|: runtime error: |terminate called")
FAILED_CHECK = re.compile(r"^failed: .*", re.MULTILINE)
# Of the settings: one that is read by nothing, or not used as it is written.
SETTING_WARNING = re.compile(r"^Warning: config value .*", re.MULTILINE)
# Messages for a developer: a condition without a hint, or an exception of the standard library or Boost.
OBSCURE_ERROR = re.compile(r"(Assertion|Design) failed: (?!.* Hint: )|std::|vector::|basic_string|"
                           r"zero denominator$|bad conversion|invalid node|boost::", re.DOTALL)
GHDL_COMPLAINT = re.compile(r".*(error\)|failure\)|simulation stopped|is not bound).*")


def excerpt(text):
    return ascii(text if len(text) < 500 else f"{text[:300]} ... {text[-200:]}")


def refusal(result):
    """The match of the error that ended the run, or None for a success."""
    if result.exit_code not in (0, 1) or CRASH.search(result.output):
        raise Finding(f"crashes with exit code {result.exit_code}: {excerpt(result.output)}")
    if failed := FAILED_CHECK.search(result.output):
        raise Finding(f"builds a wrong core: {excerpt(failed[0])}")

    error = re.search(r"error: (.*?)( Location: \S+)?\n*\Z", result.output, re.DOTALL)
    if (result.exit_code == 1) != bool(error):
        raise Finding(f"has the wrong exit code {result.exit_code}: {excerpt(result.output)}")
    return error


def check_ending(result, damage):
    """`damage` is None for a valid configuration."""
    error = refusal(result)
    if not error:
        if damage and damage.must_fail:
            raise Finding("accepts a configuration that makes no sense")
    elif not damage:
        raise Finding(f"refuses a valid configuration: {excerpt(error[0])}")
    elif OBSCURE_ERROR.search(error[1]):
        raise Finding(f"gives an obscure error: {excerpt(error[0])}")
    elif not any(word.lower() in error[1].lower() for word in damage.mentions):
        raise Finding(f"names none of {excerpt(str(damage.mentions))}: {excerpt(error[0])}")
    if not damage and (warning := SETTING_WARNING.search(result.output)):
        raise Finding(f"warns of a valid configuration: {excerpt(warning[0])}")


class OutputPaths:
    """Where the settings ask the generator to write."""

    def __init__(self, settings, work):
        self.settings = settings
        self.work = work
        vhdl = self.path("vhdl", "path", "vhdl/")
        design = os.path.dirname(vhdl) if os.path.splitext(vhdl)[1] else vhdl
        self.design = self.locate(design)
        self.testbenches = self.locate(self.path("vhdl", "testbench_path", design))
        self.by_section = {
            "vhdl": [self.design, self.testbenches,
                     self.locate(self.path("vhdl", "instantiation_template_vhdl", design))],
            "doc": [self.locate(self.path("doc", "path", "doc/"))],
            "waveforms": [self.locate(self.path("waveforms", "path", "waveforms/"))],
        }

    def setting(self, section, key, default):
        values = self.settings.get(section)
        return values.get(key, default) if isinstance(values, dict) else default

    def path(self, section, key, default):
        value = self.setting(section, key, default)
        return re.sub(r"^!!\S+ ", "", value) if isinstance(value, str) else flow(value)

    def locate(self, path):
        return pathlib.Path(os.path.normpath(self.work / re.sub(r"\$\(\w+Path\)", str(self.work), path)))

    def allow(self, file):
        return any(file.is_relative_to(path) for section, paths in self.by_section.items() for path in paths
                   if self.setting(section, "disable", False) is not True)


def check_written_files(sandbox, paths, config, text):
    if config.read_bytes() != text:
        raise Finding("overwrites its configuration")
    for file in sandbox.files():
        if file != config and not paths.allow(file):
            raise Finding(f"writes outside its paths: {excerpt(os.path.relpath(file, sandbox.work))}")


def fingerprints(sandbox, exact=False):
    """Of all files, but, unless `exact`, for what depends on the date or on the fuzzing seeds."""
    def fingerprint(file):
        if exact:
            return hashlib.sha256(file.read_bytes()).digest()
        if file.name.endswith(("Fuzzing.vcd", "_fuzzing.testvectors")):
            return None
        return hashlib.sha256(re.sub(rb"\A\$date\n.*\n", b"", file.read_bytes())).digest()

    return {os.path.relpath(file, sandbox.work): fingerprint(file) for file in sandbox.files()}


def check_same_files(first, second):
    if different := {name for name, _ in first.items() ^ second.items()}:
        raise Finding(f"writes other bytes in a second run: {excerpt(', '.join(sorted(different)))}")


def check_with_ghdl(sandbox, paths, seconds):
    def run(*command):
        result = sandbox.run(command, seconds, paths.testbenches)
        complaint = GHDL_COMPLAINT.search(result.output)
        if result.exit_code != 0 or complaint:
            raise Finding(f"fails in GHDL: {excerpt(complaint[0] if complaint else result.output)}")

    if "target_technology" in paths.settings:
        for library, units in MODEL_LIBRARIES.items():
            run("ghdl", "-a", "--std=08", "-frelaxed", f"--work={library}", *(MODELS / f"{unit}.vhd" for unit in units))
        # The model of the block memory knows no eSRAM, so that kind's wiring is replayed on another block.
        for file in paths.design.glob("*.vhd*"):
            file.write_bytes(file.read_bytes().replace(b'ram_block_type => "eSRAM"', b'ram_block_type => "M20K"'))
    run("sh", "ghdl.sh")


def check_all(*checks):
    """Each of the checks, so that a finding tells all that is wrong with one run."""
    findings = []
    for check in checks:
        try:
            check()
        except Finding as finding:
            findings.append(str(finding))
    if findings:
        raise Finding(", and it ".join(findings))


def check_untouched(before, after):
    """That a refused run left every file as it found it, and wrote no others: what the configuration decides is
    checked before the first file is opened."""
    changed = sorted(name for name in before.keys() & after.keys() if before[name] != after[name])
    for what, names in [("changes", changed), ("deletes", sorted(before.keys() - after.keys())),
                        ("writes", sorted(after.keys() - before.keys()))]:
        if names:
            raise Finding(f"refuses only after it {what} {len(names)} files: {excerpt(', '.join(names))}")


def check_names(error, groups, quoted):
    """That the error holds a word of each group. Past the first group, what it quotes of `quoted` doesn't count."""
    for number, words in enumerate(groups):
        text = error if number == 0 or not quoted else error.replace(quoted, "")
        if not any(word.lower() in text.lower() for word in words):
            raise Finding(f"names none of {excerpt(str(words))}: {excerpt(error)}")


UNIT_SECONDS = {"fs": Fraction(1, 10**15), "ps": Fraction(1, 10**12), "ns": Fraction(1, 10**9),
                "us": Fraction(1, 10**6), "ms": Fraction(1, 10**3), "s": 1, "sec": 1, "second": 1, "seconds": 1}
STATED_RUN_TIME = re.compile(r"run(?:s|ning)? for (?:about |over |more than )?"
                             r"(\d[\d,']*(?:\.\d+)?(?:e[+-]?\d+)?) ?(fs|ps|ns|us|ms|seconds|second|sec|s)\b")


def check_named_as_unread(output, text, paths):
    """Each key of `paths` is named, with its line, before the error, and no other setting is."""
    error = output.rfind("\nerror: ")
    named = re.findall(r"^Warning: config value '(.*)' \(line (\d+)\) is read by nothing", output[:error + 1],
                       re.MULTILINE)
    lines = text.splitlines()
    expected = []
    for path in paths:
        key = path.rsplit("/", 1)[-1]
        line = next(number for number, line in enumerate(lines, 1) if line.lstrip().startswith(f'"{key}":'))
        expected.append((path, str(line)))
    if sorted(named) != sorted(expected):
        raise Finding(f"names {excerpt(str(named))} as read by nothing, not {excerpt(str(expected))}")


def check_stated_run_time(error, limits):
    """`limits(sentence)` gives the ranges, exact, in one of which a run time that the sentence states must lie."""
    for sentence in re.split(r"(?<=\.) ", error):
        for figure in STATED_RUN_TIME.finditer(sentence):
            ranges = limits(sentence)
            if ranges is None:
                continue
            stated = Fraction(re.sub(r"[,']", "", figure[1])) * UNIT_SECONDS[figure[2]]
            # A figure may be rounded, to the second or to a few digits.
            if not any(low * Fraction(99, 100) - 1 <= stated <= high * Fraction(101, 100) + 1 for low, high in ranges):
                truth = " or ".join(f"{float(low):.6g} s to {float(high):.6g} s" for low, high in ranges)
                raise Finding(f"states a run time of {figure[1]} {figure[2]} where the run takes {truth}: "
                              f"{excerpt(sentence)}")


VCD_SCALAR = re.compile(r"[01xzuwlh-]")


def vcd_fault(text):
    """What keeps a viewer from reading a waveform file, or None."""
    words = text.split()
    if "$enddefinitions" not in words:
        return "it is empty" if not words else "it ends before $enddefinitions"
    end = words.index("$enddefinitions")
    names, depth = set(), 0
    for index, word in enumerate(words[:end]):
        if word == "$var":
            fields = words[index + 1:index + 5]
            if len(fields) < 4 or not fields[1].isdigit():
                return "a $var is cut short"
            names.add(fields[2])
        depth += {"$scope": 1, "$upscope": -1}.get(word, 0)
        if depth < 0:
            return "an $upscope closes no $scope"
    if depth or not names:
        return "a $scope stays open" if depth else "it declares no signals"

    time, body = -1, iter(words[end + 2:])
    for word in body:
        if word == "$comment":
            while next(body, "$end") != "$end":
                pass
        elif word.startswith("#"):
            # A time written twice shows two steps of the simulation, or two edges of a clock, at one time.
            if not word[1:].isdigit() or int(word[1:]) <= time:
                return f"its time {'repeats' if word[1:].isdigit() and int(word[1:]) == time else 'goes back'} at {word}"
            time = int(word[1:])
        elif word.startswith("$"):
            continue
        elif word[0] in "bBrR":
            if next(body, None) not in names:
                return f"the change {word} is to no signal"
        elif not VCD_SCALAR.fullmatch(word[0].lower()) or word[1:] not in names:
            return f"{excerpt(word)} is no change of a signal"
    return None if time >= 0 else "it holds no time"


PAGE_TIMES = re.compile(r"var startTime_ns = (\d+);\s*var endTime_ns = (\d+);")


def check_recordings(sandbox):
    """That no recording of a run is empty, that each waveform file can be read, and that each waveform of the data
    sheet ends after it starts."""
    for file in sandbox.files():
        if file.name == "waveforms.html":
            for start, end in PAGE_TIMES.findall(file.read_text(errors="replace")):
                if int(end) < int(start):
                    raise Finding(f"draws a waveform that ends at {end} ns, before it starts at {start} ns")
        if file.suffix in (".vcd", ".testvectors") and file.stat().st_size == 0:
            raise Finding(f"reports success over the empty {os.path.relpath(file, sandbox.work)}")
        if file.suffix == ".vcd" and (fault := vcd_fault(file.read_text(errors="replace"))):
            raise Finding(f"writes {os.path.relpath(file, sandbox.work)}, in which {fault}")
