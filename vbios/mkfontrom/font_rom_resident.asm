; The resident font ROM: an option ROM whose init entry keeps the font in memory for good and
; hooks INT 10h, so the font stays on the screen through every later mode set and every load
; of the BIOS's own text fonts. mkfontrom sets the block count and the parameter bytes,
; appends the packed font at font_stream, pads to whole blocks and puts the correction byte
; last.
;
; Memory: the resident block (the INT 10h handler, its data, then the 256 glyphs unpacked)
; is taken for good from the top of base memory, in whole KB, by lowering the base memory
; size in the BIOS data area (40:13h), as option ROMs reserve memory during POST: INT 12h
; reports the lowered size and an operating system leaves the block alone. The handler runs
; from that RAM copy, not from the ROM, so it needs nothing of the ROM once POST is over. The
; block's segment is chosen so that its offsets are those assembled here: the handler's
; labels need no relocation. The block stays only when it lies in the top 64 KB of
; conventional memory (from 576 KB, resident_floor_kb, as font_rom_defs.asm says why); with
; the mark lowered by others below that, the ROM unpacks and loads the font from the same
; place without taking it or hooking INT 10h, and its line says "loaded once" and the base
; memory it found; with the place below 32 KB (memory_floor_kb) it loads nothing.
;
; The handler watches the calls after which the video BIOS has put a font of its own into
; the character generator: AH=00h (set mode), AX=4F02h (VBE set mode, as a program leaving
; VBE graphics calls it with BX=0003h; BX is a mode number with flag bits, never a block) and
; AX=1101h, 1102h, 1104h, 1111h, 1112h, 1114h (its 8x14, 8x8 and 8x16 fonts). It lets the
; BIOS do the call, then, when the BIOS's font has the height H of this font and the active
; mode is a text mode (0..3, 7) whose character height (40:85h) is H, loads this font in its
; place with AX=1100h (BH = H, BL = the call's block, 0 after a mode set, CX = 256, DX = 0),
; which changes no other state. A VBE mode set that the BIOS refused (AX other than 004Fh)
; changed nothing, so it loads nothing: a program's own font stays.
; After a call whose font has another height, or in a graphics mode, the BIOS's font stays:
; loading a font of another height would change the rows on the screen behind the program's
; back. AX=1130h (font information) with BH = the code of this font's height (02h 8x14, 06h
; 8x16, 03h and 04h the two halves of 8x8) answers ES:BP = the resident glyphs, the rest as
; the BIOS answers. Every other call goes straight to the previous handler.
;
; The handler enables interrupts, keeps no state of its own but the previous vector (written
; once at init), so it is re-entrant as far as the BIOS is; it returns every register as the
; BIOS left it (ES:BP is the answer of AX=1130h) and the caller's flags.
;
; The init entry saves every register it changes and the flags, and returns with RETF.
; Size: 934 bytes with the --show routines and unpack_small, before the packed font. The block
; holds the 248 bytes of the handler and its data (from block_lead bytes before resident_start
; up to resident_font), then the glyphs.
cpu 8086
bits 16
org 0

%include "font_rom_defs.asm"

        font_rom_header                 ; signature to parameters (font_rom_defs.asm)
%if ($ - $$) != resident_code_bytes_offset
%error "the handler's length must lie at resident_code_bytes_offset"
%endif
resident_code_bytes:
        dw      block_lead + resident_font - resident_start     ; the block: these, then 256 x H
        font_rom_header_end

init:
        init_entry .shown               ; to .shown with no font in this ROM; AL = H - 1
        mov     ah, al
        xor     al, al                  ; AX = 256 x H - 256
        add     ax, 256 + block_lead + resident_font - resident_start + 1023
        mov     cl, 10
        shr     ax, cl                  ; the block, in whole KB
        xor     bx, bx
        mov     es, bx
        mov     dx, [es:bios_data * 16 + base_memory_kb]    ; DX = the base memory, KB
        mov     bx, dx
        sub     bx, ax                  ; BX = where the block would begin, KB
        cmp     bx, memory_floor_kb
        jl      .shown                  ; no room above the BIOS's own memory (or none): no font
        ; The number in the ROM's line: the base memory DX when it loads once, or the KB AX
        ; taken for good.
        xchg    ax, dx
        cmp     bx, resident_floor_kb
        jb      .once
        xchg    ax, dx
        mov     [es:bios_data * 16 + base_memory_kb], bx
.once:
        push    ax
        mov     cl, 6
        shl     bx, cl                  ; KB to paragraphs
        sub     bx, (resident_start - $$) / 16
        mov     es, bx                  ; ES:resident_start = the block's first byte
        mov     si, resident_start
        mov     di, si
        mov     cx, (resident_font - resident_start) / 2
        rep     movsw
        mov     al, [glyph_height]
        mov     [es:resident_height], al
        mov     si, font_stream
        mov     di, resident_font
        call    unpack_small
        mov     bp, resident_font       ; ES:BP = the glyphs
        load_glyphs
        pop     bp                      ; the line's number
        mov     di, once_text
        cmp     bp, memory_floor_kb     ; the base memory, not the KB taken:
        jae     .report                 ; loaded once, the block was never taken
        mov     di, kept_text
        ; Hook INT 10h, both words of the vector at once.
        xor     ax, ax
        mov     ds, ax
        mov     ax, es
        pushf
        cli
        xchg    ax, [10h * 4 + 2]
        mov     [es:old_int10 + 2], ax
        mov     ax, int10_handler
        xchg    ax, [10h * 4]
        mov     [es:old_int10], ax
        popf
.report:
        push    cs
        pop     ds
        mov     si, loaded_text
        call    write_text
        mov     al, [glyph_height]
        cbw                             ; H is 1..32
        call    write_number            ; keeps SI: on to the text after loaded_text
        call    write_text
        mov     si, di
        call    write_text
        xchg    ax, bp                  ; the line's number
        call    write_number
        mov     si, end_text
        call    write_text

.shown:
        init_return

; The handler's stack after a watched call, from SP up: the registers as the BIOS left them
; (push_registers), then the call's own AX and BX, pushed before the call in this order.
%define watched_call_words ax, bx
struc watched_frame
.returned:      resb saved_registers_size
        stack_fields watched_call_words
endstruc

; And after AX=1130h: the registers it keeps of the BIOS's answer, pushed in this order, then
; the call's BX, pushed before the call.
%define info_saved_words ax, bx, bp
struc info_frame
        stack_fields info_saved_words
.call_bx:       resw    1
endstruc

; The resident block: copied to RAM at init, the glyphs after it. Its segment puts
; resident_start at the right offset: the block then begins block_lead bytes into the KB.
block_lead      equ (resident_start - $$) % 16
resident_start:
old_int10:      dd 0                    ; the previous INT 10h handler
resident_height: db 0                   ; H

int10_handler:
        cmp     ah, 11h
        je      .font_call
        or      ah, ah
        jz      .load_call              ; set mode
        cmp     ax, 4F02h
        je      .load_call              ; VBE set mode
.chain:
        jmp     far [cs:old_int10]
.font_call:
        cmp     al, 30h
        je      .font_info
        push    ax
        and     al, 0EFh                ; 1101h..1104h and 1111h..1114h alike
        cmp     al, 01h
        je      .watched
        cmp     al, 02h
        je      .watched
        cmp     al, 04h
        je      .watched
        pop     ax
        jmp     .chain
.watched:
        pop     ax
.load_call:
        sti
        push_each watched_call_words    ; the call, read after it
        pushf
        call    far [cs:old_int10]
        push_registers
        mov     bp, sp
        mov     ax, [bp + watched_frame.ax]     ; the call's AX
        mov     cl, [cs:resident_height]
        xor     bx, bx                  ; a mode set loads block 0 (a VBE one's BX is a mode)
        cmp     ah, 11h
        jne     .mode
        mov     bx, [bp + watched_frame.bx]     ; the call's BX: BL = the block it loaded
        and     al, 0Fh                 ; 1: 8x14, 2: 8x8, 4: 8x16
        mov     ch, 14
        cmp     al, 1
        je      .height
        mov     ch, 8
        cmp     al, 2
        je      .height
        mov     ch, 16
.height:
        cmp     ch, cl
        jne     .done
.mode:
        cmp     ah, 4Fh                 ; AH = the call's still
        jne     .mode_set
        cmp     word [bp + saved_registers.ax], 004Fh
        jne     .done                   ; VBE refused the mode: nothing changed
.mode_set:
        xor     ax, ax
        mov     ds, ax
        mov     al, [bios_data * 16 + video_mode]
        cmp     al, 3
        jbe     .text
        cmp     al, 7
        jne     .done
.text:
        cmp     [bios_data * 16 + char_height], cl
        jne     .done
        mov     ax, 1100h               ; load the glyphs, change nothing else
        mov     bh, cl
        mov     cx, 256
        xor     dx, dx
        push    cs
        pop     es
        mov     bp, resident_font
        pushf
        call    far [cs:old_int10]
.done:
        pop_registers
        add     sp, watched_frame_size - saved_registers_size   ; the call's AX and BX
        iret                            ; with the caller's flags

.font_info:
        sti
        push    bx                      ; the call's BH
        pushf
        call    far [cs:old_int10]      ; CX, DL and the BIOS's own fonts, as it answers
        push_each info_saved_words
        mov     bp, sp
        mov     ax, [bp + info_frame.call_bx]   ; AH = the call's BH
        pop     bp
        mov     bx, resident_font
        mov     al, 14
        cmp     ah, 02h
        je      .asked
        mov     al, 16
        cmp     ah, 06h
        je      .asked
        mov     al, 8
        cmp     ah, 03h
        je      .asked
        mov     bx, resident_font + 128 * 8 ; codes 80h..FFh of an 8x8 font
        cmp     ah, 04h
        jne     .answered
.asked:
        cmp     al, [cs:resident_height]
        jne     .answered
        mov     bp, bx
        push    cs
        pop     es
.answered:
        pop     bx
        pop     ax
        add     sp, info_frame_size - info_frame.call_bx    ; the call's BX
        iret

        align   2
resident_font:                          ; in the RAM copy: the 256 glyphs

loaded_text:    db "Font ROM (mkfontrom): 8x", 0
                db " font loaded", 0        ; right after loaded_text: write_text goes on to it
kept_text:      db ", resident in ", 0
once_text:      db " once, only ", 0
end_text:       db " KB of base memory", 13, 10, 0

%include "font_rom_show.asm"
%include "unpack_small.asm"

font_stream:                            ; the packed font follows
