library ieee;
use ieee.std_logic_1164.all;

package vcomponents is
    component RAMB18E2 is
        generic (
            CLOCK_DOMAINS : string := "INDEPENDENT";
            SIM_COLLISION_CHECK : string := "ALL";
            CASCADE_ORDER_A, CASCADE_ORDER_B : string := "NONE";
            WRITE_MODE_A, WRITE_MODE_B : string := "NO_CHANGE";
            READ_WIDTH_A, READ_WIDTH_B, WRITE_WIDTH_A, WRITE_WIDTH_B : integer := 0;
            DOA_REG, DOB_REG : integer := 1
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
    end component;

    component RAMB36E2 is
        generic (
            CLOCK_DOMAINS : string := "INDEPENDENT";
            SIM_COLLISION_CHECK : string := "ALL";
            CASCADE_ORDER_A, CASCADE_ORDER_B : string := "NONE";
            WRITE_MODE_A, WRITE_MODE_B : string := "NO_CHANGE";
            READ_WIDTH_A, READ_WIDTH_B, WRITE_WIDTH_A, WRITE_WIDTH_B : integer := 0;
            DOA_REG, DOB_REG : integer := 1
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
    end component;

    component RAM64M8 is
        port (
            WCLK, WE, DIA, DIB, DIC, DID, DIE, DIF, DIG, DIH : in std_ulogic;
            ADDRA, ADDRB, ADDRC, ADDRD, ADDRE, ADDRF, ADDRG, ADDRH : in std_logic_vector(5 downto 0);
            DOA, DOB, DOC, DOD, DOE, DOF, DOG, DOH : out std_ulogic
        );
    end component;

    component RAM256X1D is
        port (
            WCLK, WE, D : in std_ulogic;
            A, DPRA : in std_logic_vector(7 downto 0);
            SPO, DPO : out std_ulogic
        );
    end component;

    component BUFG is
        port (
            I : in std_ulogic;
            O : out std_ulogic
        );
    end component;
end package;
