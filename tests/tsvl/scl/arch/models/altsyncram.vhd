-- Intel's block RAM. Its inputs are always registered; what it reads stays in a latch until the next read, and the
-- optional output register follows that latch whether or not the port reads.
library ieee;
use ieee.std_logic_1164.all;
library model_support;
use model_support.model_common.all;

entity altsyncram is
    generic (
        operation_mode : string;
        ram_block_type : string;
        intended_device_family, init_file : string;
        width_a, widthad_a : positive;
        width_b, widthad_b, width_byteena_a, width_byteena_b : positive;
        numwords_a, numwords_b : natural;
        byte_size : positive;
        address_reg_b, rdcontrol_reg_b, indata_reg_b, wrcontrol_wraddress_reg_b, byteena_reg_b : string;
        outdata_reg_a, outdata_reg_b : string;
        clock_enable_input_a, clock_enable_input_b : string;
        clock_enable_output_a, clock_enable_output_b : string;
        address_aclr_a, wrcontrol_aclr_a : string;
        address_aclr_b, wrcontrol_aclr_b, outdata_aclr_a, outdata_aclr_b : string;
        read_during_write_mode_port_a, read_during_write_mode_port_b : string;
        read_during_write_mode_mixed_ports : string
    );
    port (
        clock0, clock1, clocken0, clocken1, rden_a, rden_b : in std_logic := '1';
        aclr0, aclr1, wren_a, wren_b : in std_logic := '0';
        address_a : in std_logic_vector(widthad_a - 1 downto 0);
        address_b : in std_logic_vector(widthad_b - 1 downto 0) := (others => '1');
        data_a : in std_logic_vector(width_a - 1 downto 0) := (others => '1');
        data_b : in std_logic_vector(width_b - 1 downto 0) := (others => '1');
        byteena_a : in std_logic_vector(width_byteena_a - 1 downto 0) := (others => '1');
        byteena_b : in std_logic_vector(width_byteena_b - 1 downto 0) := (others => '1');
        q_a : out std_logic_vector(width_a - 1 downto 0);
        q_b : out std_logic_vector(width_b - 1 downto 0)
    );
end entity;

architecture model of altsyncram is
    function size_of(words, address_bits, width : natural) return positive is
    begin
        if words = 0 then
            return 2 ** address_bits * width;
        end if;
        return words * width;
    end function;

    function rule_of(mode : string) return collision is
    begin
        if mode = "OLD_DATA" then
            return OLD_DATA;
        elsif mode = "NEW_DATA_WITH_NBE_READ" then
            return NEW_DATA;
        elsif mode = "NEW_DATA_NO_NBE_READ" then
            return WRITTEN_BITS;
        end if;
        return UNDEFINED;
    end function;

    constant SIZE : positive := size_of(numwords_a, widthad_a, width_a);
    constant A_READS : boolean := operation_mode /= "DUAL_PORT";
    constant B_WRITES : boolean := operation_mode = "BIDIR_DUAL_PORT";
    constant B_READS : boolean := B_WRITES or operation_mode = "DUAL_PORT";
    constant MIXED_RULE : collision := rule_of(read_during_write_mode_mixed_ports);
begin
    check_generics : process
        procedure check_port(suffix : string; width, address_bits, words, lanes : natural; reads_and_writes : boolean;
                             same_port, input_enable, output_enable, write_clear : string) is
        begin
            require(words <= 2 ** address_bits, "numwords" & suffix & " exceeds the address range");
            require(lanes = 1 or lanes * byte_size = width, "width_byteena" & suffix & " does not fit the width");
            require_one_of("read_during_write_mode_port" & suffix, same_port,
                           "DONT_CARE|OLD_DATA|NEW_DATA_NO_NBE_READ|NEW_DATA_WITH_NBE_READ");
            if reads_and_writes and same_port = "OLD_DATA" and ram_block_type = "M20K" then
                require(not B_WRITES and (intended_device_family = "Stratix 10" or intended_device_family = "Agilex"),
                        "this M20K cannot read OLD_DATA on the port that writes");
            end if;
            require_one_of("clock_enable_input" & suffix, input_enable, "NORMAL|BYPASS");
            require_one_of("clock_enable_output" & suffix, output_enable, "NORMAL|BYPASS");
            require_one_of("wrcontrol_aclr" & suffix, write_clear, "NONE|UNUSED");
        end procedure;

        procedure check_port_b is
            constant CLEAR : string := "CLEAR" & address_reg_b(address_reg_b'right);
        begin
            check_port("_b", width_b, widthad_b, numwords_b, width_byteena_b, B_WRITES, read_during_write_mode_port_b,
                       clock_enable_input_b, clock_enable_output_b, wrcontrol_aclr_b);
            require(size_of(numwords_b, widthad_b, width_b) = SIZE, "the ports disagree on the size");
            require_one_of("address_reg_b", address_reg_b, "CLOCK0|CLOCK1");
            require_one_of("rdcontrol_reg_b", rdcontrol_reg_b, address_reg_b);
            require_one_of("outdata_reg_b", outdata_reg_b, "UNREGISTERED|CLOCK0|CLOCK1");
            require_one_of("outdata_aclr_b", outdata_aclr_b, "NONE|CLEAR0|CLEAR1");
            require_one_of("address_aclr_b", address_aclr_b, "NONE|" & CLEAR);
            require(MIXED_RULE /= OLD_DATA or address_reg_b = "CLOCK0", "OLD_DATA needs both ports on one clock");
            if B_WRITES then
                require_one_of("indata_reg_b", indata_reg_b, address_reg_b);
                require_one_of("wrcontrol_wraddress_reg_b", wrcontrol_wraddress_reg_b, address_reg_b);
                require(width_byteena_b = 1 or byteena_reg_b = address_reg_b, "byteena_reg_b is on another clock");
                require(address_aclr_b = "NONE", "a write address cannot be cleared");
            end if;
        end procedure;
    begin
        require_one_of("operation_mode", operation_mode, "ROM|SINGLE_PORT|DUAL_PORT|BIDIR_DUAL_PORT");
        require(operation_mode /= "ROM" or init_file /= "UNUSED", "a ROM needs an init_file");
        assert init_file = "UNUSED" report "init_file is not modelled" severity failure;
        require_one_of("ram_block_type", ram_block_type, "AUTO|MLAB|M9K|M10K|M20K|M144K");
        assert ram_block_type /= "MLAB" report "an MLAB is modelled by altdpram only" severity failure;
        require_one_of("read_during_write_mode_mixed_ports", read_during_write_mode_mixed_ports, "DONT_CARE|OLD_DATA");
        require_one_of("byte_size", to_string(byte_size), "5|8|9|10");

        check_port("_a", width_a, widthad_a, numwords_a, width_byteena_a, A_READS, read_during_write_mode_port_a,
                   clock_enable_input_a, clock_enable_output_a, wrcontrol_aclr_a);
        require_one_of("address_aclr_a", address_aclr_a, "NONE|UNUSED");
        require_one_of("outdata_reg_a", outdata_reg_a, "UNREGISTERED|CLOCK0|CLOCK1");
        require_one_of("outdata_aclr_a", outdata_aclr_a, "NONE|CLEAR0|CLEAR1");
        if B_READS then
            check_port_b;
        end if;
        wait;
    end process;

    ram : process
        variable cells : cell_array;
        variable latch_a, register_a : std_ulogic_vector(q_a'range) := (others => 'X');
        variable latch_b, register_b : std_ulogic_vector(q_b'range) := (others => 'X');
        variable active_a, active_b : std_ulogic;

        -- Whether the registers on `clock` load at this moment.
        impure function loads(clock, enable_mode : string) return std_ulogic is
        begin
            if clock = "CLOCK0" and rising_edge(clock0) then
                return clocken0 or bit_of(enable_mode = "BYPASS");
            elsif clock = "CLOCK1" and rising_edge(clock1) then
                return clocken1 or bit_of(enable_mode = "BYPASS");
            end if;
            return '0';
        end function;

        procedure clear(source : string; value : std_ulogic; stage : inout std_ulogic_vector) is
        begin
            stage := choose((aclr0 and bit_of(source = "CLEAR0")) or (aclr1 and bit_of(source = "CLEAR1")),
                            filled(value, stage'length), stage);
        end procedure;

        procedure drive(signal q : out std_ulogic_vector; clock, clear_source : string;
                        latch, output_register : inout std_ulogic_vector) is
        begin
            if clock = "UNREGISTERED" then
                clear(clear_source, '0', latch);
                q <= latch;
            else
                clear(clear_source, '0', output_register);
                q <= output_register;
            end if;
        end procedure;
    begin
        cells.allocate(SIZE);
        loop
            register_a := choose(loads(outdata_reg_a, clock_enable_output_a), latch_a, register_a);
            register_b := choose(loads(outdata_reg_b, clock_enable_output_b), latch_b, register_b);

            active_a := loads("CLOCK0", clock_enable_input_a);
            active_b := loads(address_reg_b, clock_enable_input_b);
            cells.begin_write(SIDE_A, offset_of(address_a, width_a), data_a,
                              spread(byteena_a and (active_a and wren_a), width_a));
            if B_WRITES then
                cells.begin_write(SIDE_B, offset_of(address_b, width_b), data_b,
                                  spread(byteena_b and (active_b and wren_b), width_b));
            end if;
            if A_READS and active_a /= '0' then
                latch_a := choose(active_a and rden_a, cells.read(offset_of(address_a, width_a), width_a,
                                  rule_of(read_during_write_mode_port_a), MIXED_RULE), latch_a);
            end if;
            if B_READS and active_b /= '0' then
                latch_b := choose(active_b and rden_b, cells.read(offset_of(address_b, width_b), width_b,
                                  MIXED_RULE, rule_of(read_during_write_mode_port_b)), latch_b);
            end if;
            cells.complete_writes;

            clear(address_aclr_b, 'X', latch_b);
            drive(q_a, outdata_reg_a, outdata_aclr_a, latch_a, register_a);
            drive(q_b, outdata_reg_b, outdata_aclr_b, latch_b, register_b);
            wait on clock0, clock1, aclr0, aclr1;
        end loop;
    end process;
end architecture;
