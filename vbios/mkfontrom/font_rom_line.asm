; The routines that write a font ROM's line on the screen, by the BIOS's teletype (INT 10h
; AH=0Eh, page 0), which keeps every register but AX. The texts lie in the ROM's code, read
; through CS, so DS may point anywhere.

; The NUL-terminated text at CS:SI; SI ends one past the NUL, on the text that follows.
; Clobbers AX, BX.
write_text.next:
        call    write_char
write_text:
        cs lodsb
        or      al, al
        jnz     .next
        ret

; AX in decimal. Clobbers AX, BX, DX.
write_number:
        mov     bx, 10
.digits:                                ; the digits of AX, the highest first
        xor     dx, dx
        div     bx
        push    dx                      ; this one
        or      ax, ax
        jz      .last
        call    .digits                 ; the higher ones: every DIV is done before a digit
.last:                                  ; is written, so write_char may change BX
        pop     ax
        add     al, '0'
        ; on into write_char

; AL. Clobbers AX, BX.
write_char:
        mov     ah, 0Eh
        mov     bx, 0007h               ; page 0; light grey in a graphics mode
        int     10h
        ret
