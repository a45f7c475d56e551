-- Xilinx's LUT RAMs: columns of one bit that are written at the clock's edge and read without a clock.
library ieee;
use ieee.std_logic_1164.all;
library model_support;
use model_support.model_common.all;

entity lut_column is
    port (
        clock, write_enable, data_in : in std_ulogic;
        write_address, read_address : in std_ulogic_vector;
        data_out : out std_ulogic
    );
end entity;

architecture model of lut_column is
begin
    process
        variable cells : cell_array;
    begin
        cells.allocate(2 ** write_address'length);
        loop
            if rising_edge(clock) then
                cells.begin_write(SIDE_A, offset_of(write_address, 1), (0 => data_in), (0 => write_enable));
                cells.complete_writes;
            end if;
            data_out <= cells.read(offset_of(read_address, 1), 1)(0);
            wait until rising_edge(clock) or read_address'event;
        end loop;
    end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity RAM64M8 is
    port (
        WCLK, WE, DIA, DIB, DIC, DID, DIE, DIF, DIG, DIH : in std_ulogic;
        ADDRA, ADDRB, ADDRC, ADDRD, ADDRE, ADDRF, ADDRG, ADDRH : in std_logic_vector(5 downto 0);
        DOA, DOB, DOC, DOD, DOE, DOF, DOG, DOH : out std_ulogic
    );
end entity;

architecture model of RAM64M8 is
begin
    column_a : entity work.lut_column port map (WCLK, WE, DIA, ADDRH, ADDRA, DOA);
    column_b : entity work.lut_column port map (WCLK, WE, DIB, ADDRH, ADDRB, DOB);
    column_c : entity work.lut_column port map (WCLK, WE, DIC, ADDRH, ADDRC, DOC);
    column_d : entity work.lut_column port map (WCLK, WE, DID, ADDRH, ADDRD, DOD);
    column_e : entity work.lut_column port map (WCLK, WE, DIE, ADDRH, ADDRE, DOE);
    column_f : entity work.lut_column port map (WCLK, WE, DIF, ADDRH, ADDRF, DOF);
    column_g : entity work.lut_column port map (WCLK, WE, DIG, ADDRH, ADDRG, DOG);
    column_h : entity work.lut_column port map (WCLK, WE, DIH, ADDRH, ADDRH, DOH);
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity RAM256X1D is
    port (
        WCLK, WE, D : in std_ulogic;
        A, DPRA : in std_logic_vector(7 downto 0);
        SPO, DPO : out std_ulogic
    );
end entity;

architecture model of RAM256X1D is
begin
    single_port : entity work.lut_column port map (WCLK, WE, D, A, A, SPO);
    dual_port : entity work.lut_column port map (WCLK, WE, D, A, DPRA, DPO);
end architecture;
