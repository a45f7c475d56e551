library ieee;
use ieee.std_logic_1164.all;

package altera_primitives_components is
    component global is
        port (
            a_in : in std_logic;
            a_out : out std_logic
        );
    end component;
end package;
