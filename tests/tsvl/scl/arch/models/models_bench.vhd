-- Holds the models to values worked out by hand. All memories see the same traffic, on four words of a byte.
library ieee, altera_mf, altera, unisim;
use ieee.std_logic_1164.all;
use altera_mf.altera_mf_components.all;
use altera.altera_primitives_components.all;
use unisim.vcomponents.all;

entity models_bench is
    -- What a test may set: the legal choices for a collision, and values that the models must refuse.
    generic (
        block_type : string := "M20K";
        block_collision : string := "OLD_DATA";
        address_clock : string := "CLOCK0";
        mlab_collision : string := "NEW_DATA";
        mlab_output : string := "OUTCLOCK";
        write_mode : string := "READ_FIRST";
        clock_domains : string := "COMMON";
        read_width : integer := 9
    );
end entity;

architecture test of models_bench is
    subtype byte is std_logic_vector(7 downto 0);
    subtype address is std_logic_vector(1 downto 0);
    constant XX : byte := (others => 'X');

    signal clock, write, read : std_logic := '0';
    signal write_address, read_address : address := "00";
    signal data, intel_block, intel_registered, intel_masked, mlab : byte;
    signal narrow : std_logic_vector(15 downto 0);
    signal wide_low, wide_high : std_logic_vector(31 downto 0);
    signal narrow_parity : std_logic_vector(1 downto 0);
    signal wide_parity : std_logic_vector(3 downto 0);
    signal ram64, ram256, intel_buffered, xilinx_buffered : std_logic;
begin
    m20k : altsyncram
        generic map (operation_mode => "DUAL_PORT", ram_block_type => block_type, width_a => 8, widthad_a => 2,
                     width_b => 8, widthad_b => 2, address_reg_b => address_clock, rdcontrol_reg_b => address_clock,
                     read_during_write_mode_mixed_ports => block_collision)
        port map (clock0 => clock, wren_a => write, address_a => write_address, data_a => data, rden_b => read,
                  address_b => read_address, q_b => intel_block);

    -- Only the low lane is ever written.
    m9k : altsyncram
        generic map (operation_mode => "SINGLE_PORT", ram_block_type => "M9K", width_a => 16, widthad_a => 2,
                     width_byteena_a => 2, outdata_reg_a => "CLOCK0")
        port map (clock0 => clock, wren_a => write, address_a => write_address, data_a => data & data,
                  byteena_a => "01", q_a(7 downto 0) => intel_registered, q_a(15 downto 8) => intel_masked);

    lab : altdpram
        generic map (ram_block_type => "MLAB", width => 8, widthad => 2, rdaddress_reg => "UNREGISTERED",
                     rdcontrol_reg => "UNREGISTERED", outdata_reg => mlab_output,
                     read_during_write_mode_mixed_ports => mlab_collision)
        port map (inclock => clock, outclock => clock, outclocken => read, wren => write, wraddress => write_address,
                  data => data, rdaddress => read_address, q => mlab);

    -- Written 36 bits wide and read 9 bits wide: the byte and its parity bit are the third of the word.
    ramb18 : RAMB18E2
        generic map (CLOCK_DOMAINS => clock_domains, READ_WIDTH_A => read_width, WRITE_WIDTH_B => 36,
                     WRITE_MODE_B => write_mode, DOA_REG => 0, DOB_REG => 0)
        port map (CLKARDCLK => clock, CLKBWRCLK => clock, ENARDEN => read, ENBWREN => write, WEA => "00",
                  WEBWE => "1111", ADDRARDADDR => 7x"0" & read_address & "10XXX",
                  ADDRBWRADDR => 7x"0" & write_address & "XXXXX", DINADIN => x"0000", DINBDIN => x"00" & data,
                  DINPADINP => "00", DINPBDINP => '0' & data(0), DOUTADOUT => narrow, DOUTPADOUTP => narrow_parity,
                  ADDRENA => '1', ADDRENB => '1', REGCEAREGCE => '1', REGCEB => '1', RSTRAMARSTRAM => '0',
                  RSTRAMB => '0', RSTREGARSTREG => '0', RSTREGB => '0', SLEEP => '0', CASDINA => x"0000",
                  CASDINB => x"0000", CASDINPA => "00", CASDINPB => "00", CASDIMUXA => '0', CASDIMUXB => '0',
                  CASDOMUXA => '0', CASDOMUXB => '0', CASDOMUXEN_A => '1', CASDOMUXEN_B => '1', CASOREGIMUXA => '0',
                  CASOREGIMUXB => '0', CASOREGIMUXEN_A => '1', CASOREGIMUXEN_B => '1');

    -- 72 bits wide, of which only the top lane is written, and with the output registers that are the default.
    ramb36 : RAMB36E2
        generic map (CLOCK_DOMAINS => "COMMON", READ_WIDTH_A => 72, WRITE_WIDTH_B => 72, WRITE_MODE_B => "READ_FIRST")
        port map (CLKARDCLK => clock, CLKBWRCLK => clock, ENARDEN => read, ENBWREN => write, WEA => "0000",
                  WEBWE => x"80", ADDRARDADDR => 7x"0" & read_address & "XXXXXX",
                  ADDRBWRADDR => 7x"0" & write_address & "XXXXXX", DINADIN => 32x"0", DINBDIN => data & 24x"0",
                  DINPADINP => "0000", DINPBDINP => data(0) & "000", DOUTADOUT => wide_low, DOUTBDOUT => wide_high,
                  DOUTPBDOUTP => wide_parity, ADDRENA => '1', ADDRENB => '1', REGCEAREGCE => '1', REGCEB => '1',
                  RSTRAMARSTRAM => '0', RSTRAMB => '0', RSTREGARSTREG => '0', RSTREGB => '0', SLEEP => '0',
                  CASDINA => 32x"0", CASDINB => 32x"0", CASDINPA => "0000", CASDINPB => "0000", CASDIMUXA => '0',
                  CASDIMUXB => '0', CASDOMUXA => '0', CASDOMUXB => '0', CASDOMUXEN_A => '1', CASDOMUXEN_B => '1',
                  CASOREGIMUXA => '0', CASOREGIMUXB => '0', CASOREGIMUXEN_A => '1', CASOREGIMUXEN_B => '1',
                  CASINDBITERR => 'X', CASINSBITERR => 'X', ECCPIPECE => '0', INJECTDBITERR => '0',
                  INJECTSBITERR => '0');

    lut64 : RAM64M8
        port map (WCLK => clock, WE => write, ADDRH => "0000" & write_address, ADDRC => "0000" & read_address,
                  DIC => data(0), DOC => ram64, DIA => '0', DIB => '0', DID => '0', DIE => '0', DIF => '0', DIG => '0',
                  DIH => '0', ADDRA => 6x"0", ADDRB => 6x"0", ADDRD => 6x"0", ADDRE => 6x"0", ADDRF => 6x"0",
                  ADDRG => 6x"0");
    lut256 : RAM256X1D
        port map (WCLK => clock, WE => write, A => write_address & 6x"0", D => data(0), DPRA => read_address & 6x"0",
                  DPO => ram256);

    intel_buffer : global port map (a_in => write, a_out => intel_buffered);
    xilinx_buffer : BUFG port map (I => write, O => xilinx_buffered);

    process
        variable previous_block, previous_single : byte := XX;

        procedure expect(name : string; actual, expected : std_logic_vector) is
        begin
            assert actual = expected
                report name & " is " & to_string(actual) & ", not " & to_string(expected) severity failure;
        end procedure;

        -- The last three are what is there after the edge: the word that was read, the word at the read address, and
        -- the word at the write address.
        procedure cycle(writes : std_logic; write_to : address; value : byte; reads : std_logic; read_from : address;
                        was_read, at_read_address, at_write_address : byte) is
        begin
            (write, read) <= std_logic_vector'(writes & reads);
            write_address <= write_to;
            read_address <= read_from;
            data <= value;
            clock <= '0', '1' after 5 ns;
            wait for 10 ns;
            expect("altsyncram", intel_block, was_read);
            expect("altsyncram's register", intel_masked & intel_registered, XX & previous_single);
            expect("altdpram", mlab, was_read);
            expect("RAMB18E2", narrow_parity & narrow, 'X' & was_read(0) & XX & was_read);
            expect("RAMB36E2", wide_parity & wide_high & wide_low,
                   previous_block(0) & "XXX" & previous_block & (1 to 56 => 'X'));
            expect("the LUT RAMs", ram64 & ram256, at_read_address(0) & at_read_address(0));
            expect("the buffers", intel_buffered & xilinx_buffered, writes & writes);
            previous_block := was_read;
            previous_single := at_write_address;
        end procedure;
    begin
        cycle('1', "01", x"11", '1', "10", XX, XX, x"11");       -- Nothing is defined before it is written.
        cycle('1', "10", x"22", '1', "01", x"11", x"11", x"22"); -- A read in the cycle after the write.
        cycle('0', "01", x"33", '0', "10", x"11", x"22", x"11"); -- Without the enables, nothing changes.
        cycle('1', "01", x"44", '1', "01", x"11", x"44", x"44"); -- A read together with the write.
        cycle('X', "10", x"55", '1', "01", x"44", x"44", XX);    -- An undefined enable spoils its word,
        cycle('0', "01", x"66", '1', "10", XX, XX, x"44");
        cycle('1', "1X", x"77", '0', "01", XX, XX, XX);          -- and an undefined address all of them.
        cycle('0', "01", x"88", '1', "01", XX, XX, XX);
        wait;
    end process;
end architecture;
