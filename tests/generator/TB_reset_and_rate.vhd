-- Written by hand against the documented ports and the interface package, so it shares no belief with the generator's
-- own simulator. It sends a command in every cycle, resets the core a second time, and checks every connection again.

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.interface_package.all;

entity TB_reset_and_rate is
    generic (SECOND_RESET_CYCLES : natural := MINIMUM_RESET_CYCLES);
end;

architecture bench of TB_reset_and_rate is
    constant CONNECTIONS : natural := 2 ** CONNECTION_ADDR_WIDTH;
    -- Enough checks to fill both FIFOs several times over, were the core to fall behind.
    constant ROUNDS : natural := 8;

    subtype opcode_type is std_logic_vector(OPCODE_WIDTH - 1 downto 0);
    subtype result_type is std_logic_vector(RESULT_WIDTH - 1 downto 0);

    signal clock, reset, cmd_valid, in_ready, result_valid : std_logic := '0';
    signal opcode : opcode_type;
    signal connection : std_logic_vector(CONNECTION_ADDR_WIDTH - 1 downto 0);
    signal number : std_logic_vector(SEQUENCE_NUMBER_WIDTH - 1 downto 0);
    signal result : result_type;
begin
    clock <= not clock after 5 ns;

    core : entity work.DavuRaviraVevo
        port map (
            clock => clock, reset => reset, in_ready => in_ready, out_ready => '1',
            in_cmd_valid => cmd_valid, in_cmd_opcode => opcode, in_cmd_connectionIndex => connection,
            in_cmd_sequenceNumber => number, in_cmd_windowSize => (others => '0'),
            in_frame_valid => '0', in_frame_data => (others => '0'), in_frame_empty => (others => '0'),
            in_frame_startofpacket => '0', in_frame_endofpacket => '0',
            out_result_valid => result_valid, out_result_data => result);

    process
        variable expected : result_type;
        variable pending : natural := 0;
        variable flowing : boolean := false;

        procedure tick is
        begin
            wait until rising_edge(clock);
            if result_valid = '1' then
                assert result = expected report "wrong result " & to_string(result) severity failure;
                pending := pending - 1;
                flowing := pending > 0;
            else
                assert not flowing report "a gap between results" severity failure;
            end if;
        end;

        procedure hold_reset(cycles : natural) is
        begin
            reset <= '1';
            for i in 1 to cycles loop
                wait until rising_edge(clock);
            end loop;
            reset <= '0';
        end;

        procedure send(operation : opcode_type; index, value : natural) is
        begin
            cmd_valid <= '1';
            opcode <= operation;
            connection <= std_logic_vector(to_unsigned(index, connection'length));
            number <= std_logic_vector(to_unsigned(value, number'length));
            tick;
            assert in_ready = '1' report "a command was held up" severity failure;
            cmd_valid <= '0';
        end;

        procedure check_all_connections(code : result_type) is
        begin
            expected := code;
            pending := CONNECTIONS * ROUNDS;
            for index in 0 to CONNECTIONS - 1 loop
                for value in 1 to ROUNDS loop
                    send(OpUpdate, index, value);
                end loop;
            end loop;
            for i in 1 to MINIMUM_LATENCY + 8 loop
                tick;
            end loop;
            assert pending = 0 report "results are missing" severity failure;
        end;
    begin
        hold_reset(MINIMUM_RESET_CYCLES);
        for index in 0 to CONNECTIONS - 1 loop
            send(OpSetSeqNr, index, 0);
            send(OpActivate, index, 0);
        end loop;
        check_all_connections(PassAboveWindow);
        check_all_connections(FailReplay);

        hold_reset(SECOND_RESET_CYCLES);
        check_all_connections(PassCheckDisabled);
        report "all checks passed";
        std.env.finish;
    end process;
end;
