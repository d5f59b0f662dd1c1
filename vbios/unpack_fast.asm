; unpack_fast: unpacks a packed stream (16-bit control words, literals, short and long
; matches, end marker) in as few 8086 clocks as possible: 154 bytes, about 31 to 33.5
; estimated 8086 clocks per unpacked byte on an 8x16 font, 38% to 39% of unpack_small's
; (bench/run_vbios_bench.sh).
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
;
; Control bits are taken inline, laid out so that the commonest way on falls through: a
; literal loops back with one jump, and a match after a literal takes none. A long match is
; copied with REP MOVSW (REP STOSB for a run at distance 1), a short one with MOVSB, with DS
; switched to the output segment for the copy.

; The routine's own build defines routine_alone and checks it against the 8086 instruction
; set; a source that %includes it keeps its own cpu level (and checks it there if that is 8086).
%ifdef routine_alone
cpu 8086
%endif

; Takes the next control bit into CF. The next control word is read as soon as the 16th
; bit of a word is used, before any data byte that follows: in the matching reload_word,
; placed out of the way, where LODSW, XCHG and MOV keep CF. A reload_word goes on with
; the jumps (or the code) that follow its take_bit, so that it takes no extra jump.
%macro take_bit 1
        shr     bp, 1
        dec     bx
        jz      .reload%1
%endmacro
%macro reload_word 1
.reload%1:
        lodsw
        xchg    ax, bp
        mov     bl, 16                  ; BH stays 0
%endmacro

unpack_fast:
        cld
        mov     dx, ds                  ; the stream's segment, for DS after each copy
        xor     cx, cx                  ; CX = 0 between tokens
        lodsw
        xchg    ax, bp                  ; the first control word
        mov     bx, 16                  ; its bits left
        jmp     .next
        reload_word 1
        jnc     .match
.literal:
        movsb
.next:
        take_bit 1
        jc      .literal
.match:
        take_bit 3
        jnc     .short
.long:
        ; long match: lo, hi, and c when hi & 7 = 0
        lodsw
        mov     cl, ah
        and     cl, 7
        jz      .extended
        inc     cx
        inc     cx                      ; length (hi & 7) + 2
.offset:
        or      ah, 7
        ror     ah, 1
        ror     ah, 1
        ror     ah, 1                   ; AX = E000h | (hi & F8h) << 5 | lo, the offset
        cmp     ax, -1
        je      .run
        xchg    ax, si
        add     si, di                  ; the source, 2 or more bytes behind DI
        push    es
        pop     ds
        ; Word by word is exact also where the copy overlaps its source: every word read
        ; lies wholly behind DI.
        shr     cx, 1
        rep     movsw
        jnc     .copied
        movsb
.copied:
        mov     ds, dx
        xchg    ax, si
        ; the next token, without a jump back to .next
.after_copy:
        take_bit 6
        jnc     .match
        jmp     .literal
.run:
        es mov  al, [di-1]              ; distance 1 repeats the last byte
        rep     stosb
        jmp     .after_copy
.extended:
        mov     cl, [si]                ; c
        inc     si
        jcxz    .done                   ; c = 0: the end marker
        inc     cx                      ; length c + 1
        jmp     .offset
.done:
        ret
        reload_word 3
        jnc     .short
        jmp     .long
        reload_word 6
        jnc     .match
        jmp     .literal
        reload_word 4
        jmp     .taken4
        reload_word 5
        jmp     .taken5
.short:
        take_bit 4
.taken4:
        adc     cx, cx                  ; h
        take_bit 5
.taken5:
        adc     cx, cx                  ; l: 2h + l bytes after the first two
        lodsb
        mov     ah, 0xFF                ; offset d - 256
        xchg    ax, si
        add     si, di
        push    es
        pop     ds
        movsb
        movsb
        rep     movsb                   ; byte by byte: exact at any distance
        jmp     .copied
