-- Xilinx's global clock buffer.
library ieee;
use ieee.std_logic_1164.all;

entity BUFG is
    port (
        I : in std_ulogic;
        O : out std_ulogic
    );
end entity;

architecture model of BUFG is
begin
    O <= to_x01(I);
end architecture;
