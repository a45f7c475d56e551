# Stands in for Vivado, Quartus and ModelSim: runs one of their scripts, then the constraint files that it has named.
# Each file is read by a shell of its own that knows the Tcl commands and the vendors' commands below, and nothing
# else, so that a bracket which should have been escaped calls a command that does not exist. GHDL analyses each VHDL
# file as it is named, and tells which ports and signals exist. A name that refers to nothing is an error. What the
# files set up is printed, one fact a line, after a line "read FILE" for each file.
#
#     tclsh tool_stubs.tcl WORK_DIRECTORY TOP_ENTITY SCRIPT

namespace eval stub {
    lassign $::argv work top script
    variable library work
    variable analysed 0
    variable constraints {}
    variable clocks {}
    # By lower-case name: the direction of each port; for each signal, by its path, whether it is a vector.
    variable ports {}
    variable signals {}

    proc ghdl {command args} {
        exec ghdl $command --std=08 --workdir=$stub::work -P$stub::work --work=$stub::library {*}$args 2>@1
    }

    # Elaborates the top entity and runs it with `options`. The back ends that compile write the elaborated design as
    # a program, which belongs in the work directory, not among the user's files; mcode keeps it in memory.
    proc simulate {options} {
        variable compiles
        if {![info exists compiles]} {
            set compiles [expr {![string match "*mcode code generator*" [exec ghdl --version]]}]
        }
        set program [expr {$compiles ? [list -o $stub::work/elaborated] : {}}]
        ghdl --elab-run {*}$program $stub::top {*}$options
    }

    proc existing {file} {
        if {![file isfile $file]} { error "there is no file '$file'" }
        return $file
    }

    # A copy, since GHDL cannot keep every name in its library.
    proc analyse {file {library work}} {
        set stub::library $library
        set copy $stub::work/[incr stub::analysed].vhd
        file copy -force [existing $file] $copy
        ghdl -a $copy
        puts "vhdl [file tail $file] $library"
    }

    proc elaborate {} {
        set tree [simulate [list --disp-tree=port --vcd=$stub::work/top.vcd --stop-time=0ns --assert-level=none]]
        foreach {- name direction} [regexp -all -inline -line {^[+`]-(\w+) \[port (\w+)\]} $tree] {
            dict set stub::ports $name $direction
        }
        set vcd [open $stub::work/top.vcd]
        set scopes {}
        while {[gets $vcd line] >= 0} {
            if {[regexp {^\$scope module (\w+)} $line - name]} {
                lappend scopes $name
            } elseif {[string match {$upscope*} $line]} {
                set scopes [lrange $scopes 0 end-1]
            } elseif {[regexp {^\$var \w+ \d+ \S+ (\w+)(\[?)} $line - name bracket]} {
                dict set stub::signals [join [concat [lrange $scopes 1 end] $name] /] [expr {$bracket ne ""}]
            }
        }
        close $vcd
    }

    # The name without `index`, which a vector must have and a single bit must not.
    proc signal {name index} {
        set isVector [expr {[string range $name end-2 end] eq $index}]
        set bare [expr {$isVector ? [string range $name 0 end-3] : $name}]
        set path [string tolower $bare]
        if {![dict exists $stub::signals $path] || [dict get $stub::signals $path] != $isVector} {
            error "there is no signal '$name'"
        }
        return $bare
    }

    proc expect {actual expected} {
        if {$actual ne $expected} { error "'$actual' stands where '$expected' belongs" }
    }

    proc delay {direction time -clock clock port -reference_pin pin} {
        expect [list ${-clock} ${-reference_pin} [string range $pin end-3 end]] {-clock -reference_pin |clk}
        expect [dict get $stub::ports [string tolower $port]] $direction
        if {$clock ni $stub::clocks} { error "there is no clock '$clock'" }
        signal [string map {| /} [string range $pin 0 end-4]] {[0]}
        puts "delay $port $time $clock"
    }
}

# The vendors' commands, which the shells that read the files know by their bare names
namespace eval vendor {
    # Constraints
    proc get_ports {pattern} {
        set name [::stub::signal $pattern {[*]}]
        if {![dict exists $::stub::ports [string tolower $name]]} { error "there is no port '$pattern'" }
        return $name
    }
    proc get_nets {pattern} { ::stub::signal $pattern {[*]} }
    proc get_pin {-of_object object -filter filter} { return $object }
    proc get_cells {-of_object object} { return $object }
    proc create_clock {-period period port} {
        lappend ::stub::clocks $port
        puts "clock $port $period"
    }
    proc set_input_delay {args} { ::stub::delay in {*}$args }
    proc set_output_delay {args} { ::stub::delay out {*}$args }
    proc set_false_path {-from start -to end} { puts "false path $start $end" }

    # Vivado, whose commands take lists of files
    proc read_vhdl {standard args} {
        ::stub::expect $standard -vhdl2008
        set options [dict merge {-library work} [lrange $args 0 end-1]]
        foreach file [lindex $args end] { ::stub::analyse $file [dict get $options -library] }
    }
    proc add_files {files} {
        foreach file $files { puts "data [file tail [::stub::existing $file]]" }
    }
    proc read_xdc {files} { lappend ::stub::constraints {*}$files }

    # Quartus
    proc get_project_directory {} { return [pwd]/ }
    proc export_assignments {} { puts "exported" }
    proc set_instance_assignment {-name name value -to target} {}
    proc set_global_assignment {-name name args} {
        if {[lindex $args 0] eq "-hdl_version"} { set args [lrange $args 2 end] }
        set options [dict merge {-library work} [lassign $args value]]
        ::stub::expect [dict keys $options] -library
        switch $name {
            VHDL_FILE { ::stub::analyse $value [dict get $options -library] }
            SDC_FILE { lappend ::stub::constraints $value }
            TOP_LEVEL_ENTITY { ::stub::expect $value $::stub::top }
            default { puts "$name $value" }
        }
    }

    # ModelSim
    proc vcom {args} {
        ::stub::expect [lindex $args end-2] -work
        ::stub::analyse [lindex $args end] [lindex $args end-1]
    }
    proc vsim {-t resolution unit} { lassign [split $unit .] ::stub::library ::stub::top }
    proc add {wave pattern} {}
    proc config {wave option value} {}
    proc run {-all} {
        ::stub::simulate {--ieee-asserts=disable --assert-level=error}
        puts "simulated $::stub::top"
    }
}

# Sources the file in a shell such as the vendors' tools give: Tcl, the package that Quartus scripts load, and the
# commands above.
proc stub::readFile {file} {
    puts "read [file tail [existing $file]]"
    set shell [interp create]
    $shell eval {package provide ::quartus::project 1}
    foreach command [info procs ::vendor::*] {
        set name [namespace tail $command]
        interp alias $shell $name {} ::vendor::$name
    }
    $shell eval [list source $file]
    interp delete $shell
}

stub::readFile $stub::script
if {$stub::constraints ne ""} { stub::elaborate }
foreach file $stub::constraints { stub::readFile $file }
