; What both font ROMs (load-once and resident) know of the PC and of their parameter bytes.

bios_data       equ 40h                 ; the BIOS data area's segment
base_memory_kb  equ 13h                 ; offsets in it: the base memory size in KB,
video_mode      equ 49h                 ; the video mode,
char_height     equ 85h                 ; the character height of the text mode
debug_port      equ 0E9h                ; QEMU's debug console; nothing listens on a PC
grid_row        equ 8                   ; where --show puts code 00h
grid_column     equ 8
screen_columns  equ 80

; Parameter bytes at fixed offsets, set by mkfontrom.
glyph_height_at equ 6                   ; H, 1..32; any other value loads nothing
show_flag_at    equ 7                   ; the bits below
show_grid       equ 1                   ; show every code and wait for a key
show_calls      equ 2                   ; first call what a program calls: mode 3 and the
                                        ; BIOS's own font of the height; report INT 12h and
                                        ; INT 10h AX=1130h on the debug port
