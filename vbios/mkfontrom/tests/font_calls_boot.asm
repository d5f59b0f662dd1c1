; A boot sector for the boot tests that makes the INT 10h calls a DOS program makes to get the
; BIOS's fonts, after POST, as the system boots from it: each of its steps makes a call or
; two, draws the code grid in the mode it leaves (in text memory, as the --show code draws it;
; in a graphics mode by AH=02h and AH=09h, at the same rows and columns), writes on port E9h
; where INT 43h and INT 1Fh point and the step's letter and '!', and waits for a key.
; First it writes INT 12h and the answers of AX=1130h for BH=02h..07h.
; Port E9h: "027Ah C000:83C0 ..." (words in hex, each and a blank), a line end, then for
; each step "SSSS:OOOO SSSS:OOOO A!" (INT 43h, INT 1Fh, the letter).
cpu 8086
bits 16
org 7C00h

%include "font_rom_defs.asm"

text_grid       equ 1                   ; a step's drawing: the grid in text memory,
graphics_grid   equ 2                   ; or through the BIOS in a graphics mode

start:
        xor     ax, ax
        mov     ds, ax
        mov     ss, ax
        mov     sp, 7C00h
        cld
        int     12h
        call    hex
        mov     bh, 02h
.info:
        push    bx
        mov     ax, 1130h
        int     10h
        mov     ax, bp
        call    far_pointer
        pop     bx
        inc     bh
        cmp     bh, 08h
        jb      .info
        mov     al, 10
        out     debug_port, al
        mov     si, steps
        mov     dl, 'A'                 ; the next step's letter
.step:
        lodsw
        or      ax, ax
        jz      .end
        mov     bx, [si]
        push    si
        push    dx
        int     10h
        pop     dx
        pop     si
        lodsw
        lodsw                           ; the drawing
        or      ax, ax
        jz      .step                   ; a call before the step's next one
        push    si
        push    dx
        cmp     al, text_grid
        jne     .graphics
        call    draw_text
        jmp     .drawn
.graphics:
        call    draw_graphics
.drawn:
        les     ax, [43h * 4]
        call    far_pointer
        les     ax, [1Fh * 4]
        call    far_pointer
        pop     dx
        mov     al, dl
        out     debug_port, al
        inc     dx
        mov     al, '!'
        out     debug_port, al
        push    dx
        xor     ah, ah
        int     16h
        pop     dx
        pop     si
        jmp     .step
.end:
        hlt
        jmp     .end

; ES:AX to the port, as "SSSS:OOOO ". Clobbers AX, CX, BP.
far_pointer:
        mov     bp, ax
        mov     ax, es
        call    hex_digits
        mov     al, ':'
        out     debug_port, al
        mov     ax, bp
        ; on into hex

; AX to the port in four hex digits and a blank. Clobbers AX, CX.
hex:
        call    hex_digits
        mov     al, ' '
        out     debug_port, al
        ret

hex_digits:
        mov     cx, 4
.digit:
        push    cx
        mov     cl, 4
        rol     ax, cl
        pop     cx
        push    ax
        and     al, 0Fh
        add     al, 90h
        daa
        adc     al, 40h
        daa
        out     debug_port, al
        pop     ax
        loop    .digit
        ret

; The grid from row 8 (row 4 in a mode of fewer than 16 rows), column 8, in text memory.
draw_text:
        mov     di, (grid_row * screen_columns + grid_column) * 2
        cmp     byte [bios_data * 16 + last_row], grid_row + 8 - 1
        jae     .first_row
        mov     di, (short_grid_row * screen_columns + grid_column) * 2
.first_row:
        mov     ax, 0B800h
        mov     es, ax
        mov     ax, 0700h
.row:
        mov     cx, 32
.cell:
        stosw
        inc     al
        loop    .cell
        add     di, (screen_columns - 32) * 2
        or      al, al
        jnz     .row
        ret

; The grid from row 8, column 8, written by the BIOS in light grey.
draw_graphics:
        xor     si, si                  ; the code
.code:
        mov     ax, si
        mov     dh, al
        mov     cl, 5
        shr     dh, cl
        add     dh, grid_row
        and     al, 1Fh
        add     al, grid_column
        mov     dl, al
        mov     ah, 02h
        xor     bh, bh
        int     10h                     ; the cursor to row DH, column DL
        mov     ax, si
        mov     ah, 09h
        mov     bx, 0007h
        mov     cx, 1
        int     10h
        inc     si
        cmp     si, 256
        jb      .code
        ret

; The steps: AX and BX of a call, then the drawing after it (0: none, the next call follows).
steps:
        dw      0003h, 0000h, text_grid         ; A: mode 3, 8x16
        dw      1112h, 0000h, text_grid         ; B: the BIOS's 8x8, 50 rows
        dw      1111h, 0000h, text_grid         ; C: its 8x14, 28 rows
        dw      1101h, 0000h, text_grid         ; D: its 8x14 again, the rows kept
        dw      1114h, 0000h, text_grid         ; E: its 8x16
        dw      0010h, 0000h, graphics_grid     ; F: mode 10h, 640x350 in 8x14
        dw      1122h, 0002h, graphics_grid     ; G: the 8x14 for graphics, 25 rows
        dw      0012h, 0000h, 0
        dw      1124h, 0002h, graphics_grid     ; H: mode 12h, the 8x16 for graphics
        dw      0013h, 0000h, 0
        dw      1123h, 0002h, graphics_grid     ; I: mode 13h, the 8x8 for graphics
        dw      0

        times   510 - ($ - $$) db 0
        db      55h, 0AAh
