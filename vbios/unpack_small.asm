; unpack_small: unpacks a packed stream (16-bit control words, literals, short and long
; matches, end marker) in as few bytes of code as possible: 71 bytes. On the 8x16 console
; fonts packed by GLYZOPT it takes 86 to 94 clocks per unpacked byte on an 8086 and 89 to 98
; on an 8088 by the instructions' own clocks, 105 to 115 and 122 to 135 with the prefetch
; queue and the bus (bench/run_vbios_bench.sh; the model is in docs/bios.md).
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
;          8086 instructions only, position independent, no memory of its own. Every
;          instruction runs alike on Intel's 8086/8088 and NEC's V20/V30: the long form's
;          high byte is split with DIV, whose results no flag or base setting changes, and
;          the flags read (CF, OF, ZF) are those ADC, DEC, SHR and OR define.

; The routine's own build defines routine_alone and checks it against the 8086 instruction
; set; a source that %includes it keeps its own cpu level (and checks it there if that is 8086).
%ifdef routine_alone
cpu 8086
%endif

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
        jc      .data                   ; long match: OF = 0, as the DEC in .bit leaves it
        mov     ch, 0x40                ; a marker above the two length bits
.length:
        call    .bit
        adc     cx, cx
        jnc     .length                 ; short: the marker has left CX = 2h + l, with OF = 1
.data:
        lodsb                           ; d (short) or lo (long)
        xchg    ax, bx
        mov     bh, 0xFF                ; short: offset FF00h | d
        jo      .plus2                  ; OF survives LODSB, XCHG and MOV
        lodsb                           ; hi
        mov     ah, 7
        div     dh                      ; DH = 8: AL = E0h | hi >> 3 (from AH = 7), AH = hi & 7
        mov     bh, al                  ; long: offset E000h | (hi & F8h) << 5 | lo
        or      cl, ah                  ; CX = hi & 7; 0: c follows, and AH = 0
        jnz     .plus2
        lodsb
        xchg    ax, cx                  ; CX = c
        jcxz    .done                   ; c = 0: the end marker
        dec     cx                      ; length c + 1
.plus2:
        inc     cx
        inc     cx
.copy:
        mov     al, [es:bx+di]          ; byte by byte: exact where the copy overlaps
        stosb
        loop    .copy
        jmp     .next

; Takes the next control bit into CF, with OF = 0 (DL never reaches 80h). The next control word is read as soon as the 16th
; bit of a word is used, before any data byte that follows; LODSW, XCHG and MOV keep the
; flags.
.bit:
        shr     bp, 1
        dec     dl
        jnz     .done
.reload:
        lodsw
        xchg    ax, bp
        mov     dx, 0x0810              ; DL = 16 bits to go, DH = 8 for the DIV above
.done:
        ret
