; The bytes of a font ROM that mkfontrom sets, at fixed offsets of the image, and the show
; flag's bits. Both ROMs' sources include this file, and the build turns each definition
; into a constant of font_rom_layout.h for mkfontrom, so the two sides cannot drift: only
; full-line comments, blank lines and "name equ decimal" lines go here.

; H, 1..32; at any other value the load-once ROM loads nothing. A resident ROM is assembled
; for its height, which only its --show code reads from here.
glyph_height_offset equ 6
; The show flag: the bits below.
show_flag_offset equ 7
; Show every code and wait for a key.
show_grid equ 1
; Before that, call what a program calls: mode 3 and the BIOS's own font of the height;
; report INT 12h and INT 10h AX=1130h on the debug port.
show_calls equ 2
; In the ROM of all three heights: show the grid in each, 8, 14 and 16 lines, in turn.
show_heights equ 4
; In the resident ROM: a 16-bit word, the bytes that its resident block holds before the
; glyphs (the previous INT 10h vector and the handler).
resident_code_bytes_offset equ 8
