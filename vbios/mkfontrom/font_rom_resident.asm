; The resident font ROM: an option ROM whose init entry keeps the font in memory for good and
; hooks INT 10h, so the font stays on the screen through every later mode set and every load
; of the BIOS's own text fonts. Assembled for the font's height (font_height: 8, 14 or 16), or
; for a font of each of the three heights (three_heights), with the --show code or without it
; (with_show). mkfontrom sets the block count and the parameter bytes, appends the packed font
; (the three fonts as one stream, 8x16, 8x14, 8x8) right after the handler at its end, pads to
; whole blocks and puts the correction byte last.
;
; Memory: the resident block (the previous INT 10h vector, the handler of
; font_rom_handler.asm or font_rom_heights_handler.asm, then the glyphs) is taken for good
; from the top of base memory, in whole KB, by lowering the base memory size in the BIOS data
; area (40:13h), as option ROMs reserve memory during POST: INT 12h reports the lowered size
; and an operating system leaves the block alone. The handler runs from that RAM copy, not
; from the ROM, so it needs nothing of the ROM once POST is over; it is assembled for the
; block's offsets, from 0. The block stays only when it lies in the top 64 KB of conventional
; memory (from 576 KB, resident_floor_kb, as font_rom_defs.asm says why); with the mark
; lowered by others below that, the ROM unpacks and loads the font from the same place
; without taking it or hooking INT 10h, and its line says "loaded once" and the base memory
; it found; with the place below 32 KB (memory_floor_kb) it loads nothing and writes no line.
; The ROM of three heights loads the table of the mode's character height (40:85h) through
; its handler's own code, as after a mode set, and, resident, points INT 43h and INT 1Fh to
; its tables.
;
; The init entry saves every register it changes and the flags, and returns with RETF.
; Size: 484 bytes for an 8x16 font without the --show code, 917 with it, unpack_small and the
; handler included, before the packed font; 630 and 1063 for the three heights. The block
; holds the 152 bytes of the previous vector and the handler (from old_int10 up to glyphs),
; then the glyphs; with the three heights 279 bytes (with the empty 9-dot list), then the
; 9728 bytes of the three tables: 10 KB.
cpu 8086
bits 16
org 0

%include "font_rom_defs.asm"

        font_rom_header                 ; signature to parameters (font_rom_defs.asm)
%if ($ - $$) != resident_code_bytes_offset
%error "the handler's length must lie at resident_code_bytes_offset"
%endif
resident_code_bytes:
        dw      block_code_bytes        ; the block: these, then 256 x H
once_text:      db " once, only ", 0     ; the header's free bytes
        font_rom_header_end

%ifdef three_heights
font_bytes      equ 256 * (16 + 14 + 8)
%else
font_bytes      equ 256 * font_height
%endif
handler_bytes   equ glyphs - int10_handler
block_code_bytes equ old_int10_bytes + handler_bytes
block_kb        equ (block_code_bytes + font_bytes + 1023) / 1024

init:
        pushf
        push_registers
        xor     ax, ax
        mov     ds, ax
        mov     ax, [bios_data * 16 + base_memory_kb]
        sub     ax, block_kb            ; where the block would begin, KB
        cmp     ax, memory_floor_kb
        jl      .done                   ; no room above the BIOS's own memory (or none): no font
        mov     bx, .once
        cmp     ax, resident_floor_kb
        jb      .place
        mov     [bios_data * 16 + base_memory_kb], ax       ; taken for good
        mov     bx, .resident
.place:
        push    bx                      ; where the init goes on once the font is loaded
        push    ds                      ; 0, for the BIOS data after it
        mov     cl, 6
        shl     ax, cl                  ; KB to paragraphs
        mov     es, ax
        cld
        mov     si, 10h * 4
        xor     di, di                  ; ES:old_int10
        movsw
        movsw                           ; the vector as it is; DI = the handler's place
        push    cs
        pop     ds
        mov     si, section.handler.start
        mov     cx, handler_bytes
        rep     movsb                   ; SI = the packed glyphs, right after the handler
        call    unpack_small
%ifdef three_heights
        pop     ds
        pop     bx                      ; .resident or .once,
        push    bx                      ; where the RET below goes on
        cmp     bx, .once
        je      .loading
        cli                             ; both words of the vector at once; the flags as the
        mov     word [10h * 4], int10_handler       ; BIOS passed them come back at the end
        mov     [10h * 4 + 2], es
.loading:
        call    load_height             ; (through the handler, which sets the vectors if hooked)
        mov     si, loaded_text
        call    write_text
        ret
.resident:
        call    write_text              ; kept_text, after loaded_text
        jmp     .end
.once:
%else
        mov     bp, glyphs              ; ES:BP = the glyphs
        mov     bx, font_height * 256
        load_glyphs
        pop     ds
        mov     si, loaded_text
        call    write_text
        ret                             ; on to .resident or .once
.resident:
        cli                             ; both words of the vector at once; the flags as the
        mov     word [10h * 4], int10_handler       ; BIOS passed them come back at the end
        mov     [10h * 4 + 2], es
        call    write_text              ; kept_text, after loaded_text
        jmp     .end
.once:
%endif
        mov     si, once_text
        call    write_text
        mov     ax, [bios_data * 16 + base_memory_kb]       ; the base memory found
        call    write_number
.end:
        mov     si, end_text
        call    write_text
        init_return .done

%ifdef three_heights
; Loads the table of the mode's character height as the handler does after a mode set, by its
; code in the block at ES: entered at after_bios with the frame of a call of AX=0000h, whose
; IRET comes back here. Clobbers AX.
load_height:
        pushf
        push    cs
        call    .enter                  ; the INT's frame: the flags, CS and the return here
        ret
.enter:
        xor     ax, ax
        push    ax
        push    ax                      ; the call's BX and AX: a mode set
        push    es
        mov     ax, after_bios
        push    ax
        retf

loaded_text:    db "mkfontrom: 8x8, 8x14, 8x16 loaded", 0
kept_text:      db ", resident in ", '0' + block_kb / 10, '0' + block_kb % 10, 0
        times   -(block_kb / 100) db 0  ; (and fails to assemble for a block of three digits of KB)
%else
%defstr height_text font_height
loaded_text:    db "mkfontrom: 8x", height_text, " font loaded", 0
kept_text:      db ", resident in ", '0' + block_kb, 0  ; after loaded_text: write_text goes on to it
        times   -(block_kb / 10) db 0   ; (and fails to assemble for a block of two digits of KB)
%endif
end_text:       db " KB of base memory", 13, 10, 0

%include "font_rom_line.asm"
%ifdef with_show
%include "font_rom_show.asm"
%endif
%include "unpack_small.asm"

; The handler's section, last: the packed font follows.
%ifdef three_heights
%include "font_rom_heights_handler.asm"
%else
%include "font_rom_handler.asm"
%endif
