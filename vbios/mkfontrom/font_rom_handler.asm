; The resident font ROM's INT 10h handler, as it runs from the resident block, assembled for
; the font's height (font_height: 8, 14 or 16, the heights of the video BIOS's own fonts) into
; the section that the init code copies into the block. The block, from its segment's offset
; 0: the previous INT 10h vector (old_int10, written at init), the handler, the 256 glyphs.
;
; It watches the calls after which the video BIOS has put a font of its own into the
; character generator: AH=00h (set mode), AX=4F02h (VBE set mode, as a program leaving VBE
; graphics calls it with BX=0003h; BX is a mode number with flag bits, never a block) and
; AX=1101h, 1102h, 1104h, 1111h, 1112h, 1114h (its 8x14, 8x8 and 8x16 fonts). It enables
; interrupts and lets the BIOS do the call, then, when the BIOS's font has the height H of
; this font and the active mode is a text mode (0..3, 7) whose character height (40:85h) is H,
; loads this font in its place with AX=1100h (BH = H, BL = the call's block, 0 after a mode
; set, CX = 256, DX = 0), which changes no other state. A VBE mode set that the BIOS refused
; (AX other than 004Fh) changed nothing, so it loads nothing: a program's own font stays. A
; font call of another height goes on to the BIOS as it is, with interrupts enabled: loading
; a font of another height would change the rows on the screen behind the program's back.
; AX=1130h (font information) with BH = the code of this font's height (02h 8x14, 06h 8x16,
; 03h and 04h the two halves of 8x8) answers ES:BP = the resident glyphs, the rest as the BIOS
; answers. Every other call goes straight to the previous handler.
;
; It keeps no state of its own but the previous vector, so it is re-entrant as far as the
; BIOS is; it returns every register as the BIOS left it (ES:BP is the answer of AX=1130h)
; and the caller's flags.

%if font_height == 16
font_load_call  equ 04h                 ; AL of AX=1104h, 1114h: the BIOS's 8x16 font
font_info_code  equ 06h                 ; BH of AX=1130h for it
%elif font_height == 14
font_load_call  equ 01h
font_info_code  equ 02h
%elif font_height == 8
font_load_call  equ 02h
font_info_code  equ 03h                 ; codes 00h..7Fh; 04h: 80h..FFh
%else
%error "a resident font is 8, 14 or 16 lines high"
%endif

old_int10       equ 0                   ; the previous INT 10h handler, a far pointer
old_int10_bytes equ 4

; In the ROM the handler follows the code before it, byte for byte; its offsets are the block's.
section handler follows=.text align=1 vstart=old_int10_bytes

; The registers that the handler keeps of the BIOS's answer while it loads the font, after
; the BX that it pushes first.
%define kept_register_list ax, cx, dx, si, di, bp, ds, es

; The stack after a font call of this height, from SP up, as the handler swaps the call's BX
; for the BIOS's: its own BP, then the call's BX, pushed before the call.
struc font_call_frame
.bp:            resw    1
.call_bx:       resw    1
endstruc

int10_handler:
        cmp     ah, 11h
        je      .font_call
        or      ah, ah
        jz      .mode_set
        cmp     ax, 4F02h
        jne     .chain
        call    call_bios               ; VBE set mode
        cmp     ax, 004Fh
        je      .mode_was_set
        iret                            ; refused: nothing changed
.font_call:
        cmp     al, 30h
        je      .font_info
        push    ax
        and     al, 0EFh                ; 1101h..1104h and 1111h..1114h alike
        jpe     .not_watched            ; 0, 3 and the like: an even number of bits
        cmp     al, 5
        jae     .not_watched            ; what is left of 1..4: the fonts 1, 2, 4
        cmp     al, font_load_call
        pop     ax
        je      .font_load
        sti                             ; a BIOS font of another height
        db      3Ch                     ; CMP AL, imm8 swallows the POP
.not_watched:
        pop     ax
.chain:
        jmp     far [cs:old_int10]

.font_info:
        sti
%if font_height == 8
        cmp     bh, font_info_code + 1
        jne     .low_half
        call    call_bios
        mov     bp, glyphs + 128 * 8    ; codes 80h..FFh
        jmp     .answer
.low_half:
%endif
        cmp     bh, font_info_code
        jne     .chain
        call    call_bios               ; CX, DL and the rest, as the BIOS answers
        mov     bp, glyphs
.answer:
        push    cs
        pop     es
        iret

.font_load:
        push    bx                      ; the call's BX: BL = the block it loads
        call    call_bios
        push    bp
        mov     bp, sp
        xchg    bx, [bp + font_call_frame.call_bx]  ; BX = the call's, the BIOS's in its place
        pop     bp
        jmp     .returned
.mode_set:
        call    call_bios
.mode_was_set:
        push    bx
        xor     bx, bx                  ; block 0
.returned:
        push_each kept_register_list
        xor     ax, ax
        mov     ds, ax
        mov     al, [bios_data * 16 + video_mode]
        cmp     al, 4
        jb      .text
        cmp     al, 7
        jne     .done
.text:
        cmp     byte [bios_data * 16 + char_height], font_height
        jne     .done
        mov     ax, 1100h               ; load the glyphs, change nothing else
        mov     bh, font_height
        mov     cx, 256
        cwd
        push    cs
        pop     es
        mov     bp, glyphs
        call    call_bios
.done:
        pop_each kept_register_list
        pop     bx
        iret                            ; with the caller's flags

; The previous handler, called as INT 10h is, with interrupts enabled.
call_bios:
        sti
        pushf
        call    far [cs:old_int10]
        ret

        times   ($ - $$) % 2 db 0       ; the glyphs at an even offset, for a word-wide copy
glyphs:                                 ; the 256 glyphs follow in the block
