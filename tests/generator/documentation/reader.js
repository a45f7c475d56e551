// What a reader of the documentation sees, as text for DocumentationTest.cpp.

function rowsOf(table) {
    return [...table.rows].slice(1).map((row) => [...row.cells].map((cell) => cell.innerText.trim()));
}

function parameters() {
    const tables = [...document.querySelectorAll("table")].filter((table) => table.rows[0].cells.length === 2);
    return tables.flatMap(rowsOf).map((cells) => `[${cells.join(": ")}]`).join("");
}

// Name, width and direction of each port.
function ports() {
    const tables = [...document.querySelectorAll("table")].filter((table) => table.rows[0].cells.length === 4);
    return tables.flatMap(rowsOf).map((cells) => `[${cells.slice(0, 3).join(" ")}]`).join("");
}

function caption(label) {
    return document.getElementById(label).querySelector(".caption_container").innerText;
}

// The values that the picture shows under the mouse, just before each rising edge of the clock.
function cyclesOf(label) {
    const svg = document.getElementById(label + "_svg");
    const names = [...svg.querySelectorAll(".wf_signalName")].slice(1).map((name) => name.textContent.slice(0, -1));
    return [...svg.querySelectorAll(".wf_verticalRuler")].map((ruler) => {
        const point = new DOMPoint(ruler.x1.baseVal.value - 4, 50).matrixTransform(svg.getScreenCTM());
        svg.dispatchEvent(new MouseEvent("mousemove", {clientX: point.x, clientY: point.y}));
        const valueOf = (row) => Number(svg.getElementById("signal_label_" + row).textContent);
        return Object.fromEntries(names.map((name, row) => [name, valueOf(row)]));
    });
}

const OPCODES = {0: "OpUpdate", 1: "OpDeactivate", 2: "OpSetSeqNr", 3: "OpSetWindowSize", 5: "OpActivate"};
const RESULTS = {0: "FailBelowWindow", 1: "PassAboveWindow", 2: "FailReplay", 3: "PassCheckDisabled"};

// Each command with the arguments that are driven, and "+" if it comes with a beat of a packet.
function commands(label) {
    return cyclesOf(label).filter((cycle) => cycle.in_cmd_valid).map((cycle) => {
        const driven = [cycle.in_cmd_connectionIndex, cycle.in_cmd_sequenceNumber, cycle.in_cmd_windowSize];
        const text = `${OPCODES[cycle.in_cmd_opcode]}(${driven.filter((value) => !isNaN(value))})`;
        return text + (cycle.in_frame_valid ? "+" : "");
    }).join(" ");
}

// From the first beat that leaves the core to the last: its result, "beat" without one, or "bubble".
function responses(label) {
    const words = cyclesOf(label).map((cycle) => {
        if (!cycle.out_frame_valid)
            return cycle.out_result_valid ? "stray" : "bubble";
        return cycle.out_result_valid ? RESULTS[cycle.out_result_data] : "beat";
    });
    return words.join(" ").replace(/^(bubble )+|( bubble)+$/g, "");
}

function isWiderThanTheWindow() {
    return document.documentElement.scrollWidth > window.innerWidth;
}
