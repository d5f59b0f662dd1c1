; unpack_small: unpacks a packed stream (16-bit control words, literals, short and long
; matches, end marker) in as few bytes of code as possible: 72 bytes, about 85 to 89
; estimated 8086 clocks per unpacked byte on an 8x16 font (bench/run_vbios_bench.sh).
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
;          8086 instructions only, position independent, no memory of its own. AAM 8
;          splits the long form's high byte; Intel's processors honour its base, but NEC's
;          V20 and V30 are reported to divide by 10 whatever the base: use unpack_fast there.

cpu 8086

unpack_small:
        cld
        xor     cx, cx                  ; CX = 0 between tokens
        call    .reload                 ; the first control word
        db      0xA8                    ; TEST AL, imm8 swallows the MOVSB: no literal yet
.literal:
        movsb
.next:
        call    .bit
        jc      .literal
        call    .bit
        jc      .data                   ; long match: CF = 1 until the JNC below
        call    .bit
        rcl     cx, 1
        call    .bit
        rcl     cx, 1                   ; short match: CX = 2h + l, CF = 0
.data:
        ; BL = d (short) or lo (long); BX - 2000h is the offset, DI + BX - 2000h the source
        lodsb
        xchg    ax, bx
        mov     bh, 0x1F                ; short: offset d - 256
        jnc     .plus2
        lodsb                           ; hi
        aam     8                       ; AH = hi >> 3, AL = hi & 7
        mov     bh, ah                  ; long: offset E000h | (hi & F8h) << 5 | lo
        cbw
        xchg    ax, cx                  ; CX = hi & 7, AX = 0
        inc     cx
        loop    .plus2                  ; hi & 7 = 0: c follows
        lodsb
        xchg    ax, cx                  ; CX = c
        jcxz    .done                   ; c = 0: the end marker
        dec     cx                      ; length c + 1
.plus2:
        inc     cx
        inc     cx
.copy:
        mov     al, [es:bx+di-0x2000]   ; byte by byte: exact where the copy overlaps
        stosb
        loop    .copy
        jmp     .next

; Takes the next control bit into CF. The next control word is read as soon as the 16th
; bit of a word is used, before any data byte that follows; LODSW, XCHG and MOV keep CF.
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
