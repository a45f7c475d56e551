-- Intel's global clock buffer.
library ieee;
use ieee.std_logic_1164.all;

entity global is
    port (
        a_in : in std_logic;
        a_out : out std_logic
    );
end entity;

architecture model of global is
begin
    a_out <= to_x01(a_in);
end architecture;
