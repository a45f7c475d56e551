"""What a run of the generator must and must not do. Each check raises a Finding."""

import hashlib
import os
import pathlib
import re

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


def check_ending(result, damage):
    """`damage` is None for a valid configuration."""
    if result.exit_code not in (0, 1) or CRASH.search(result.output):
        raise Finding(f"crashes with exit code {result.exit_code}: {excerpt(result.output)}")
    if failed := FAILED_CHECK.search(result.output):
        raise Finding(f"builds a wrong core: {excerpt(failed[0])}")

    error = re.search(r"error: (.*?)( Location: \S+)?\n*\Z", result.output, re.DOTALL)
    if (result.exit_code == 1) != bool(error):
        raise Finding(f"has the wrong exit code {result.exit_code}: {excerpt(result.output)}")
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


def fingerprints(sandbox):
    """Of all files, but for what depends on the date or on the fuzzing seeds."""
    def fingerprint(file):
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
