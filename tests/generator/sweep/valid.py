"""Random configurations from which the generator must build a core. It reads every key that they hold, and uses
each value as it is written."""

CORE = "/FrameAdapter0/AntiReplay0"
ACTIVE_MEMORY = CORE + "/active0/scl_memory0"
BITMAP_MEMORY = CORE + "/SecondLookupStage0/scl_memory0"
CORE_MEMORIES = ["**/lastSequenceNumber0/stage*/scl_memory*", "FirstLookupStage0/scl_memory0", BITMAP_MEMORY]
FIFO_MEMORIES = ["FrameFifo0/scl_fifo0/scl_memory0", "/FrameAdapter0/scl_fifo0/scl_memory0"]

# By a feature's key: its name for "memory_block", its size category, and a read latency that suits it at any size.
BLOCKS = {
    "MLAB": ("MLAB", "SMALL", 1),
    "M9K": ("M9K", "MEDIUM", 2),
    "M20K": ("M20K", "MEDIUM", 2),
    "eSRAM": ("eSRAM", "LARGE", 9),
    "Lutram7Series": ("RAM64", "SMALL", 1),
    "LutramUltrascale": ("RAM64", "SMALL", 1),
    "BlockramUltrascale": ("RAMBxE2", "MEDIUM", 2),
}
GENERIC_BLOCKS = [(None, "SMALL", 0), (None, "MEDIUM", 1)]
FEATURES = {
    "intel": (["MLAB", "M9K", "M20K", "eSRAM"], "GLOBAL"),
    "xilinx": (["Lutram7Series", "LutramUltrascale", "BlockramUltrascale"], "BUFG"),
}
DEVICES = [
    ("intel", None, None, ["MLAB", "M20K"]),
    ("intel", "Agilex", "AGFB014R24A2E2V", ["MLAB", "M20K"]),
    ("intel", "Arria 10", "10AX066H2F34I2SG", ["MLAB", "M20K"]),
    ("intel", "Stratix 10", "1SX280HU2F50E1VG", ["MLAB", "M20K"]),
    ("intel", "Cyclone 10", "10CX105YF672I6G", ["MLAB", "M20K"]),
    ("intel", None, "10CL025YU256I7G", ["M9K"]),
    ("intel", "MAX 10", "10M08SAE144C8G", ["M9K"]),
    ("xilinx", None, None, ["Lutram7Series"]),
    ("xilinx", "Zynq7", "XC7Z020-1CLG400C", ["Lutram7Series"]),
    ("xilinx", "Kintex Ultrascale", "XCKU040-2FFVA1156E", ["LutramUltrascale", "BlockramUltrascale"]),
    ("xilinx", "Virtex Ultrascale", "XCVU095-2FFVA2104E", ["LutramUltrascale", "BlockramUltrascale"]),
]
PERIODS = ["100 MHz", "322.265 MHz", "156.25mhz", "4 ns", "3.103 NS", "800 ps", "1.5 GHz", "32.768 KHz", "7 us",
           "0.5 MHz", "1 ms", "50 Hz", "0.001 THz", "0.002 s"]
DIRECTORIES = ["out", "out/", "a/b/c/", "./gen/../gen/x/", "../beside/", "with space/", "$(CurrentPath)/abs",
               "$(ConfigPath)/it's`$x/", "caf\u00e9/", "-dash/", "[a]{b};c/", "v1.2/", "."]


class Dice:
    def __init__(self, rng):
        self.rng = rng

    def chance(self, probability):
        return self.rng.random() < probability

    def pick(self, *choices):
        return self.rng.choice(choices)

    def some(self, probability, **settings):
        return {key: value for key, value in settings.items() if self.chance(probability)}

    def flag(self):
        return self.chance(0.5)

    def spell(self, name):
        return self.pick(name.lower(), name.upper(), name.capitalize())


def outputs(dice):
    vhdl = dice.some(0.3, disable=dice.chance(0.5), testbench_path=dice.pick(*DIRECTORIES),
                     library=dice.pick("core", "X", "Replay_Guard_2", "a" * 100),
                     instantiation_template_vhdl=dice.pick("no", "NO", "none", "templates/inst.vhd"))
    vhdl |= dice.some(0.7, path=dice.pick(*DIRECTORIES, "core.vhd", *["one/file.vhd", "one/a b.vhdl"] * 6))
    doc, waveforms = (dice.some(0.5, disable=dice.flag(), path=dice.pick(*DIRECTORIES)) for _ in range(2))
    fuzzing = dice.some(0.8, num_batches=dice.pick(0, 1, 1, 2, 3), report_progress=dice.flag())
    fuzzing["num_cycles_per_batch"] = dice.pick(1, 17, 64, 64, 150)
    tool = dice.some(0.8, synthesis_tool=dice.pick("none", "ghdl", "intel_quartus", "xilinx_vivado"))
    return {"vhdl": vhdl, "doc": doc, "waveforms": waveforms, "fuzzing_test": fuzzing} | tool


def attributes(dice):
    return dice.some(0.5, ramstyle="no_rw_check", note='a "quoted" <b>&text', keep={"type": "boolean"},
                     max_fanout={"type": "integer", "value": 12}, style={"value": "block"})


def clock(dice, edges):
    if dice.chance(0.2):
        return dice.pick(*PERIODS)
    settings = dice.some(0.4, period=dice.pick(*PERIODS), clock_edge=dice.spell(dice.pick(*edges)),
                         reset_name=dice.pick("rst", "Reset_N"), reset_active=dice.spell(dice.pick("high", "low")),
                         attributes=attributes(dice))
    kinds = ["synchronous", "asynchronous", "none"]
    settings |= dice.some(0.5, reset_type=dice.pick(*kinds), memory_reset_type=dice.pick(*kinds))
    reset = settings.get("reset_type", "synchronous")
    settings |= dice.some(0.4, initialize_registers=reset == "none" or dice.flag())
    return settings | dice.some(0.4, initialize_memories=reset == "none" or dice.flag())


def technology(dice):
    """The section, and the kinds of memory that it offers, the smallest first."""
    if dice.chance(0.55):
        return {}, GENERIC_BLOCKS
    vendor, family, device, features = dice.pick(*DEVICES)
    if dice.chance(0.25):
        memories, clock_buffer = FEATURES[vendor]
        features = [key for key in memories if dice.flag()]
        if features in ([], ["eSRAM"]):
            features.insert(0, memories[0])
        section = {"custom_composition": {key: key in features for key in memories} | {clock_buffer: dice.flag()}}
    elif family and dice.flag():
        section = {"family": family}
    else:
        section = {"device": device} if device else {}
    return {"vendor": vendor} | section, [BLOCKS[key] for key in features]


def memory(dice, blocks, may_be_external, may_be_named=True, takes_blocks=True):
    """`takes_blocks` tells whether the memory can be built from any kind that "memory_block" names."""
    settings = dice.some(0.3, prefix=dice.pick("ram", "Store_1", "")) if may_be_named else {}
    settings |= dice.some(0.3, attributes=attributes(dice))
    if may_be_external and dice.chance(0.35):
        return settings | {"type": dice.spell("EXTERNAL"), "readLatency": dice.pick(1, 1, 2, 3, 5)}

    name, category, own_latency = dice.pick(*blocks)
    settings |= dice.some(0.6, type=dice.spell(dice.pick(category, category, "DONT_CARE")))
    # An eSRAM takes no memory whose reads and writes are ordered, as those of the core are.
    if name and name != "eSRAM" and takes_blocks and dice.chance(0.3):
        # A small kind takes no read latency but its own.
        extra = 0 if category == "SMALL" else dice.pick(0, 0, 1, 2)
        return settings | {"memory_block": name} | dice.some(0.4, readLatency=own_latency + extra)
    is_open = settings.get("type", "").upper() != category
    latency = max(latency for _, kind, latency in blocks if is_open or kind == category)
    return settings | dice.some(0.4, readLatency=latency + dice.pick(0, 0, 1, 2))


def fifo_memory(dice, block):
    """Only what a FIFO takes from its memory's settings: it chooses the type, read latency and name itself. `block`
    names the kind of memory block that the memory can be built from, if any."""
    settings = dice.some(0.3, attributes=attributes(dice), type=dice.spell("DONT_CARE"), readLatency=1)
    return settings | (dice.some(0.2, memory_block=block) if block else {})


def frame_stream(dice, max_width):
    symbol = dice.pick(8, 8, 8, 16, 24, 64, 72)
    stream = {"data_width": symbol * min(dice.pick(1, 2, 2, 3, 4, 8, 17), max_width // symbol),
              "dataBitsPerSymbol": symbol}
    stream |= dice.some(
        0.25, emptyWithinPacket=dice.flag(), firstSymbolInHighOrderBits=dice.flag(), readyLatency=dice.pick(0, 1, 8),
        errorDescriptor=dice.pick([], ["crc"], ["crc", "<runt>", "over flow"]), error_width=dice.pick(0, 1, 3, 65),
        userdata_width=dice.pick(0, 1, 64, 130), maxChannel=dice.pick(0, 1, 4, 5), channel_width=dice.pick(3, 8, 70))
    # An allowance below the latency would be raised to it, and an error_width beside the names would override them.
    stream |= dice.some(0.25, readyAllowance=stream.get("readyLatency", 0) + dice.pick(0, 2))
    if stream.get("errorDescriptor") and "error_width" in stream:
        stream["error_width"] = len(stream["errorDescriptor"])
    return stream


def core(dice, is_large):
    if is_large:
        connections, window, word = dice.pick((16, 12, 7), (1, 16, 7), (12, 10, 9), (9, 14, 10))
    else:
        connections, window = dice.pick(0, 1, 1, 2, 3, 5, 7, 9), dice.pick(2, 3, 4, 5, 6, 7, 8, 10)
        word = dice.rng.randint(max(1, window - 5), window - 1)
    number = dice.pick(window, window + 1, 16, 16, 24, 32, 32, 48, 64, 64) if window < 16 else 64
    narrowest_virtual = (2**window - 2**word - 1).bit_length()

    instances = {
        "/": {"connection_addr_width": connections, "sequence_number_width": number}
             | dice.some(0.6, virtual_window_width=dice.pick(0, narrowest_virtual, window + 1, 33, 63, 64)),
        dice.pick(CORE, "AntiReplay0", "*/AntiReplay*"):
            {"window_addr_width": window, "memory_word_width": 2**word}
            | dice.some(0.8, pipelining=dice.spell(dice.pick("minimum", "minimum", "moderate", "aggressive"))),
    }
    steps = [number // parts for parts in (1, 2, 3, 4) if number % parts == 0]
    # By default, an odd width is compared bit by bit, which makes for a slow run.
    if dice.chance(0.9 if number % 8 else 0.4):
        instances["lastSequenceNumber0"] = {"step_compare_bit_limit": dice.pick(0, 100, *steps)}
    if dice.chance(0.3):
        instances["**/mux_large*"] = {"step_selector_bit_limit": dice.pick(0, 1, 2, 3, 64)}
    return instances


def configuration(dice, is_large=False):
    settings = outputs(dice)
    target, blocks = technology(dice)
    is_xilinx = target.get("vendor") == "xilinx"
    edges = ["rising"] if is_xilinx else ["rising", "falling"]
    # The core has one clock, so a second one would be warned of.
    if dice.chance(0.8):
        settings["clocks"] = {dice.pick("clk", "Core_Clock"): clock(dice, edges)}
    if target:
        settings["target_technology"] = target

    # On that vendor's small primitives, a large core takes minutes or doesn't fit at all.
    instances = core(dice, is_large and not is_xilinx)
    # A FIFO needs a read latency of 1, which neither an eSRAM nor many blocks side by side can offer.
    if dice.chance(0.6):
        instances["/"]["frame_stream"] = frame_stream(dice, max_width=2000 if blocks[0][1] == "SMALL" else 144)
    # The core names its memory of active flags itself. An Intel memory block takes no clock on a falling edge.
    clock_settings = next(iter(settings.get("clocks", {}).values()), {})
    edge = clock_settings.get("clock_edge", "rising") if isinstance(clock_settings, dict) else "rising"
    takes_blocks = edge.lower() == "rising"
    # No kind takes a memory of a single word, as those of a core with one connection are, nor one whose initial
    # content, as that of the active flags, no reset may write.
    single_words = instances["/"]["connection_addr_width"] == 0
    for pattern in [ACTIVE_MEMORY, *CORE_MEMORIES]:
        if dice.chance(0.3) and not is_large:
            instances[pattern] = memory(dice, blocks, may_be_external=pattern != ACTIVE_MEMORY,
                                        may_be_named=pattern != ACTIVE_MEMORY,
                                        takes_blocks=takes_blocks and not single_words and pattern != ACTIVE_MEMORY)
    for pattern in FIFO_MEMORIES:
        if dice.chance(0.2):
            instances[pattern] = fifo_memory(dice, blocks[0][0] if takes_blocks else None)
    return settings | {"instance": instances}
