; unpack_small: unpacks a packed stream (16-bit control words, literals, short and long
; matches, end marker) in as few bytes of code as possible.
;
; Call:    near CALL.
; In:      DS:SI = first byte of the packed stream (its first control word),
;          ES:DI = where the unpacked bytes go.
; Out:     ES:DI = one past the last unpacked byte, DS:SI = one past the end marker, DF = 0.
; Clobbers AX, BX, CX, DX, BP and the other flags; keeps DS, ES, SS, SP. Stack: the
;          return address and 2 bytes more. Interrupts may stay enabled.
; Limits:  the stream and the unpacked bytes each lie within one 64 KB segment: SI and DI
;          wrap at FFFFh, so a caller must make sure that SI + stream length and DI +
;          unpacked length do not pass 10000h. The stream is trusted: run UNGLYZ on it first.
;          8086 instructions only, position independent, no memory of its own.

cpu 8086

unpack_small:
        cld
        xor     cx, cx                  ; CX = 0 between tokens
        call    .reload                 ; the first control word
        db      0xA8                    ; TEST AL, imm8 swallows the MOVSB below
.literal:
        movsb
.next:
        call    .bit
        jc      .literal
        call    .bit
        jnc     .short
        ; long match: lo, hi, and c when hi & 7 = 0
        lodsb
        xchg    ax, bx                  ; BL = lo
        lodsb
        mov     bh, al
        and     ax, 7
        mov     cl, 3
        shr     bh, cl                  ; BH = distance bits 8..12, less the E000h kept in the copy
        xchg    ax, cx                  ; CX = hi & 7, AH = 0
        jcxz    .extended
.plus2:
        inc     cx
.plus1:
        inc     cx
.copy:
        ; BX - 2000h is the offset (E000h..FFFFh): DI + BX - 2000h is the source
        mov     al, [es:bx+di-0x2000]
        stosb
        loop    .copy
        jmp     .next
.extended:
        lodsb
        xchg    ax, cx                  ; CX = c
        jcxz    .done                   ; c = 0: the end marker
        jmp     .plus1
.short:
        call    .bit
        rcl     cx, 1
        call    .bit
        rcl     cx, 1                   ; CX = 2h + l
        lodsb
        mov     ah, 0x1F                ; offset d - 256, as BX - 2000h
        xchg    ax, bx
        jmp     .plus2

; Takes the next control bit into CF. The next control word is read as soon as the 16th
; bit of a word is used, before any data byte that follows.
.bit:
        shr     bp, 1
        dec     dl
        jnz     .done
.reload:
        lodsw
        xchg    ax, bp
        mov     dl, 16
.done:
        ret
