"""Ways to damage a valid configuration.

An output path never leads further than one directory up, so that no run is asked to write outside its sandbox.
"""

import dataclasses
import re

import valid
from yaml_text import Raw, block, flow

PATH_KEYS = {"path", "testbench_path", "instantiation_template_vhdl"}

WRONG_TYPES = [None, Raw(""), True, False, "text", "", 7, 1.5, [], {}, ["a", "b"], {"a": "b"}, Raw("{[a]: {b: c}}")]
ODD_NUMBERS = [0, 1, 2, 3, 5, 7, -1, -2**63, 2**63, 2**64 - 1, 2**64, 10**40,
               *map(Raw, ["-0", "+4", "010", "08", "0x10", "0x", "1e3", "1_000", "4.0", ".inf", ".nan", "'4 '"])]
LARGE_NUMBERS = [31, 32, 33, 48, 62, 63, 64, 65, 1000, 1025, 2**16, 2**20, 2**24, 2**31 - 1, 2**31, 2**32, 2**32 + 8,
                 2**40, 2**61, 2**63 - 8, 2**64 - 8]
ODD_PERIODS = ["0 Hz", "0 ns", "-5 ns", "0.0001 ns", "0.001 ps", "1 ps", "1.999 ps", "7.999 ps", "8 ps", "1000 THz",
               "1e7 THz", "18446744 THz", "0.001 Hz", "0.007 Hz", "1 Hz", "1 s", "3600 s", "1e15 s", "1e15 ps",
               "1e300 MHz", "9999999.999 us", "4294967.297 KHz", "999999999999.989 Hz",
               "123456789012.345 ns", "nan MHz", "100", "MHz", "1,5 ns", "10 ns extra", "10 furlongs"]
HOSTILE_TEXTS = ["", " ", "a b", "a\nb", "a\rb", "a\0b", "a\tb", "\x1b[2J", "\x7f", "\u20ac", "\u202e", "\udcff\udc80",
                 "..", "../escaped", "$(CurrentPath)/../escaped", "$(NO_SUCH_VARIABLE)", "$(", "$()", "%s%n%1%",
                 "`touch escaped`", "; touch escaped", "[exec touch escaped]", "${name}", "<<<Table none>>>", "<<<",
                 "</script><script>alert(1)</script>", '"', "'", "\\", "{", "*", "**", "(a+)+$", "-- x", "--help",
                 "x" * 250, "x" * 300, "x" * 100_000, "x/" * 3000, "config.yaml/below", "a.b.c"]
# Identifiers, most of which mean something else in the generated files.
AWKWARD_NAMES = ["entity", "work", "ieee", "altera_mf", "altera", "unisim", "std_logic", "a__b", "a_", "_a", "1a",
                 "clock", "reset", "clk", "in_ready", "rd_address", "merge", "result", "active", "AntiReplay",
                 "FrameAdapter", "FrameAdapter0", "scl_memory", "physical_memory", "interface_package", "OpUpdate",
                 "TesvelHelperPackage", "RESULT_WIDTH", "DavuRaviraVevo", "TB_DavuRaviraVevo_fuzzing", "textio",
                 "numeric_std", "std_logic_1164", "time", "now", "bit", "signed", "error", "note", "write", "event",
                 "shift_left", "to_unsigned", "character", "length", "high", "BUFG", "global", "clocks", "vivado"]
ODD_YAML = ["&self [*self]", "&self {a: *self}", "&self {'*': *self, '**': *self}", "*undefined", "!!binary text",
            "!!python/object:os.system text", "!!set {a, b}", "{<<: {disable: true}}", "{a: 1, a: 2}", "{~: {~: ~}}",
            "[" * 400 + "]" * 400, "[" * 100_000, "{a: " * 400 + "1" + "}" * 400, "{a: " * 100_000, "- " * 100_000,
            "'unclosed", '"\\x"', '"\\ud800"', "@", "? a",
            "{a0: &a0 {x: y}, "
            + ", ".join(f"a{n + 1}: &a{n + 1} {{'*': *a{n}, '**': *a{n}, '*/*': *a{n}}}" for n in range(40)) + "}"]

# What an error may speak of in place of a key, or of any key in that section.
RELATED_WORDS = {
    "target_technology": ["memory_block", "readLatency", "size category"],
    "frame_stream": ["FrameFifo"],
    "initialize_registers": ["initialization of the registers"],
    "reset_type": ["not have a reset", "no reset"],
}

# Settings that are right one by one and wrong together, each with a word that the error must hold.
CONFLICTS = [
    ("EXTERNAL", {"instance": {valid.ACTIVE_MEMORY: {"type": "EXTERNAL", "readLatency": 1}}}),
    ("readLatency", {"instance": {valid.BITMAP_MEMORY: {"type": "EXTERNAL"}}}),
    ("readLatency", {"instance": {valid.BITMAP_MEMORY: {"type": "EXTERNAL", "readLatency": 0}}}),
    ("SecondLookupStage0", {"instance": {valid.BITMAP_MEMORY: {"type": "MEDIUM", "readLatency": 0}}}),
    ("SecondLookupStage0", {"instance": {valid.BITMAP_MEMORY: {"type": "LARGE"}}}),
    ("scl_memory0", {"target_technology": {"vendor": "intel", "custom_composition": {}}}),
    ("M9K", {"target_technology": {"vendor": "xilinx"}, "instance": {"*": {"memory_block": "M9K"}}}),
    ("RAM64", {"target_technology": {"vendor": "xilinx"}, "instance": {"/": {"connection_addr_width": 16}}}),
    ("channel_width", {"instance": {"/": {"frame_stream": {"maxChannel": 200, "channel_width": 2}}}}),
    ("reset", {"clocks": {"clk": {"reset_type": "none", "initialize_registers": False}}}),
    ("initialize memories", {"clocks": {"clk": {"reset_type": "none", "initialize_memories": False}}}),
    ("'clk'", {"target_technology": {"vendor": "xilinx"}, "clocks": {"clk": {"clock_edge": "falling"}}}),
    ("scl_fifo0", {"target_technology": {"vendor": "intel", "custom_composition": {"eSRAM": True}},
                   "instance": {"*": {"pipelining": "minimum"}}}),
    ("merge.vhd", {"vhdl": {"instantiation_template_vhdl": "vhdl/merge.vhd"}}),
    ("files.txt", {"vhdl": {"path": "files.txt"}}),
]


@dataclasses.dataclass
class Damage:
    text: str
    # An error must hold one of these, in any case of letters.
    mentions: list
    must_fail: bool = False
    # An attribute's value is the user's own VHDL, and GHDL's library cannot list a path with, say, a double quote.
    may_upset_ghdl: bool = False


def places(settings, keys=()):
    """Each setting and section, as its map and the keys that lead to it."""
    for key, value in settings.items():
        yield settings, (*keys, key)
        if isinstance(value, dict):
            yield from places(value, (*keys, key))


def pick_place(dice, settings, suits=lambda key, value: True):
    suitable = [(parent, keys) for parent, keys in places(settings) if suits(keys[-1], parent[keys[-1]])]
    return dice.pick(*(suitable or places(settings)))


def words_of(value):
    """What an error may quote of a value: a long or odd one is often shown only in part."""
    if isinstance(value, dict):
        return [word for item in value.values() for word in words_of(item)]
    text = value if isinstance(value, str) else flow(value)
    words = [word[:40] for word in re.findall(r"[^\s$()\0]+", text) if len(word) > 1]
    return [f"'{text}'", f" {text}", *words, *(["variable ''"] if "$(" in text else [])]


def replace(settings, place, value, also=(), must_fail=False):
    parent, keys = place
    old, parent[keys[-1]] = parent.get(keys[-1]), value
    # What is lost with a section can clash with the settings that remain.
    lost = [keys[-1] for _, keys in places(old)] if isinstance(old, dict) else []
    related = [word for key in keys for word in RELATED_WORDS.get(key, [])]
    mentions = [keys[-1], keys[-1].replace("_", " "), *words_of(value), *lost, *related, *also]
    return Damage(block(settings), mentions, must_fail, may_upset_ghdl="attributes" in keys or keys[-1] == "path")


def wrong_type(dice, settings):
    return replace(settings, pick_place(dice, settings), dice.pick(*WRONG_TYPES))


def nested_list(dice, settings):
    return replace(settings, pick_place(dice, settings), [[1]], must_fail=True)


def extreme_number(dice, settings):
    place = pick_place(dice, settings, lambda key, value: type(value) is int)
    # Whoever asks for a million batches may wait for them.
    is_duration = place[1][0] == "fuzzing_test"
    return replace(settings, place, dice.pick(*ODD_NUMBERS, *([] if is_duration else LARGE_NUMBERS)))


def odd_clock(dice, settings):
    settings["clocks"] = {"clk": {}}
    key, value = dice.pick(("clock_edge", "rising_and_falling"), *(("period", period) for period in ODD_PERIODS))
    return replace(settings, (settings["clocks"]["clk"], (key,)), value, also=["'clk'"])


def hostile_text(dice, settings):
    place = pick_place(dice, settings, lambda key, value: isinstance(value, str))
    return replace(settings, place, dice.pick(*HOSTILE_TEXTS))


def awkward_name(dice, settings):
    name = dice.pick(*AWKWARD_NAMES) if dice.chance(0.7) else dice.pick(*HOSTILE_TEXTS)
    settings |= dice.pick({"vhdl": settings["vhdl"] | {"library": name}},
                          {"clocks": {name: "4 ns"}},
                          {"clocks": {"clk": {"reset_name": name}}},
                          {"clocks": {"clk": {"attributes": {name: "on"}}}},
                          {"instance": {"*": {"prefix": name}} | settings["instance"]},
                          {"instance": {"*": {"attributes": {name: "on"}}} | settings["instance"]})
    return Damage(block(settings), [*words_of(name), "line "])


def hostile_key(dice, settings):
    parent, keys = pick_place(dice, settings)
    key = dice.pick(*HOSTILE_TEXTS, Raw("[a]"), Raw("~"), Raw("{a: b}"))
    parent[key] = parent.pop(keys[-1])
    # The default that takes the place of a lost setting may clash with any other.
    return Damage(block(settings), [""], may_upset_ghdl="attributes" in keys)


def odd_yaml(dice, settings):
    return replace(settings, pick_place(dice, settings), Raw(dice.pick(*ODD_YAML)), also=["line ", "quote", "'<<'"])


def mangled_text(dice, settings):
    # The damage may hit any line, so only the default outputs are certain.
    for parent, keys in list(places(settings)):
        if keys[-1] in PATH_KEYS or keys[-1] == "disable":
            del parent[keys[-1]]
    text = block(settings)
    lines = text.splitlines(keepends=True)
    cut, line = dice.rng.randrange(len(text)), dice.rng.randrange(len(lines))
    text = dice.pick(text[:cut], text[:cut] + dice.pick(*"\0\t\n\"'{}[]:,&*#|>%!-\udcff") + text[cut:],
                     "".join(lines[:line + 1] + lines[line:]), "".join(lines[:line] + lines[line + 1:]), text + text,
                     text + "---\n" + text, "\ufeff" + text.replace("\n", "\r\n"), "\udcff\udcfe" + text,
                     "%YAML 9.9\n---\n" + text)
    return Damage(text, [""], may_upset_ghdl=True)


def conflict(dice, settings):
    word, clash = dice.pick(*CONFLICTS)
    settings.clear()
    settings |= clash
    return Damage(block(settings), [word], must_fail=True)


def damage(dice, settings):
    """Also changes `settings`, so that they still tell the output paths."""
    ways = {wrong_type: 4, nested_list: 3, extreme_number: 5, odd_clock: 1, hostile_text: 4, awkward_name: 2,
            hostile_key: 1, odd_yaml: 3, mangled_text: 1, conflict: 1}
    return dice.rng.choices(list(ways), ways.values())[0](dice, settings)
