"""Configurations and command lines that the generator must refuse before it writes anything, or else carry through.

Each case first makes a run with default paths into its folder, so that a refusal that comes too late shows as a file
of that run that changed. The outputs of such a run are listed here, with the words by which an error may name them.
"""

import copy
import dataclasses
from fractions import Fraction

from yaml_text import block

TOOLS = ["none", "ghdl", "intel_quartus", "xilinx_vivado"]
TOOL_FILES = {
    "none": ["files.txt"],
    "ghdl": ["ghdl.sh"],
    "intel_quartus": ["DavuRaviraVevo.qpf", "DavuRaviraVevo.qsf", "DavuRaviraVevo.tcl", "clocks.sdc",
                      "constraints.sdc", "modelsim_TB_DavuRaviraVevo_fuzzing.do"],
    "xilinx_vivado": ["vivado.tcl", "clocks.xdc", "constraints.xdc"],
}
DESIGN_FILES = ["DavuRaviraVevo.vhd", "interface_package.vhd", "TesvelHelperPackage.vhd", "AntiReplay.vhd", "merge.vhd",
                "scl_memory_3.vhd"]
TESTBENCH_FILES = ["TB_DavuRaviraVevo_demonstration.vhd", "TB_DavuRaviraVevo_fuzzing.vhd",
                   "TB_DavuRaviraVevo_fuzzing.testvectors"]
DOC_FILES = ["index.html", "overview.html", "memory_interfaces.html", "clks.html", "waveforms.html",
             "css/interfaceDocu.css", "images/header.png", "extern/assets/js/main.js"]
WAVEFORM_FILES = ["PacketIFCoreDemonstration.vcd", "PacketIFCoreFuzzing.vcd"]
# The entities and packages of a run on defaults.
UNIT_NAMES = ["interface_package", "TesvelHelperPackage", "TB_DavuRaviraVevo_demonstration",
              "TB_DavuRaviraVevo_fuzzing", "DavuRaviraVevo", "AntiReplay", "FrameAdapter", "FrameFifo",
              "FirstLookupStage", "SecondLookupStage", "IsReplay", "active", "lastSequenceNumber", "merge", "result",
              "ringBufferMask", "windowBounds", "secondStageUpdate", "stage_2", "flat_mux_3", "mux_large",
              "physical_memory_9", "sa_mem_Memory_Helper", "scl_fifo_memory_Memory_Helper", "scl_memory", "scl_fifo_2"]

CONFIGURATION_WORDS = ["configuration", "config"]
# A file in the VHDL folder may also be named by the setting of its folder.
DESIGN_WORDS = ["vhdl/path", "design", "entity", "unit"]
TESTBENCH_WORDS = ["testbench", "test vector", "testvector", "vhdl/path"]
TEMPLATE_WORDS = ["instantiation_template_vhdl", "template", "vhdl/path"]
TOOL_WORDS = ["synthesis_tool", "synthesis tool", "tool", "script", "project", "file list", "vhdl/path",
              "testbench_path"]
DOC_WORDS = ["doc/path", "documentation", "page", "data sheet"]
WAVEFORM_WORDS = ["waveforms/path", "waveform", "vcd"]

UNITS = {"s": 1, "ms": Fraction(1, 10**3), "us": Fraction(1, 10**6), "ns": Fraction(1, 10**9),
         "ps": Fraction(1, 10**12)}
HERTZ = {"Hz": 1, "KHz": 10**3, "MHz": 10**6, "GHz": 10**9, "THz": 10**12}
# The whole femtoseconds of a VHDL time stay below 2^63.
VHDL_TIME_LIMIT = Fraction(2**63, 10**15)
# A run's reset precedes its cycles. The demonstration's time check allows 1024 cycles and twice the latency, though
# its script, which ends when the last result is in, takes about 40 cycles.
RESET_CYCLES = (0, 16)
DEMONSTRATION_CYCLES = (1024, 1024 + 2 * 200)
SHORTEST_DEMONSTRATION = 30
DEFAULT_FUZZING = (2, 64)

TINY_PERIODS = ["5 ps", "7.999 ps", "0.001 ps", "8 ps", "8.001 ps", "1 ps", "0.5 ps", "7 ps", "200 GHz", "125 GHz",
                "124.999 GHz", "1 THz"]
# Clocks too fast for the demonstration testbench to keep its stimuli and checks a femtosecond from each other and
# from the edges, which takes half a period of 4 fs.
UNDER_EIGHT_FS = ["0.007 ps", "0.002 ps", "0.001 ps", "125.001 THz", "400 THz"]
# Clocks whose half period is under the picosecond of the waveforms' timescale, and the least that are not.
UNDER_TWO_PS = ["1.999 ps", "1.5 ps", "1 ps", "0.5 ps", "0.008 ps", "125 THz", "500.001 GHz", "600 GHz", "1 THz",
                *UNDER_EIGHT_FS]
TWO_PS_OR_MORE = ["2 ps", "2.001 ps", "3 ps", "500 GHz", "499.999 GHz"]
TRAILING_TEXTS = ["5 ns extra", "5 ns 5", "10 MHz x", "5 ns ns", "5ns!", "5 ns;", "5 ns\tjunk", "100 MHz 100 MHz"]
BOGUS_TOOLS = ["bogus", "quartus", "ghdl_sim", "Vivado2", "none!"]
ODD_PREFIXES = ["abc_", "a b", "1abc", "_abc", "a__b", "a-b", "caf\u00e9"]
EXTERNAL_MEMORIES = ["FirstLookupStage0/scl_memory0", "FrameFifo0/scl_fifo0/scl_memory0"]
# Where a misspelt key may stand, beside correctly spelt ones, and the key. Each is named when the run fails, also in
# a section that the run had not reached.
MISSPELLINGS = [
    (["vhdl"], "librar", "x"), (["doc"], "dsable", True), (["waveforms"], "pth", "w"),
    (["fuzzing_test"], "num_batchs", 1), (["clocks", "clk"], "perod", "5 ns"),
    (["clocks", "clk", "attributes", "keep"], "vlue", "x"), (["target_technology"], "devise", "x"),
    (["target_technology", "custom_composition"], "M21K", True), (["instance", "AntiReplay0"], "window_addr_widht", 9),
    (["instance", "/", "frame_stream"], "data_widht", 8), (["instance", "/"], "fram_stream", {"data_width": 8}),
    (["instance", "SecondLookupStage0/scl_memory0"], "readLatancy", 1), ([], "synthesis_tol", "ghdl"),
]
# What makes a run fail, at each step that reads settings, and the words of its error. The first misspells a key that
# must be given.
FAILURES = [
    ({"target_technology": {"vendr": "xilinx", "device": "XC7Z007S-L1CLG225I"}}, "target_technology/vendor",
     (["target_technology"], "vendr")),
    ({"vhdl": {"library": "../core"}}, "vhdl/library", None),
    ({"doc": {"disable": "maybe"}}, "doc/disable", None),
    ({"fuzzing_test": {"num_cycles_per_batch": 0}}, "num_cycles_per_batch", None),
    ({"clocks": {"clk": {"reset_active": "lw"}}}, "reset_active", None),
    ({"target_technology": {"vendor": "acme"}}, "acme", None),
    ({"instance": {"/": {"frame_stream": {"dataBitsPerSymbol": 0}}}}, "dataBitsPerSymbol", None),
    ({"instance": {"/": {"connection_addr_width": 64}}}, "connection_addr_width", None),
    ({"instance": {"AntiReplay0": {"pipelining": "heavy"}}}, "heavy", None),
    ({"synthesis_tool": "bogus"}, "synthesis_tool", None),
]


@dataclasses.dataclass
class Hostile:
    # What the first run is given, and what the run under test is given.
    base: dict
    settings: dict
    # Where the configuration of the run under test lies, and what the command line holds before it.
    config_at: str = "config.yaml"
    arguments: tuple = ()
    # What the run is given that it must refuse, or None.
    must_fail: str = None
    # An error must hold a word of each group, in any case of letters. What it quotes of the value doesn't count
    # for the groups after the first, so that a quoted path cannot stand in for the other setting that it meets.
    mentions: list = dataclasses.field(default_factory=list)
    quoted: str = ""
    # For a clock period: its exact length, and the batches and cycles of the fuzzing.
    period: Fraction = None
    fuzzing: tuple = DEFAULT_FUZZING
    # The paths of the keys that the run must name as read by nothing before its error, and it names no other.
    misspelt: list = None

    @property
    def text(self):
        return block(self.settings)

    @property
    def tool(self):
        return self.settings.get("synthesis_tool", "none")


def period_of(text):
    """The exact length of a clock period that is a number and a unit, or None."""
    number, _, unit = text.partition(" ")
    try:
        if unit in UNITS:
            return Fraction(number) * UNITS[unit]
        if unit in HERTZ:
            return 1 / (Fraction(number) * HERTZ[unit])
    except (ValueError, ZeroDivisionError):
        pass
    return None


def spell_path(dice, path):
    """The same file by another road. The sandbox's working folder is called "work"."""
    return dice.pick(path, path, "./" + path, path.replace("/", "//", 1), f"vhdl/../{path}",
                     f"$(CurrentPath)/{path}", f"../work/{path}")


def outputs(tool):
    """Each file of a run with default paths, by the words that name its setting."""
    yield from ((DESIGN_WORDS, "vhdl/" + name) for name in DESIGN_FILES)
    yield from ((TESTBENCH_WORDS, "vhdl/" + name) for name in TESTBENCH_FILES)
    yield TEMPLATE_WORDS, "vhdl/DavuRaviraVevo_inst.vhd"
    yield from ((TOOL_WORDS, "vhdl/" + name) for name in TOOL_FILES[tool])
    yield from ((DOC_WORDS, "doc/" + name) for name in DOC_FILES)
    yield from ((WAVEFORM_WORDS, "waveforms/" + name) for name in WAVEFORM_FILES)


def clashing_outputs(dice, ghdl):
    """An output path set onto the file of another output, or two outputs set onto one file."""
    tool = dice.pick(*TOOLS)
    base = {"synthesis_tool": tool}
    if dice.chance(0.15):
        path = dice.pick("out/core.vhd", "vhdl/DavuRaviraVevo.vhd", "config.yaml")
        settings = base | {"vhdl": {"path": path, "instantiation_template_vhdl": path}}
        words = CONFIGURATION_WORDS if path == "config.yaml" else DESIGN_WORDS
        return Hostile(base, settings, must_fail="a template on the one-file VHDL", mentions=[TEMPLATE_WORDS, words],
                       quoted=path)

    key, words = dice.pick(("path", DESIGN_WORDS), ("instantiation_template_vhdl", TEMPLATE_WORDS))
    # The one-file VHDL takes the place of the design files, so that only the others can meet it.
    targets = [(other, file) for other, file in outputs(tool) if other is not words and other is not DESIGN_WORDS
               or key != "path" and other is DESIGN_WORDS]
    other, target = dice.pick(*targets, (CONFIGURATION_WORDS, "config.yaml"))
    path = spell_path(dice, target)
    settings = base | {"vhdl": {key: path}}
    names = [f"vhdl/{key}", path, *([key] if key != "path" else [])]
    return Hostile(base, settings, must_fail=f"vhdl/{key} onto another output", mentions=[names, other], quoted=path)


def template_folder(dice, ghdl):
    tool = dice.pick(*TOOLS)
    base = {"synthesis_tool": tool}
    path = dice.pick("vhdl/", "vhdl", "doc/", "waveforms", ".", "./", "$(CurrentPath)", "vhdl/../doc/", "doc/css")
    settings = base | {"vhdl": {"instantiation_template_vhdl": path}}
    return Hostile(base, settings, must_fail="a template that is a folder", mentions=[TEMPLATE_WORDS,
                   ["folder", "directory"]], quoted=path)


def configuration_as_output(dice, ghdl):
    """The configuration lies where the run would write."""
    tool = dice.pick(*TOOLS)
    base = {"synthesis_tool": tool}
    other, target = dice.pick(*outputs(tool))
    return Hostile(base, base, config_at=target, must_fail="a configuration that is one of its outputs",
                   mentions=[CONFIGURATION_WORDS, other], quoted=target)


def trace_onto_output(dice, ghdl):
    tool = dice.pick(*TOOLS)
    base = {"synthesis_tool": tool}
    other, target = dice.pick(*outputs(tool), (CONFIGURATION_WORDS, "config.yaml"))
    path = dice.pick(target, "./" + target, f"vhdl/../{target}")
    return Hostile(base, base, arguments=("--trace", path), must_fail="a trace onto another output",
                   mentions=[["trace"], other], quoted=path)


def timed(dice, ghdl, period, fuzzing):
    tool = "ghdl" if ghdl else dice.pick(*TOOLS)
    base = {"synthesis_tool": tool}
    batches, cycles = fuzzing
    settings = base | {"clocks": {dice.pick("clk", "clock"): {"period": period}},
                       "fuzzing_test": {"num_batches": batches, "num_cycles_per_batch": cycles}}
    return Hostile(base, settings, mentions=[["period", "clock", "clk", "fuzzing", "testbench", period]],
                   period=period_of(period), fuzzing=fuzzing)


def huge_period(dice, ghdl):
    """A period at which the cycles of a run come to 2^63 or 2^64 seconds, femtoseconds or units of the period."""
    fuzzing = dice.pick((1, 1032), (1, 1), (2, 64), (0, 64), (3, 150))
    unit = dice.pick(*UNITS)
    if dice.chance(0.25):
        return timed(dice, ghdl, dice.pick("17840178020995698 s", "18446744073709551 s"), (1, 1032))
    if dice.chance(0.2):
        count = dice.pick(2**63 - 1, 2**63, 2**64 - 1, 2**64, 2**64 + 1, 10**19, 9223, 9224)
        return timed(dice, ghdl, f"{count} {unit}", fuzzing)
    batches, cycles = fuzzing
    runs = dice.pick(batches * cycles, *DEMONSTRATION_CYCLES, 1034) + dice.pick(0, 0, 1, 2, 3)
    # In units of the period, or in femtoseconds, the whole of which VHDL's time counts.
    total = dice.pick(2**63, 2**64) / (UNITS[unit] * 10**15 if dice.chance(0.3) else 1)
    count = max(1, int(total / max(runs, 1))) + dice.pick(-1, 0, 0, 1)
    return timed(dice, ghdl, f"{count} {unit}", fuzzing)


def huge_cycles(dice, ghdl):
    """Many cycles: batches times cycles that wrap around 2^64, or a period that takes them to 2^64 seconds."""
    if dice.flag():
        fuzzing = dice.pick((2**32, 2**32), (2**33, 2**31), (3, 6148914691236517206), (2**32 + 1, 2**32 - 1),
                            (2**63, 2), (1, 2**64 - 1), (2**64 - 1, 2**64 - 1), (6, 3074457345618258603))
        return timed(dice, ghdl, dice.pick("1 ns", "4 ns", "1 ps", "10 ps", "1 s"), fuzzing)
    fuzzing = dice.pick((1000, 1000), (1, 2**20), (2**16, 2**16), (7, 10**9), (2**31, 3))
    count = 2**64 // (fuzzing[0] * fuzzing[1]) + dice.pick(1, 2, 3, 1000)
    return timed(dice, ghdl, f"{count} s", fuzzing)


def tiny_period(dice, ghdl):
    return timed(dice, ghdl, dice.pick(*TINY_PERIODS), dice.pick((0, 1), (1, 17), (1, 64)))


def unbounded_time(dice, ghdl):
    """Periods and frequencies up to 2^64 with VHDL off, so that only the simulator's own count of time bounds them."""
    fuzzing = dice.pick((0, 64), (1, 1), (1, 1150), (2, 64), (3, 150))
    if dice.flag():
        unit = dice.pick(*UNITS)
        count = dice.pick(2**63 - 1, 2**63, 2**64 - 1, 2**64, 15000000000000001, 4610533385081117,
                          dice.rng.randrange(1, 2**64), 2**64 // dice.pick(1, 2, 1034, 2305, 4001, 4003) + dice.pick(-1, 0, 1))
        period = f"{count} {unit}"
    else:
        # Thousandths of a KHz are whole Hz.
        hertz = dice.pick(2**63 - 1, 2**63, 2**63 + 1, 2**64 - 2, 2**64 - 1, 2**64, dice.rng.randrange(1, 2**64))
        period = f"{hertz // 1000}.{hertz % 1000:03} KHz"
    hostile = timed(dice, False, period, fuzzing)
    outputs = {"vhdl": {"disable": True}, "synthesis_tool": "none"} | \
        {section: {"disable": dice.flag()} for section in ("doc", "waveforms")}
    # The first run writes to the same outputs, so that what it leaves counts as theirs.
    return dataclasses.replace(hostile, base=hostile.base | outputs, settings=hostile.settings | outputs)


def tiny_clock(dice, ghdl):
    """A clock under 2 ps, or just not, with VHDL and waveforms on or off: waveforms must show each of its edges, and
    the demonstration testbench must keep its stimuli and checks apart."""
    vhdl, waveforms = dice.flag(), dice.flag()
    period = dice.pick(*UNDER_TWO_PS, *TWO_PS_OR_MORE)
    batches, cycles = dice.pick((0, 1), (0, 64), (1, 17))
    hostile = timed(dice, ghdl, period, (batches, cycles))
    outputs = {"vhdl": {"disable": not vhdl}, "waveforms": {"disable": not waveforms}} | \
        ({} if vhdl else {"synthesis_tool": "none"})
    base, settings = hostile.base | outputs, hostile.settings | outputs
    demonstration_refuses = vhdl and period in UNDER_EIGHT_FS
    if waveforms and period in UNDER_TWO_PS:
        # The testbenches are asked first: of test vectors, under 8 ps, and of the demonstration, under 8 fs.
        only_waveforms = not vhdl or (batches == 0 and not demonstration_refuses)
        mentions = hostile.mentions + ([["waveform"], ["line"]] if only_waveforms else [])
        return dataclasses.replace(hostile, base=base, settings=settings, must_fail="waveforms of a clock under 2 ps",
                                   mentions=mentions)
    if demonstration_refuses:
        return dataclasses.replace(hostile, base=base, settings=settings, must_fail="a demonstration under 8 fs",
                                   mentions=hostile.mentions + [["line"]])
    return dataclasses.replace(hostile, base=base, settings=settings)


def trailing_text(dice, ghdl):
    hostile = timed(dice, ghdl, dice.pick(*TRAILING_TEXTS), DEFAULT_FUZZING)
    return dataclasses.replace(hostile, must_fail="text after the unit of a period", mentions=[["period"]])


def unit_name(dice, ghdl):
    """A name that the user gives, which is also the name of a generated entity or package."""
    tool = "ghdl" if ghdl else dice.pick(*TOOLS)
    base = {"synthesis_tool": tool}
    name = dice.pick(*UNIT_NAMES)
    name = dice.pick(name, name, name.lower(), name.upper())
    settings = base | dice.pick({"vhdl": {"library": name}},
                                {"clocks": {name: {"period": "10 ns"}}},
                                {"clocks": {"clk": {"period": "10 ns", "reset_name": name}}})
    return Hostile(base, settings, mentions=[[name]])


def bogus_tool(dice, ghdl):
    base = {"synthesis_tool": dice.pick(*TOOLS)}
    tool = dice.pick(*BOGUS_TOOLS)
    return Hostile(base, {"synthesis_tool": tool}, must_fail="an unknown synthesis tool",
                   mentions=[["synthesis_tool"], [tool]])


def odd_prefix(dice, ghdl):
    """A memory prefix that makes no VHDL identifier."""
    base = {"synthesis_tool": "ghdl" if ghdl else dice.pick(*TOOLS)}
    pattern, prefix = dice.pick(*EXTERNAL_MEMORIES), dice.pick(*ODD_PREFIXES)
    settings = base | {"instance": {pattern: {"type": "external", "readLatency": 1, "prefix": prefix}}}
    return Hostile(base, settings, must_fail="a memory prefix that is no VHDL identifier",
                   mentions=[[f"instance/{pattern}/prefix"], [prefix]])


def misspelt_keys(dice, ghdl):
    """Misspellings beside keys that must be given, and in sections that the run has not reached when it fails."""
    failure, words, misspelt = dice.pick(*FAILURES)
    settings = {"synthesis_tool": "ghdl" if ghdl else dice.pick(*TOOLS)}
    # Copies, since merging into them would change the tables for the cases that follow.
    merge(settings, copy.deepcopy(failure))
    misspelt = [misspelt] if misspelt else []
    for _ in range(dice.pick(1, 2, 3)):
        place, key, value = dice.pick(*MISSPELLINGS)
        if (place, key) not in misspelt:
            merge(settings, nest(place, {key: copy.deepcopy(value)}))
            misspelt.append((place, key))
    # A target technology needs its vendor, or the run would fail there first.
    if "target_technology" in settings and not {"vendor", "vendr"} & settings["target_technology"].keys():
        settings["target_technology"]["vendor"] = "intel"
    paths = ["/".join(f'"{part}"' if part == "/" else part for part in place + [key]) for place, key in misspelt]
    # A composition whose one block is misspelt holds no block, which fails on its own, and may do so first.
    alternatives = [words, "custom_composition"] if "custom_composition" in settings.get("target_technology", {}) \
        else [words]
    return Hostile({}, settings, must_fail="a setting that makes no sense", mentions=[alternatives], misspelt=paths)


def nest(place, settings):
    for part in reversed(place):
        settings = {part: settings}
    return settings


def merge(settings, more):
    for key, value in more.items():
        if isinstance(value, dict) and isinstance(settings.get(key), dict):
            merge(settings[key], value)
        else:
            settings[key] = value


def no_batches(dice, ghdl):
    hostile = timed(dice, ghdl, dice.pick("10 ns", "4 ns", "100 MHz"), (0, dice.pick(1, 64, 1032, 2**40)))
    return dataclasses.replace(hostile, mentions=[])


CLASSES = [clashing_outputs, template_folder, configuration_as_output, trace_onto_output, huge_period, huge_cycles,
           tiny_period, trailing_text, unit_name, bogus_tool, odd_prefix, no_batches, misspelt_keys,
           unbounded_time, tiny_clock]


def draw(number, dice, ghdl):
    """Each class in turn, so that a short sweep meets them all."""
    return CLASSES[number % len(CLASSES)](dice, ghdl)


def run_time_limits(hostile, sentence):
    """The range in which a run time that an error states must lie, or None where nothing is known of it."""
    if hostile.period is None:
        return None
    batches, cycles = hostile.fuzzing
    fuzzing = (batches * cycles + RESET_CYCLES[0], batches * cycles + RESET_CYCLES[1])
    demonstration = (DEMONSTRATION_CYCLES[0] + RESET_CYCLES[0], DEMONSTRATION_CYCLES[1] + RESET_CYCLES[1])
    ranges = [fuzzing] if "fuzzing" in sentence else [demonstration] if "demonstration" in sentence else \
        [fuzzing, demonstration]
    return [(low * hostile.period, high * hostile.period) for low, high in ranges]


def shortest_runs(hostile):
    """The least time that each testbench runs, known from the configuration alone. None without VHDL."""
    vhdl = hostile.settings.get("vhdl", {})
    if isinstance(vhdl, dict) and vhdl.get("disable") is True:
        return {}
    batches, cycles = hostile.fuzzing
    times = {"demonstration": SHORTEST_DEMONSTRATION * hostile.period}
    if batches:
        times["fuzzing"] = batches * cycles * hostile.period
    return times
