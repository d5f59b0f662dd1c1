; The load-once font ROM: an option ROM whose init entry unpacks the font that follows this
; code and loads it as the text-mode font (INT 10h AX=1110h), so every later text shows in
; it. Assembled with the --show code or without it (with_show). mkfontrom sets the block
; count and the parameter bytes, appends the packed font at font_stream, pads to whole blocks
; and puts the correction byte last.
;
; Scratch memory: the font is unpacked into the top 8 KB of base memory, which the ROM takes
; for the time it runs by lowering the base memory size in the BIOS data area (40:13h, in KB)
; and gives back before it returns. Memory below that mark is free conventional memory the
; BIOS hands to the operating system: neither the BIOS's own data (its extended data area
; lies above the mark) nor its stack is kept there, and lowering the mark is how option
; ROMs reserve memory during POST. With the mark lowered by others so far that those 8 KB
; would reach below 32 KB (memory_floor_kb), the ROM loads nothing.
;
; The init entry saves every register it changes and the flags, and returns with RETF.
; Stack: 20 bytes of saved registers, 4 for unpack_small, and what INT 10h and INT 16h take.
; Size: 263 bytes without the --show code, 696 with it, unpack_small included, before the
; packed font. Its font lasts until the next mode set; font_rom_resident.asm is the ROM whose
; font stays.
cpu 8086
bits 16
org 0

scratch_kb      equ 8                   ; room for 256 glyphs of up to 32 bytes
%include "font_rom_defs.asm"

        font_rom_header                 ; signature to parameters (font_rom_defs.asm)
loaded_text:    db "mkfontrom: 8x", 0    ; the header's free bytes
        font_rom_header_end

init:
        init_entry
        mov     al, [glyph_height]
        dec     al
        cmp     al, 32
        jae     .done                   ; H outside 1..32: no font in this ROM
        xor     ax, ax
        mov     es, ax
        mov     ax, [es:bios_data * 16 + base_memory_kb]
        cmp     ax, memory_floor_kb + scratch_kb
        jb      .done                   ; no room above the BIOS's own memory: no font
        sub     ax, scratch_kb
        mov     [es:bios_data * 16 + base_memory_kb], ax
        mov     cl, 6
        shl     ax, cl                  ; KB to paragraphs
        mov     es, ax
        xor     di, di
        mov     si, font_stream
        call    unpack_small
        xor     bp, bp                  ; ES:BP = the glyphs
        mov     bh, [glyph_height]
        mov     bl, 0
        load_glyphs
        xor     ax, ax
        mov     es, ax
        add     word [es:bios_data * 16 + base_memory_kb], scratch_kb

        mov     si, loaded_text
        call    write_text
        mov     al, [glyph_height]
        cbw                             ; H is 1..32
        call    write_number
        mov     si, end_text
        call    write_text
        init_return .done

end_text:       db " font loaded", 13, 10, 0

%include "font_rom_line.asm"
%ifdef with_show
%include "font_rom_show.asm"
%endif
%include "unpack_small.asm"

font_stream:                            ; the packed font follows
