; An option ROM for the boot tests, run after a font ROM: it calls what a program that leaves
; VBE graphics calls, INT 10h AX=4F02h with BX=0101h (640x480 in 256 colours), then with
; BX=0003h (text mode 3), and then shows the code grid as a --show ROM does, with the
; routines that the font ROMs share. The test sets H and the show flag (show_grid), pads the
; image to a block and fixes its sum.
cpu 8086
bits 16
org 0

%define with_show                       ; it always shows the grid
%include "font_rom_defs.asm"

        font_rom_header
        font_rom_header_end

init:
        init_entry
        mov     ax, 4F02h
        mov     bx, 0101h
        int     10h
        mov     ax, 4F02h
        mov     bx, 0003h
        int     10h
        init_return .done

%include "font_rom_show.asm"
