; What both font ROMs (load-once and resident) know of the PC and of their parameter bytes.

%include "pc_facts.asm"                 ; the BIOS data area and its fields
debug_port      equ 0E9h                ; QEMU's debug console; nothing listens on a PC
grid_row        equ 8                   ; where --show puts code 00h,
short_grid_row  equ 4                   ; in a mode of fewer than 16 rows
grid_column     equ 8
screen_columns  equ 80
; The memory a ROM may use. Nothing below 32 KB, where the interrupt vectors, the BIOS data
; area, the BIOS's stack during POST (0030:0100h on IBM's, below 7000h on SeaBIOS) and the
; boot sector at 7C00h..7DFFh lie. And a resident block only in the top 64 KB of conventional
; memory, from 9000h:0000h, where the extended BIOS data area and other ROMs' blocks lie: the
; memory below is the BIOS's scratch during POST, which it may clear before the boot (SeaBIOS
; clears 7000h..8FFFFh, whatever 40:13h says), and Linux ignores a 40:13h below 128 KB.
memory_floor_kb equ 32
resident_floor_kb equ 576

%include "font_rom_layout.asm"           ; the bytes mkfontrom sets

; The ROM header up to the parameter bytes: the signature, the block count (set by mkfontrom),
; the init entry at offset 3, then H and the show bits at their fixed offsets. A ROM's own
; parameters follow, and what fits of its code or text before the PCI pointer;
; font_rom_header_end closes the header.
%macro font_rom_header 0
        db      55h, 0AAh
        db      0                       ; block count
        jmp     near init               ; the init entry, offset 3
%if ($ - $$) != glyph_height_offset
%error "H must lie at glyph_height_offset"
%endif
glyph_height:   db 0                    ; H, 1..32 (a resident ROM's code has its H built in)
%if ($ - $$) != show_flag_offset
%error "the show flag must lie at show_flag_offset"
%endif
show_flag:      db 0                    ; show_grid, show_calls
%endmacro

%macro font_rom_header_end 0
%if ($ - $$) > 18h
%error "the header's free bytes end at 18h"
%endif
        ; The words at 18h and 1Ah point to PCI and PnP headers: 0, there are none.
        times 1Ch - ($ - $$) db 0
%endmacro

; Every general, index and segment register but SP and CS, in the order they are pushed:
; push_registers and pop_registers save and restore them, all from this one list.
%define saved_register_list ax, bx, cx, dx, si, di, bp, ds, es

%macro push_each 1-*
%rep %0
        push    %1
%rotate 1
%endrep
%endmacro

%macro pop_each 1-*                     ; the reverse order
%rep %0
%rotate -1
        pop     %1
%endrep
%endmacro

%macro push_registers 0
        push_each saved_register_list
%endmacro

%macro pop_registers 0
        pop_each saved_register_list
%endmacro

; The init entry's start in a ROM whose code reads its own bytes: the flags and registers saved,
; DS = CS, direction up.
%macro init_entry 0
        pushf
        push_registers
        cld
        push    cs
        pop     ds
%endmacro

; The init entry's end, at %1 (the label that every path of the init code ends at): with the
; --show code, the grid when the show bit asks for it; then the registers and the flags as the
; BIOS passed them, and back to POST. A ROM built without the --show code carries none of it.
%macro init_return 1
%1:
%ifdef with_show
        push    cs
        pop     ds
        test    byte [show_flag], show_grid
        jz      %%done
        call    show_codes
%%done:
%endif
        pop_registers
        popf
        retf
%endmacro

; Loads the 256 glyphs at ES:BP as the text-mode font of the height in BH, into block BL.
%macro load_glyphs 0
        mov     ax, 1110h
        mov     cx, 256
        cwd                             ; DX = 0: AX is positive
        int     10h
%endmacro
