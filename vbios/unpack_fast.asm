; unpack_fast: unpacks a packed stream (16-bit control words, literals, short and long
; matches, end marker) in as few 8086 and 8088 clocks as possible: 159 bytes. On the 8x16
; console fonts packed by GLYZOPT it takes 32 to 36 clocks per unpacked byte on an 8086 and
; 35 to 39 on an 8088 by the instructions' own clocks, 35 to 39 and 47 to 54 with the
; prefetch queue and the bus: 33% to 40% of unpack_small's (bench/run_vbios_bench.sh; the
; model is in docs/bios.md).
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
; literal loops back with one jump, and a match after a literal takes none. A short match's
; three bits are counted at once. A match is copied with DS switched to the output segment:
; a long one with REP MOVSW (REP STOSB for a run at distance 1), a short one with MOVSB.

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
        shr     bp, 1                   ; the type bit, counted where it is known
        jnc     .short
        dec     bx
        jz      .reload3
.long:
        ; long match: lo, hi, and c when hi & 7 = 0
        lodsw
        mov     cl, 7
        and     cl, ah
        jz      .extended
.offset:                                ; CX = length - 2
        stc
        rcr     ah, 1                   ; a 1 above the top five bits of hi, which SAR
        sar     ah, 1                   ; copies into the two bits it shifts in:
        sar     ah, 1                   ; AX = E000h | (hi & F8h) << 5 | lo, the offset
        inc     ax
        jz      .run                    ; offset -1: distance 1
        xchg    ax, si
        add     si, di
        dec     si                      ; the source, 2 or more bytes behind DI
        push    es
        pop     ds
        ; Word by word is exact also where the copy overlaps its source: every word read
        ; lies wholly behind DI.
        shr     cx, 1
        inc     cx                      ; (length - 2) / 2 + 1 words, CF: a byte more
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
        inc     cx
        inc     cx
        es mov  al, [di-1]              ; distance 1 repeats the last byte
        rep     stosb
        jmp     .after_copy
.extended:
        mov     cl, [si]                ; c
        inc     si
        jcxz    .done                   ; c = 0: the end marker
        dec     cx                      ; length c + 1
        jmp     .offset
.done:
        ret
        reload_word 3
        jmp     .long
        reload_word 6
        jnc     .match
        jmp     .literal
        ; A short match's three bits are counted together. Where one of them was the 16th,
        ; the next word is read, and the bits after it, taken from the empty word as 0,
        ; are taken again: the parity of BL (FFh: h was the 16th, FEh: the type bit was)
        ; tells which.
.length_reload:
        lodsw
        xchg    ax, bp
        mov     bl, 16
        jz      .length                 ; l was the 16th bit
        jpe     .again_l
        shr     bp, 1                   ; the type bit was: h again, from CX = 0
        adc     cx, cx
        dec     bx
        db      0x3D                    ; CMP AX, imm16 swallows the SHR below
.again_l:
        shr     cx, 1                   ; drops the empty word's 0
        shr     bp, 1
        adc     cx, cx                  ; l again
        dec     bx
        jmp     .length
.short:
        shr     bp, 1
        adc     cx, cx                  ; h
        shr     bp, 1
        adc     cx, cx                  ; l: 2h + l bytes after the first two
        sub     bl, 3                   ; with the type bit
        jbe     .length_reload
.length:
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
