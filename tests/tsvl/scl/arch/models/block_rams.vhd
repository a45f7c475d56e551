-- Xilinx's UltraScale block RAMs. A port has LANES bytes, each with a parity bit that widths below 9 cannot reach.
-- In simple dual-port mode, A reads and B writes words of twice that width through the pins of both ports.
-- Cascading and error correction are not modelled: their outputs stay undefined.
library ieee;
use ieee.std_logic_1164.all;
library model_support;
use model_support.model_common.all;

entity block_ram is
    generic (
        LANES : positive;
        CLOCK_DOMAINS : string;
        SIM_COLLISION_CHECK : string;
        CASCADE_ORDER_A, CASCADE_ORDER_B : string;
        WRITE_MODE_A, WRITE_MODE_B : string;
        READ_WIDTH_A, READ_WIDTH_B, WRITE_WIDTH_A, WRITE_WIDTH_B : integer;
        DOA_REG, DOB_REG : integer
    );
    port (
        clock_a, clock_b, enable_a, enable_b, register_enable_a, register_enable_b : in std_ulogic;
        latch_reset_a, latch_reset_b, register_reset_a, register_reset_b, sleep : in std_ulogic;
        address_a, address_b, write_enables_a, write_enables_b : in std_ulogic_vector;
        data_in_a, data_in_b, parity_in_a, parity_in_b : in std_ulogic_vector;
        data_out_a, data_out_b, parity_out_a, parity_out_b : out std_ulogic_vector
    );
end entity;

architecture model of block_ram is
    constant PORT_WIDTH : positive := 9 * LANES;
    constant WIDE : positive := 2 * PORT_WIDTH;
    constant IS_SIMPLE_DUAL_PORT : boolean := READ_WIDTH_A = WIDE or WRITE_WIDTH_B = WIDE;

    -- As in the cells: each byte is followed by its parity bit.
    subtype word is std_ulogic_vector(WIDE - 1 downto 0);

    function interleave(data_pins, parity_pins : std_ulogic_vector) return word is
        alias data : std_ulogic_vector(data_pins'length - 1 downto 0) is data_pins;
        alias parity : std_ulogic_vector(parity_pins'length - 1 downto 0) is parity_pins;
        variable result : word := (others => 'X');
    begin
        for lane in parity'range loop
            result(9 * lane + 8 downto 9 * lane) := parity(lane) & data(8 * lane + 7 downto 8 * lane);
        end loop;
        return result;
    end function;

    -- The address pins count data bits, so a wider port ignores more of the low ones.
    function cell_of(address : std_ulogic_vector; width : positive) return integer is
        constant DATA_BITS : positive := width - width / 9;
        variable ignored : natural := 0;
        variable data_bit : integer;
    begin
        while 2 ** ignored < DATA_BITS loop
            ignored := ignored + 1;
        end loop;
        data_bit := offset_of(address(address'left downto ignored), DATA_BITS);
        if data_bit = UNKNOWN_OFFSET then
            return UNKNOWN_OFFSET;
        end if;
        return data_bit + data_bit / 8;
    end function;

    -- It is the mode of the port that writes which decides what either port reads.
    function rule_of(write_mode : string; same_port : boolean) return collision is
    begin
        if write_mode = "READ_FIRST" and (same_port or CLOCK_DOMAINS = "COMMON") then
            return OLD_DATA;
        elsif write_mode = "WRITE_FIRST" and same_port then
            return NEW_DATA;
        end if;
        return UNDEFINED;
    end function;
begin
    check_generics : process
        procedure check_width(name : string; width : integer; widest : positive) is
        begin
            require_one_of(name, to_string(width), "0|1|2|4|9|18|36|72");
            require(width <= widest, name & " exceeds " & to_string(widest));
        end procedure;

        procedure check_port(name, cascade_order, write_mode : string; output_registers : integer) is
        begin
            require_one_of("CASCADE_ORDER_" & name, cascade_order, "NONE|FIRST|MIDDLE|LAST");
            assert cascade_order = "NONE" report "cascading is not modelled" severity failure;
            require_one_of("WRITE_MODE_" & name, write_mode, "NO_CHANGE|READ_FIRST|WRITE_FIRST");
            require_one_of("DO" & name & "_REG", to_string(output_registers), "0|1");
        end procedure;
    begin
        require_one_of("CLOCK_DOMAINS", CLOCK_DOMAINS, "COMMON|INDEPENDENT");
        require_one_of("SIM_COLLISION_CHECK", SIM_COLLISION_CHECK, "ALL|GENERATE_X_ONLY|WARNING_ONLY|NONE");
        check_port("A", CASCADE_ORDER_A, WRITE_MODE_A, DOA_REG);
        check_port("B", CASCADE_ORDER_B, WRITE_MODE_B, DOB_REG);
        check_width("READ_WIDTH_A", READ_WIDTH_A, WIDE);
        check_width("READ_WIDTH_B", READ_WIDTH_B, PORT_WIDTH);
        check_width("WRITE_WIDTH_A", WRITE_WIDTH_A, PORT_WIDTH);
        check_width("WRITE_WIDTH_B", WRITE_WIDTH_B, WIDE);
        require(READ_WIDTH_A + READ_WIDTH_B > 0, "no port has a read width");
        require(not IS_SIMPLE_DUAL_PORT or WRITE_WIDTH_A + READ_WIDTH_B = 0,
                "in simple dual-port mode only A reads and only B writes");
        wait;
    end process;

    ram : process
        variable cells : cell_array;
        variable latch_a, latch_b, register_a, register_b : word := (others => 'X');
        variable edge_a, edge_b, writes_a, writes_b : std_ulogic;

        procedure write(writer : side; width : natural; enable : std_ulogic; address, lane_enables : std_ulogic_vector;
                        data : word; writes : out std_ulogic) is
            constant USED : std_ulogic_vector := lane_enables(maximum(width / 9, 1) - 1 downto 0) and enable;
        begin
            writes := or USED;
            if width = 0 then
                require((or USED) /= '1', "a port without a write width writes");
            elsif (or USED) /= '0' then
                cells.begin_write(writer, cell_of(address, width), data(width - 1 downto 0), spread(USED, width));
            end if;
        end procedure;

        procedure read(reader : side; width : natural; write_mode : string; enable, writes, reset : std_ulogic;
                       address : std_ulogic_vector; latch : inout word) is
            variable value : word := (others => 'X');
        begin
            if width > 0 and enable /= '0' then
                value(width - 1 downto 0) := cells.read(cell_of(address, width), width,
                    rule_of(WRITE_MODE_A, reader = SIDE_A), rule_of(WRITE_MODE_B, reader = SIDE_B));
                value := choose(writes and bit_of(write_mode = "NO_CHANGE"), latch, value);
                latch := choose(enable, value and not reset, latch);
            end if;
        end procedure;

        procedure drive(signal data, parity : out std_ulogic_vector; value : word; first_lane : natural) is
        begin
            for lane in 0 to LANES - 1 loop
                data(8 * lane + 7 downto 8 * lane) <= value(9 * (first_lane + lane) + 7 downto 9 * (first_lane + lane));
                parity(lane) <= value(9 * (first_lane + lane) + 8);
            end loop;
        end procedure;

        variable input_b, output_a, output_b : word;
    begin
        cells.allocate(1024 * PORT_WIDTH);
        loop
            edge_a := bit_of(rising_edge(clock_a));
            edge_b := bit_of(rising_edge(clock_b));
            require(CLOCK_DOMAINS /= "COMMON" or edge_a = edge_b or READ_WIDTH_A + WRITE_WIDTH_A = 0 or
                    READ_WIDTH_B + WRITE_WIDTH_B = 0, "CLOCK_DOMAINS is COMMON, but the clocks differ");
            require(sleep = '0' or ((edge_a and enable_a) or (edge_b and enable_b)) /= '1', "an access during SLEEP");

            register_a := choose(edge_a and register_enable_a, latch_a, register_a) and
                          not (edge_a and register_reset_a);
            register_b := choose(edge_b and register_enable_b, latch_b, register_b) and
                          not (edge_b and register_reset_b);

            input_b := interleave(data_in_b & data_in_a, parity_in_b & parity_in_a) when WRITE_WIDTH_B = WIDE else
                       interleave(data_in_b, parity_in_b);
            write(SIDE_A, WRITE_WIDTH_A, edge_a and enable_a and bit_of(not IS_SIMPLE_DUAL_PORT), address_a,
                  write_enables_a, interleave(data_in_a, parity_in_a), writes_a);
            write(SIDE_B, WRITE_WIDTH_B, edge_b and enable_b, address_b, write_enables_b, input_b, writes_b);
            read(SIDE_A, READ_WIDTH_A, WRITE_MODE_A, edge_a and enable_a, writes_a, latch_reset_a, address_a, latch_a);
            read(SIDE_B, READ_WIDTH_B, WRITE_MODE_B, edge_b and enable_b, writes_b, latch_reset_b, address_b, latch_b);
            cells.complete_writes;

            output_a := register_a when DOA_REG = 1 else latch_a;
            output_b := register_b when DOB_REG = 1 else latch_b;
            drive(data_out_a, parity_out_a, output_a, 0);
            if READ_WIDTH_A /= WIDE then
                drive(data_out_b, parity_out_b, output_b, 0);
            elsif DOA_REG = DOB_REG then
                drive(data_out_b, parity_out_b, output_a, LANES);
            else
                -- The upper half leaves through port B's output stage, which would have another latency.
                drive(data_out_b, parity_out_b, (others => 'X'), LANES);
            end if;
            wait until rising_edge(clock_a) or rising_edge(clock_b);
        end loop;
    end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity RAMB18E2 is
    generic (
        CLOCK_DOMAINS : string;
        SIM_COLLISION_CHECK : string;
        CASCADE_ORDER_A, CASCADE_ORDER_B : string;
        WRITE_MODE_A, WRITE_MODE_B : string;
        READ_WIDTH_A, READ_WIDTH_B, WRITE_WIDTH_A, WRITE_WIDTH_B : integer;
        DOA_REG, DOB_REG : integer
    );
    port (
        CLKARDCLK, CLKBWRCLK, ENARDEN, ENBWREN, ADDRENA, ADDRENB, REGCEAREGCE, REGCEB : in std_ulogic;
        RSTRAMARSTRAM, RSTRAMB, RSTREGARSTREG, RSTREGB, SLEEP : in std_ulogic;
        ADDRARDADDR, ADDRBWRADDR : in std_logic_vector(13 downto 0);
        WEA : in std_logic_vector(1 downto 0);
        WEBWE : in std_logic_vector(3 downto 0);
        DINADIN, DINBDIN, CASDINA, CASDINB : in std_logic_vector(15 downto 0);
        DINPADINP, DINPBDINP, CASDINPA, CASDINPB : in std_logic_vector(1 downto 0);
        CASDIMUXA, CASDIMUXB, CASDOMUXA, CASDOMUXB, CASDOMUXEN_A, CASDOMUXEN_B : in std_ulogic;
        CASOREGIMUXA, CASOREGIMUXB, CASOREGIMUXEN_A, CASOREGIMUXEN_B : in std_ulogic;
        DOUTADOUT, DOUTBDOUT, CASDOUTA, CASDOUTB : out std_logic_vector(15 downto 0);
        DOUTPADOUTP, DOUTPBDOUTP, CASDOUTPA, CASDOUTPB : out std_logic_vector(1 downto 0)
    );
end entity;

architecture model of RAMB18E2 is
begin
    ram : entity work.block_ram
        generic map (2, CLOCK_DOMAINS, SIM_COLLISION_CHECK, CASCADE_ORDER_A, CASCADE_ORDER_B, WRITE_MODE_A,
                     WRITE_MODE_B, READ_WIDTH_A, READ_WIDTH_B, WRITE_WIDTH_A, WRITE_WIDTH_B, DOA_REG, DOB_REG)
        port map (CLKARDCLK, CLKBWRCLK, ENARDEN, ENBWREN, REGCEAREGCE, REGCEB, RSTRAMARSTRAM, RSTRAMB, RSTREGARSTREG,
                  RSTREGB, SLEEP, ADDRARDADDR, ADDRBWRADDR, WEA, WEBWE, DINADIN, DINBDIN, DINPADINP, DINPBDINP,
                  DOUTADOUT, DOUTBDOUT, DOUTPADOUTP, DOUTPBDOUTP);
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity RAMB36E2 is
    generic (
        CLOCK_DOMAINS : string;
        SIM_COLLISION_CHECK : string;
        CASCADE_ORDER_A, CASCADE_ORDER_B : string;
        WRITE_MODE_A, WRITE_MODE_B : string;
        READ_WIDTH_A, READ_WIDTH_B, WRITE_WIDTH_A, WRITE_WIDTH_B : integer;
        DOA_REG, DOB_REG : integer
    );
    port (
        CLKARDCLK, CLKBWRCLK, ENARDEN, ENBWREN, ADDRENA, ADDRENB, REGCEAREGCE, REGCEB : in std_ulogic;
        RSTRAMARSTRAM, RSTRAMB, RSTREGARSTREG, RSTREGB, SLEEP : in std_ulogic;
        ADDRARDADDR, ADDRBWRADDR : in std_logic_vector(14 downto 0);
        WEA : in std_logic_vector(3 downto 0);
        WEBWE : in std_logic_vector(7 downto 0);
        DINADIN, DINBDIN, CASDINA, CASDINB : in std_logic_vector(31 downto 0);
        DINPADINP, DINPBDINP, CASDINPA, CASDINPB : in std_logic_vector(3 downto 0);
        CASDIMUXA, CASDIMUXB, CASDOMUXA, CASDOMUXB, CASDOMUXEN_A, CASDOMUXEN_B : in std_ulogic;
        CASOREGIMUXA, CASOREGIMUXB, CASOREGIMUXEN_A, CASOREGIMUXEN_B : in std_ulogic;
        DOUTADOUT, DOUTBDOUT, CASDOUTA, CASDOUTB : out std_logic_vector(31 downto 0);
        DOUTPADOUTP, DOUTPBDOUTP, CASDOUTPA, CASDOUTPB : out std_logic_vector(3 downto 0);
        CASINDBITERR, CASINSBITERR, ECCPIPECE, INJECTDBITERR, INJECTSBITERR : in std_ulogic;
        CASOUTDBITERR, CASOUTSBITERR, DBITERR, SBITERR : out std_ulogic;
        ECCPARITY : out std_logic_vector(7 downto 0);
        RDADDRECC : out std_logic_vector(8 downto 0)
    );
end entity;

architecture model of RAMB36E2 is
begin
    ram : entity work.block_ram
        generic map (4, CLOCK_DOMAINS, SIM_COLLISION_CHECK, CASCADE_ORDER_A, CASCADE_ORDER_B, WRITE_MODE_A,
                     WRITE_MODE_B, READ_WIDTH_A, READ_WIDTH_B, WRITE_WIDTH_A, WRITE_WIDTH_B, DOA_REG, DOB_REG)
        port map (CLKARDCLK, CLKBWRCLK, ENARDEN, ENBWREN, REGCEAREGCE, REGCEB, RSTRAMARSTRAM, RSTRAMB, RSTREGARSTREG,
                  RSTREGB, SLEEP, ADDRARDADDR, ADDRBWRADDR, WEA, WEBWE, DINADIN, DINBDIN, DINPADINP, DINPBDINP,
                  DOUTADOUT, DOUTBDOUT, DOUTPADOUTP, DOUTPBDOUTP);
end architecture;
