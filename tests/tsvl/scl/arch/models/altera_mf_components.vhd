library ieee;
use ieee.std_logic_1164.all;

package altera_mf_components is
    component altsyncram is
        generic (
            operation_mode : string := "BIDIR_DUAL_PORT";
            ram_block_type : string := "AUTO";
            intended_device_family, init_file : string := "UNUSED";
            width_a, widthad_a : positive;
            width_b, widthad_b, width_byteena_a, width_byteena_b : positive := 1;
            numwords_a, numwords_b : natural := 0;
            byte_size : positive := 8;
            address_reg_b, rdcontrol_reg_b, indata_reg_b, wrcontrol_wraddress_reg_b, byteena_reg_b : string := "CLOCK1";
            outdata_reg_a, outdata_reg_b : string := "UNREGISTERED";
            clock_enable_input_a, clock_enable_input_b : string := "NORMAL";
            clock_enable_output_a, clock_enable_output_b : string := "NORMAL";
            address_aclr_a, wrcontrol_aclr_a : string := "UNUSED";
            address_aclr_b, wrcontrol_aclr_b, outdata_aclr_a, outdata_aclr_b : string := "NONE";
            read_during_write_mode_port_a, read_during_write_mode_port_b : string := "NEW_DATA_NO_NBE_READ";
            read_during_write_mode_mixed_ports : string := "DONT_CARE"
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
    end component;

    component altdpram is
        generic (
            ram_block_type : string := "AUTO";
            intended_device_family : string := "UNUSED";
            width, widthad : positive;
            width_byteena : positive := 1;
            numwords : natural := 0;
            indata_reg, wraddress_reg, wrcontrol_reg : string := "INCLOCK";
            rdaddress_reg, rdcontrol_reg : string := "OUTCLOCK";
            outdata_reg : string := "UNREGISTERED";
            indata_aclr, wraddress_aclr, wrcontrol_aclr, rdaddress_aclr, rdcontrol_aclr, outdata_aclr : string := "ON";
            read_during_write_mode_mixed_ports : string := "DONT_CARE"
        );
        port (
            inclock, inclocken, outclock, outclocken, rden : in std_logic := '1';
            aclr, wren : in std_logic := '0';
            wraddress, rdaddress : in std_logic_vector(widthad - 1 downto 0);
            data : in std_logic_vector(width - 1 downto 0);
            byteena : in std_logic_vector(width_byteena - 1 downto 0) := (others => '1');
            q : out std_logic_vector(width - 1 downto 0)
        );
    end component;
end package;
