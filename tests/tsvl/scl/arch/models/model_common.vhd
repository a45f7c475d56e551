-- What the models of the vendors' primitives share. They follow the primitives' documented behaviour, and answer X
-- wherever that leaves room: before the first write, in a collision, after an undefined address or enable.
-- A generic that a model does not know is left out of its component, so a design that sets it does not analyse.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package model_common is
    procedure require(condition : boolean; rule : string);
    -- `choices` are separated by "|".
    procedure require_one_of(name, value, choices : string);

    function bit_of(condition : boolean) return std_ulogic;
    function filled(value : std_ulogic; width : natural) return std_ulogic_vector;
    function choose(selector : std_ulogic; when_high, when_low : std_ulogic_vector) return std_ulogic_vector;
    -- One enable for each bit of a word, from one for each of its equally wide lanes.
    function spread(lanes : std_ulogic_vector; width : positive) return std_ulogic_vector;

    constant UNKNOWN_OFFSET : integer := -1;
    function offset_of(address : std_ulogic_vector; width : natural) return integer;

    type side is (SIDE_A, SIDE_B);
    -- What a read returns of a word that is being written. WRITTEN_BITS is NEW_DATA with X in the masked lanes.
    type collision is (OLD_DATA, NEW_DATA, WRITTEN_BITS, UNDEFINED);

    -- A row of bits with a write in progress on each of two sides. Accesses beyond its end reach nothing.
    type cell_array is protected
        procedure allocate(size : positive);
        procedure begin_write(writer : side; offset : integer; data, enables : std_ulogic_vector);
        procedure complete_writes;
        impure function read(offset : integer; width : natural; against_a, against_b : collision := UNDEFINED)
            return std_ulogic_vector;
    end protected;
end package;

package body model_common is
    procedure require(condition : boolean; rule : string) is
    begin
        assert condition report "illegal use of a primitive: " & rule severity failure;
    end procedure;

    procedure require_one_of(name, value, choices : string) is
        constant list : string := '|' & choices & '|';
        constant entry : string := '|' & value & '|';
    begin
        for first in list'left to list'right - entry'length + 1 loop
            if list(first to first + entry'length - 1) = entry then
                return;
            end if;
        end loop;
        require(false, name & " is " & value & ", not one of " & choices);
    end procedure;

    function bit_of(condition : boolean) return std_ulogic is
    begin
        if condition then
            return '1';
        end if;
        return '0';
    end function;

    function filled(value : std_ulogic; width : natural) return std_ulogic_vector is
        constant result : std_ulogic_vector(width - 1 downto 0) := (others => value);
    begin
        return result;
    end function;

    function choose(selector : std_ulogic; when_high, when_low : std_ulogic_vector) return std_ulogic_vector is
    begin
        case selector is
            when '1' => return when_high;
            when '0' => return when_low;
            when others => return filled('X', when_high'length);
        end case;
    end function;

    function spread(lanes : std_ulogic_vector; width : positive) return std_ulogic_vector is
        alias lane : std_ulogic_vector(lanes'length - 1 downto 0) is lanes;
        variable result : std_ulogic_vector(width - 1 downto 0);
    begin
        for i in result'range loop
            result(i) := lane(i * lanes'length / width);
        end loop;
        return result;
    end function;

    function offset_of(address : std_ulogic_vector; width : natural) return integer is
    begin
        if is_x(address) then
            return UNKNOWN_OFFSET;
        end if;
        return to_integer(unsigned(address)) * width;
    end function;

    type cell_array is protected body
        type bits is access std_ulogic_vector;
        type pending_write is record
            offset : integer;
            data, enables : bits; -- Null while the side does not write.
        end record;
        type pending_writes is array (side) of pending_write;

        variable cells : bits;
        variable pending : pending_writes;
        variable is_blank : boolean := true;

        -- Cell by cell: a value of the whole row would not fit on GHDL's stack.
        procedure blank is
        begin
            for cell in cells'range loop
                cells(cell) := 'X';
            end loop;
            is_blank := true;
        end procedure;

        procedure allocate(size : positive) is
        begin
            cells := new std_ulogic_vector(size - 1 downto 0);
            blank;
        end procedure;

        procedure begin_write(writer : side; offset : integer; data, enables : std_ulogic_vector) is
            subtype word is std_ulogic_vector(data'length - 1 downto 0);
        begin
            if (or enables) /= '0' and offset < cells'length then
                pending(writer) := (offset, new word'(to_x01(data)), new word'(enables));
            end if;
        end procedure;

        impure function may_touch(writer : side; cell : natural) return boolean is
        begin
            return pending(writer).data /= null and
                   (pending(writer).offset = UNKNOWN_OFFSET or
                    (cell >= pending(writer).offset and cell < pending(writer).offset + pending(writer).data'length));
        end function;

        impure function enable_of(writer : side; cell : natural) return std_ulogic is
        begin
            if not may_touch(writer, cell) then
                return '0';
            elsif pending(writer).offset = UNKNOWN_OFFSET then
                return 'X';
            end if;
            return pending(writer).enables(cell - pending(writer).offset);
        end function;

        impure function value_after_writes(cell : natural) return std_ulogic is
            constant enables : std_ulogic_vector(1 to 2) := (enable_of(SIDE_A, cell), enable_of(SIDE_B, cell));
        begin
            case enables is
                when "00" => return cells(cell);
                when "10" => return pending(SIDE_A).data(cell - pending(SIDE_A).offset);
                when "01" => return pending(SIDE_B).data(cell - pending(SIDE_B).offset);
                when others => return 'X';
            end case;
        end function;

        procedure complete_write(writer : side) is
            constant offset : integer := pending(writer).offset;
        begin
            if offset /= UNKNOWN_OFFSET then
                for cell in offset to offset + pending(writer).data'length - 1 loop
                    cells(cell) := value_after_writes(cell);
                end loop;
                is_blank := false;
            elsif not is_blank then
                blank;
            end if;
        end procedure;

        procedure complete_writes is
        begin
            for writer in side loop
                if pending(writer).data /= null then
                    complete_write(writer);
                end if;
            end loop;
            for writer in side loop
                deallocate(pending(writer).data);
                deallocate(pending(writer).enables);
            end loop;
        end procedure;

        impure function seen_through(writer : side; rule : collision; cell : natural; value : std_ulogic)
            return std_ulogic is
        begin
            if rule = OLD_DATA or not may_touch(writer, cell) then
                return value;
            elsif rule = NEW_DATA or (rule = WRITTEN_BITS and enable_of(writer, cell) = '1') then
                return value_after_writes(cell);
            end if;
            return 'X';
        end function;

        impure function read(offset : integer; width : natural; against_a, against_b : collision := UNDEFINED)
            return std_ulogic_vector is
            variable word : std_ulogic_vector(width - 1 downto 0) := (others => 'X');
        begin
            if offset /= UNKNOWN_OFFSET and offset < cells'length then
                for i in word'range loop
                    word(i) := seen_through(SIDE_A, against_a, offset + i, cells(offset + i));
                    word(i) := seen_through(SIDE_B, against_b, offset + i, word(i));
                end loop;
            end if;
            return word;
        end function;
    end protected body;
end package body;
