; A boot sector that shows how POST left the PC: it writes INT 12h's answer (the base memory
; in KB) to the debug port E9h as "int12=XXXX" and a line end, draws the 256 codes at rows
; 8..15, columns 8..39 in attribute 07h through the video BIOS, so that a screen holds every
; glyph, hides the cursor, so that a screen never depends on its blink, writes '!' and halts.
cpu 8086
bits 16
org 7C00h

debug_port      equ 0E9h

        cld
        push    cs
        pop     ds
        int     12h
        xchg    ax, bx
        mov     si, int12_text
.text:  lodsb
        out     debug_port, al
        cmp     al, '='
        jne     .text
        mov     cx, 4
.digit: push    cx
        mov     cl, 4
        rol     bx, cl
        mov     al, bl
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     .put
        add     al, 'A' - '9' - 1
.put:   out     debug_port, al
        pop     cx
        loop    .digit
        mov     al, 10
        out     debug_port, al

        xor     bp, bp                  ; the code drawn
.grid:  mov     ax, bp
        mov     cl, 5
        shr     ax, cl
        add     al, 8
        mov     dh, al                  ; row 8 + code / 32
        mov     ax, bp
        and     al, 31
        add     al, 8
        mov     dl, al                  ; column 8 + code % 32
        mov     ah, 2
        xor     bh, bh
        int     10h
        mov     ax, bp
        mov     ah, 9
        mov     bx, 7
        mov     cx, 1
        int     10h
        inc     bp
        cmp     bp, 256
        jb      .grid
        mov     ah, 1
        mov     cx, 2000h               ; no cursor
        int     10h
        mov     al, '!'
        out     debug_port, al
.halt:  cli
        hlt
        jmp     .halt

int12_text:     db "int12="

        times 510 - ($ - $$) db 0
        dw      0AA55h
