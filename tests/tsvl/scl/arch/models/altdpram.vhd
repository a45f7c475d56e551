-- Intel's LUT RAM, the MLAB. It registers a write at one edge and carries it out in the cycle that follows; the array
-- is read without a clock. So "read during write" means the cycle AFTER the write's edge: with an unregistered read
-- address, a read given together with the write sees the old word, and the mode decides what the next one sees.
library ieee;
use ieee.std_logic_1164.all;
library model_support;
use model_support.model_common.all;

entity altdpram is
    generic (
        ram_block_type : string;
        intended_device_family : string;
        width, widthad : positive;
        width_byteena : positive;
        numwords : natural;
        indata_reg, wraddress_reg, wrcontrol_reg : string;
        rdaddress_reg, rdcontrol_reg : string;
        outdata_reg : string;
        indata_aclr, wraddress_aclr, wrcontrol_aclr, rdaddress_aclr, rdcontrol_aclr, outdata_aclr : string;
        read_during_write_mode_mixed_ports : string
    );
    port (
        inclock, inclocken, outclock, outclocken, rden : in std_logic := '1';
        aclr, wren : in std_logic := '0';
        wraddress, rdaddress : in std_logic_vector(widthad - 1 downto 0);
        data : in std_logic_vector(width - 1 downto 0);
        byteena : in std_logic_vector(width_byteena - 1 downto 0) := (others => '1');
        q : out std_logic_vector(width - 1 downto 0)
    );
end entity;

architecture model of altdpram is
    function mixed_rule return collision is
        constant MODE : string := read_during_write_mode_mixed_ports;
    begin
        if MODE = "OLD_DATA" then
            return OLD_DATA;
        -- "Constrained" has the path from the write to the output timed, so the word settles within the cycle.
        elsif MODE = "NEW_DATA" or (MODE = "CONSTRAINED_DONT_CARE" and rdaddress_reg = "UNREGISTERED") then
            return NEW_DATA;
        end if;
        return UNDEFINED;
    end function;
begin
    check_generics : process
        constant MODE : string := read_during_write_mode_mixed_ports;
        constant READ_CLOCKS : string := "UNREGISTERED|INCLOCK|OUTCLOCK";
    begin
        require_one_of("ram_block_type", ram_block_type, "AUTO|MLAB");
        require(numwords <= 2 ** widthad, "numwords exceeds the address range");
        require(width mod width_byteena = 0, "width_byteena does not fit the width");
        require_one_of("indata_reg", indata_reg, "INCLOCK");
        require_one_of("wraddress_reg", wraddress_reg, "INCLOCK");
        require_one_of("wrcontrol_reg", wrcontrol_reg, "INCLOCK");
        require_one_of("rdaddress_reg", rdaddress_reg, READ_CLOCKS);
        require_one_of("rdcontrol_reg", rdcontrol_reg, READ_CLOCKS);
        require_one_of("outdata_reg", outdata_reg, READ_CLOCKS);
        require_one_of("indata_aclr", indata_aclr, "ON|OFF");
        require_one_of("wraddress_aclr", wraddress_aclr, "ON|OFF");
        require_one_of("wrcontrol_aclr", wrcontrol_aclr, "ON|OFF");
        require_one_of("rdaddress_aclr", rdaddress_aclr, "ON|OFF");
        require_one_of("rdcontrol_aclr", rdcontrol_aclr, "ON|OFF");
        require_one_of("outdata_aclr", outdata_aclr, "ON|OFF");
        require_one_of("read_during_write_mode_mixed_ports", MODE, "DONT_CARE|CONSTRAINED_DONT_CARE|OLD_DATA|NEW_DATA");
        require(outdata_reg /= "UNREGISTERED" or (MODE /= "OLD_DATA" and MODE /= "NEW_DATA"),
                MODE & " needs the output register");
        wait;
    end process;

    ram : process
        variable cells : cell_array;
        variable address : std_ulogic_vector(rdaddress'range) := (others => 'X');
        variable reads : std_ulogic_vector(0 downto 0) := "1";
        variable word, output : std_ulogic_vector(q'range) := (others => 'X');

        impure function cleared(mode : string; value : std_ulogic_vector) return std_ulogic_vector is
        begin
            return value and not (aclr and bit_of(mode = "ON"));
        end function;

        procedure pass(clock, clear_mode : string; input : std_ulogic_vector; stage : inout std_ulogic_vector) is
        begin
            if clock = "UNREGISTERED" then
                stage := input;
                return;
            elsif clock = "INCLOCK" and rising_edge(inclock) then
                stage := choose(inclocken, input, stage);
            elsif clock = "OUTCLOCK" and rising_edge(outclock) then
                stage := choose(outclocken, input, stage);
            end if;
            stage := cleared(clear_mode, stage);
        end procedure;
    begin
        if numwords = 0 then
            cells.allocate(2 ** widthad * width);
        else
            cells.allocate(numwords * width);
        end if;
        loop
            pass(outdata_reg, outdata_aclr, word, output);
            pass(rdaddress_reg, rdaddress_aclr, rdaddress, address);
            pass(rdcontrol_reg, rdcontrol_aclr, (0 => rden), reads);
            if rising_edge(inclock) then
                cells.complete_writes;
                cells.begin_write(SIDE_A, offset_of(cleared(wraddress_aclr, wraddress), width),
                                  cleared(indata_aclr, data),
                                  spread(cleared(wrcontrol_aclr, byteena and (wren and inclocken)), width));
            end if;
            -- An MLAB has no latch that could hold its output while it does not read.
            word := choose(reads(0), cells.read(offset_of(address, width), width, mixed_rule), filled('X', width));

            q <= word when outdata_reg = "UNREGISTERED" else output;
            wait on inclock, outclock, aclr, rdaddress, rden;
        end loop;
    end process;
end architecture;
