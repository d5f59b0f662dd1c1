; unpack_small (stand-in): unpacks a packed stream, token by token, one byte at a time.
; In:  DS:SI = packed stream, ES:DI = destination (stream and output each within a segment).
; Out: ES:DI = past the last unpacked byte, DS:SI = past the end marker, DF = 0.
; Clobbers AX, BX, CX, DX; flags. Stack: 6 bytes (the bit reader's call and two pushes).
cpu 8086

unpack_small:
        cld
        lodsw
        xchg    ax, bx                  ; BX: control word, next bit in bit 0
        mov     dl, 16                  ; DL: bits left in BX
.token:
        call    .bit
        jnc     .match
        movsb                           ; literal
        jmp     .token
.match:
        call    .bit
        jc      .long
        xor     cx, cx                  ; short: two length bits, then d
        call    .bit
        rcl     cx, 1
        call    .bit
        rcl     cx, 1
        inc     cx
        inc     cx
        lodsb
        mov     ah, 0FFh                ; d - 256: the distance back, negated
        jmp     .copy
.long:
        lodsw                           ; AL = lo, AH = hi
        mov     cl, ah
        and     cx, 7                   ; length code; CH = 0
        push    cx
        mov     cl, 3
        shr     ah, cl                  ; offset bits 8..12, bits 13..15 are always set
        or      ah, 0E0h
        pop     cx
        jcxz    .extended
        inc     cx
        inc     cx
        jmp     .copy
.extended:
        mov     cl, [si]
        inc     si
        jcxz    .done                   ; c = 0: the end marker
        inc     cx
.copy:
        push    ds
        push    si
        push    es
        pop     ds
        mov     si, di
        add     si, ax
        rep movsb                       ; byte by byte, so an overlapping copy repeats
        pop     si
        pop     ds
        jmp     .token
.done:
        ret

; One control bit into CF. The word's 16th bit brings in the next word at once; none of the
; instructions after the SHR touch CF.
.bit:
        shr     bx, 1
        dec     dl
        jnz     .bit_done
        push    ax
        lodsw
        xchg    ax, bx
        pop     ax
        mov     dl, 16
.bit_done:
        ret
