; A boot sector for the video BIOS font tests. It asks the video BIOS where its fonts are
; (INT 10h AX=1130h, BH = 02h..07h) and writes each answer to port E9h as "BH ES:BP" and a line
; end. Then it shows every code 00h..FFh (code c at row 8 + c / 32, column 8 + c mod 32, through
; INT 10h AH=02h and AH=09h, attribute 07h) in one screen after another, writes "<a>", "<b>",
; ... to port E9h when each is drawn, and waits for a key before the next. After the last one
; it writes "!" and halts.
;   <a> the mode the BIOS left at boot    <e> mode 12h with AX=1123h (8x8 graphics font)
;   <b> mode 3 (AH=00h)                   <f> mode 12h with AX=1122h (8x14)
;   <c> mode 3, then AX=1112h (80 x 50)   <g> mode 12h with AX=1124h (8x16)
;   <d> mode 3, then AX=1111h (80 x 28)
cpu 8086
bits 16
org 0x7C00

start:
    cli
    xor ax, ax
    mov ds, ax
    mov ss, ax
    mov sp, 0x7C00
    sti
    cld
.ask:
    mov bh, [font_code]
    mov ax, 0x1130
    int 0x10
    mov al, [font_code]
    call put_hex_byte
    mov al, ' '
    out 0xE9, al
    mov ax, es
    call put_hex_word
    mov al, ':'
    out 0xE9, al
    mov ax, bp
    call put_hex_word
    mov al, 10
    out 0xE9, al
    inc byte [font_code]
    cmp byte [font_code], 8
    jb .ask

    mov si, screens
.screen:
    mov ax, [si]
    mov bx, [si + 2]
    call video_call
    mov ax, [si + 4]
    mov bx, [si + 6]
    call video_call
    add si, 8
    call draw_codes
    mov al, '<'
    out 0xE9, al
    mov al, [marker]
    out 0xE9, al
    inc byte [marker]
    mov al, '>'
    out 0xE9, al
    xor ah, ah
    int 0x16
    cmp si, screens_end
    jb .screen
    mov al, '!'
    out 0xE9, al
.halt:
    hlt
    jmp .halt

; INT 10h with AX and BX, unless AX is 0 (no call). Keeps SI.
video_call:
    test ax, ax
    jz .none
    push si
    int 0x10
    pop si
.none:
    ret

; Every code in its cell, then the cursor to the top left, away from the codes.
draw_codes:
    push si
    xor di, di
.code:
    mov ax, di
    mov dh, al
    mov cl, 5
    shr dh, cl
    add dh, 8
    mov dl, al
    and dl, 31
    add dl, 8
    mov ah, 0x02
    xor bh, bh
    int 0x10
    mov ax, di
    mov ah, 0x09
    mov bx, 0x0007
    mov cx, 1
    int 0x10
    inc di
    cmp di, 256
    jb .code
    mov ah, 0x02
    xor bh, bh
    xor dx, dx
    int 0x10
    pop si
    ret

; AX, then AL, as hexadecimal digits on port E9h.
put_hex_word:
    push ax
    mov al, ah
    call put_hex_byte
    pop ax
put_hex_byte:
    push ax
    mov cl, 4
    shr al, cl
    call put_hex_digit
    pop ax
    and al, 0x0F
put_hex_digit:
    add al, '0'
    cmp al, '9'
    jbe .out
    add al, 'A' - '9' - 1
.out:
    out 0xE9, al
    ret

font_code: db 2
marker: db 'a'
; Each screen: two INT 10h calls as AX, BX (AX = 0: none).
screens:
    dw 0, 0, 0, 0
    dw 0x0003, 0, 0, 0
    dw 0x0003, 0, 0x1112, 0
    dw 0x0003, 0, 0x1111, 0
    dw 0x0012, 0, 0x1123, 2
    dw 0x0012, 0, 0x1122, 2
    dw 0x0012, 0, 0x1124, 2
screens_end:

    times 510 - ($ - $$) db 0
    dw 0xAA55
