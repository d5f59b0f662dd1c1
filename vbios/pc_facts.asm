; What every ROM of the BIOS side knows of the PC: the BIOS data area and the fields in it that
; the ROMs read or change. Every ROM source includes this file, and the build turns each
; definition into a constant of pc_facts.h for the tests, so the two sides cannot drift: only
; full-line comments, blank lines and "name equ number" lines go here.

; The BIOS data area's segment; the fields below are offsets in it.
bios_data equ 0x40
; The base memory size in KB (40:13h), a word: a ROM takes memory by lowering it.
base_memory_kb equ 0x13
; The video mode.
video_mode equ 0x49
; The text rows less 1 (EGA and later).
last_row equ 0x84
; The character height of the text mode.
char_height equ 0x85
