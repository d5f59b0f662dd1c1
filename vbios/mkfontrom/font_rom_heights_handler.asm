; The INT 10h handler of the resident font ROM that holds a font of each height of the video
; BIOS's own (8, 14 and 16 lines), as it runs from the resident block, assembled into the
; section that the init code copies into the block. The block, from its segment's offset 0:
; the previous INT 10h vector (old_int10, written at init), the handler, an empty 9-dot list,
; then the three tables: 8x16, 8x14, 8x8, 256 glyphs each.
;
; It lets the BIOS do every call it watches, with interrupts enabled, then puts its own
; tables in the place of the BIOS's:
; - after a mode set (AH=00h; AX=4F02h when the BIOS answers 004Fh: a refused VBE mode set
;   changed nothing) INT 1Fh points to the upper half of its 8x8 table and INT 43h to its
;   table of the mode's character height (40:85h); in a text mode (0..3, 7) that table is
;   loaded into block 0 with AX=1100h, which changes no other state (a mode number's bit 4
;   is 0 in every text mode);
; - after AX=1101h, 1102h, 1104h and 1111h, 1112h, 1114h (the BIOS's 8x14, 8x8 and 8x16
;   fonts) its table of that height is loaded into the call's block in a text mode, with
;   AX=1100h, or after 1111h..1114h with AX=1110h, which sets the rows for the font's height
;   again: a BIOS without an 8x14 font answers AX=1111h with its 8x16 font in 16-line cells
;   (measured: an NVIDIA GeForce 6200's), where a program asked for 14;
; - after AX=1122h, 1123h, 1124h (the BIOS's 8x14, 8x8, 8x16 for graphics modes) INT 43h
;   points to its table of that height. AX=1121h sets a program's own table: left to it.
; AX=1130h with BH=02h, 03h, 04h and 06h (8x14, the halves of 8x8, 8x16) answers ES:BP = its
; tables, and with BH=05h, 07h (the 9-dot alternates) an empty list, so no glyph of the
; BIOS's own reaches the screen over one of its fonts; CX, DL as the BIOS answers, BX as the
; call gave it (a BIOS answers it in CX, DL and ES:BP alone). Every other call goes straight to
; the previous handler.
;
; It keeps no state of its own but the previous vector, so it is re-entrant as far as the
; BIOS is; it returns every register as the BIOS left it (ES:BP is the answer of AX=1130h)
; and the caller's flags. The init code enters it at after_bios with a mode set's frame, to
; load the table of the mode's height: while the block is not the INT 10h handler (a ROM that
; loads its font once) it sets neither vector.

old_int10       equ 0                   ; the previous INT 10h handler, a far pointer
old_int10_bytes equ 4

; In the ROM the handler follows the code before it, byte for byte; its offsets are the block's.
section handler follows=.text align=1 vstart=old_int10_bytes

; The stack once the BIOS has done a watched call, from SP up: the BIOS's answer
; (push_registers), the call's AX and BX, then the INT's return address and flags.
struc after_frame
.es:            resw    1
.ds:            resw    1
.bp:            resw    1
.di:            resw    1
.si:            resw    1
.dx:            resw    1
.cx:            resw    1
.bx:            resw    1
.ax:            resw    1
.call_ax:       resw    1
.call_bx:       resw    1
endstruc

int10_handler:
        or      ah, ah
        jz      .watched                ; set mode
        cmp     ax, 4F02h
        je      .watched                ; VBE set mode
        cmp     ah, 11h
        jne     .chain
        cmp     al, 30h
        je      .font_info
        push    ax
        cmp     al, 25h
        jae     .not_watched
        cmp     al, 22h
        jae     .font_call              ; 1122h..1124h
        and     al, 0EFh                ; 1101h..1104h and 1111h..1114h alike
        jpe     .not_watched            ; 0, 3 and the like: an even number of bits
        cmp     al, 5
        jb      .font_call              ; what is left of 1..4: the fonts 1, 2, 4
.not_watched:
        pop     ax
.chain:
        jmp     far [cs:old_int10]

.font_info:
        cmp     bh, 2
        jb      .chain                  ; 00h, 01h: INT 1Fh and 43h, which it sets
        cmp     bh, 7
        ja      .chain
        push    bx
        call    call_bios               ; CX, DL and the rest, as the BIOS answers
        pop     bx                      ; (BX, which AX=1130h does not change)
        push    bx
        mov     bl, bh
        mov     bh, 0
        shl     bx, 1
        mov     bp, [cs:bx + font_answers - 2 * 2]
        pop     bx
        push    cs
        pop     es
        iret

.font_call:
        pop     ax
.watched:
        push    bx
        push    ax                      ; the call's BX and AX
        call    call_bios
after_bios:
        push_registers                  ; the BIOS's answer
        mov     bp, sp
        xor     ax, ax
        mov     ds, ax
        mov     ax, [bp + after_frame.call_ax]
        mov     si, ax                  ; AL's bit 4: the call set the rows for its font
        mov     bl, [bp + after_frame.call_bx]          ; the block a font call loads
        or      ah, ah
        jz      .mode_was_set
        cmp     ah, 4Fh
        jne     .font_was_loaded
        cmp     word [bp + after_frame.ax], 004Fh
        jne     .done                   ; refused: nothing changed
.mode_was_set:
        mov     al, [bios_data * 16 + char_height]
        mov     bl, 0                   ; block 0
        mov     dx, cs
        cmp     dx, [10h * 4 + 2]
        jne     .load                   ; not hooked: called by the init of a load-once ROM
        mov     word [1Fh * 4], glyphs8 + 128 * 8
        mov     [1Fh * 4 + 2], dx
        call    point_int43
        jmp     .load
.font_was_loaded:
        sub     al, 21h                 ; 1122h..1124h: 1..3
        jae     .graphics
        add     al, 21h
        and     al, 0Fh                 ; 1101h, 1102h, 1104h and 1111h..1114h: 1, 2, 4
        call    height_of
.load:                                  ; AL = the height, BL = the block
        call    table_of
        jne     .done
        mov     bh, al
        mov     al, [bios_data * 16 + video_mode]
        cmp     al, 4
        jb      .text
        cmp     al, 7
        jne     .done
.text:
        xchg    ax, si
        and     al, 10h                 ; 1100h, or 1110h after AX=1111h, 1112h, 1114h
        mov     ah, 11h
        mov     cx, 256
        cwd
        push    cs
        pop     es
        call    call_bios
        jmp     .done
.graphics:
        call    height_of
        call    point_int43
.done:
        pop_registers
        add     sp, 4                   ; the call's AX and BX
        iret                            ; with the caller's flags

; AL = 1, 2, 3 or 4: the height of the BIOS font of AL=01h, 02h or 04h, or of AL=22h, 23h,
; 24h less 21h, into AL.
height_of:
        push    bx
        mov     bx, heights - 1
        cs      xlatb
        pop     bx
        ret

; Points INT 43h (DS = 0) to the table of the height AL when this block has one.
point_int43:
        call    table_of
        jne     .none
        mov     [43h * 4], bp
        mov     [43h * 4 + 2], cs
.none:
        ret

; BP = the table of the height AL, and ZF set; ZF clear for another height.
table_of:
        mov     bp, glyphs16
        cmp     al, 16
        je      .found
        mov     bp, glyphs14
        cmp     al, 14
        je      .found
        mov     bp, glyphs8
        cmp     al, 8
.found:
        ret

; The previous handler, called as INT 10h is, with interrupts enabled.
call_bios:
        sti
        pushf
        call    far [cs:old_int10]
        ret

heights:        db 14, 8, 16, 16        ; by 01h, 02h, (22h), 04h and 22h, 23h, 24h, less 1
font_answers:   dw glyphs14, glyphs8, glyphs8 + 128 * 8, no_alternates, glyphs16, no_alternates
no_alternates:  db 0                    ; a 9-dot list of no entries
glyphs:                                 ; the three tables follow in the block
glyphs16        equ glyphs
glyphs14        equ glyphs16 + 256 * 16
glyphs8         equ glyphs14 + 256 * 14
