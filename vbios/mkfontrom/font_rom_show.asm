; The --show code that both font ROMs carry when built with it (with_show): the grid and the
; report on the debug port. DS = the ROM's segment on entry to each; glyph_height and
; show_flag are the ROM's parameter bytes.

key_line_rows   equ 4                   ; the line that asks for a key: rows above the grid

; Shows the codes in the font of the ROM's height (glyph_height), or with show_heights in each
; of the three heights in turn: 8, 14, then 16 lines.
; Clobbers AX, BX, CX, DX, SI, DI, BP, ES.
show_codes:
        mov     bl, [glyph_height]
        test    byte [show_flag], show_heights
        jz      show_height
        mov     bl, 8
        call    show_height
        mov     bl, 14
        call    show_height
        mov     bl, 16
        ; on into show_height

; The codes in the font of the height BL. With show_calls first calls INT 10h as a program
; would: AX=0003h (mode 3), then the BIOS's own font of the height (AX=1114h for 16, 1111h
; for 14, 1112h for 8), and writes to the debug port what INT 12h and INT 10h AX=1130h (BH =
; the height's code) answer, as "int12=027Bh font=9EC0:0120h" and a line end. A height of
; which the BIOS has no font gets neither call (a mode set would put the BIOS's font of
; another height in place of this one for good) and "font=none". Then writes every code
; 00h..FFh into text memory, 32 to a row in 8 rows from row 8, or from row 4 where the mode has
; fewer than 16 rows (40:84h + 1; 12 at least, 400 / 32 in mode 3), so that every code is on
; the screen; beside them the rows' first codes and above them the columns' in hex, and above
; those the line that asks for a key. Writes '!' to the debug port, and waits for a key so the
; screen stays still. Clobbers AX, BX, CX, DX, SI, DI, BP, ES.
show_height:
        push    bx                      ; the height, in BL, read again with POP and PUSH
        test    byte [show_flag], show_calls
        jz      .draw
        call    height_code             ; AH = the font's load call, BH = its 1130h code
        or      ah, ah
        jz      .loaded
        push    ax
        mov     ax, 0003h
        int     10h
        pop     ax
        mov     al, ah
        mov     ah, 11h
        xor     bl, bl
        int     10h
.loaded:
        mov     si, memory_text
        call    debug_text
        int     12h
        call    debug_hex
        mov     si, font_text
        call    debug_text
        pop     bx
        push    bx
        call    height_code
        or      bh, bh
        jnz     .ask
        mov     si, none_text
        call    debug_text
        jmp     .reported
.ask:
        mov     ax, 1130h
        int     10h
        mov     ax, es
        call    debug_hex
        mov     al, ':'
        out     debug_port, al
        mov     ax, bp
        call    debug_hex
        mov     al, 'h'
        out     debug_port, al
.reported:
        mov     al, 10
        out     debug_port, al
.draw:
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     di, (grid_row * screen_columns + grid_column) * 2
        cmp     byte [bios_data * 16 + last_row], grid_row + 8 - 1
        jae     .first_row              ; 16 rows or more
        mov     di, (short_grid_row * screen_columns + grid_column) * 2
.first_row:
        mov     ax, 0B800h
        cmp     byte [bios_data * 16 + video_mode], 7
        pop     ds
        jne     .colour
        mov     ax, 0B000h              ; the monochrome text buffer
.colour:
        mov     es, ax
        pop     bx
        push    bx
        push    di                      ; the grid's first cell
        sub     di, key_line_rows * screen_columns * 2
        mov     si, key_text
        call    put_text                ; "mkfontrom: 8x"
        mov     al, bl
        aam                             ; AH = the height's tens, AL = its units
        or      ah, ah
        jz      .units
        xchg    al, ah
        call    put_digit
        xchg    al, ah
.units:
        call    put_digit
        call    put_text                ; the rest of the line, after key_text
        pop     di
        push    di
        mov     ax, 0700h + '0'
        mov     [es:di - 2 * screen_columns * 2], ax
        mov     al, '1'
        mov     [es:di - 2 * screen_columns * 2 + 16 * 2], ax
        sub     di, screen_columns * 2
        xor     cx, cx
.column:                                ; the columns' low digits, 0..F twice
        mov     al, cl
        call    put_digit
        inc     cx
        cmp     cl, 32
        jb      .column
        pop     di
        mov     ax, 0700h               ; attribute 07h, code 00h
.row:
        push    ax
        mov     cl, 4
        shr     al, cl
        sub     di, 3 * 2
        call    put_digit               ; the row's first code: its high digit, then 0
        mov     al, 0
        call    put_digit
        inc     di
        inc     di
        pop     ax
        mov     cx, 32
.cell:
        stosw
        inc     al
        loop    .cell
        add     di, (screen_columns - 32) * 2
        or      al, al                  ; 0 again after code FFh
        jnz     .row
        pop     bx
        mov     al, '!'
        out     debug_port, al
        xor     ah, ah
        int     16h
        ret

; Writes the hex digit of AL's low 4 bits at ES:DI in attribute 07h; DI past it. Keeps AH.
put_digit:
        push    ax
        and     al, 0Fh
        add     al, 90h                 ; 0..9 to 90h..99h, 0Ah..0Fh to 9Ah..9Fh
        daa                             ; 90h..99h, and 00h..05h with CF
        adc     al, 40h
        daa                             ; '0'..'9', 'A'..'F'
        mov     ah, 07h
        stosw
        pop     ax
        ret

; Writes the NUL-terminated text at CS:SI at ES:DI in attribute 07h; SI ends one past the NUL,
; DI past the text. Clobbers AX.
put_text:
        mov     ah, 07h
.next:
        cs      lodsb
        or      al, al
        jz      .done
        stosw
        jmp     .next
.done:
        ret

; For the height BL: AH = AL of the BIOS's own font's load call (14h, 11h, 12h) and BH =
; the height's code for AX=1130h (06h, 02h, 03h); both 0 for other heights. Clobbers AL.
height_code:
        mov     bh, bl
        mov     ax, 1406h
        cmp     bh, 16
        je      .code
        mov     ax, 1102h
        cmp     bh, 14
        je      .code
        mov     ax, 1203h
        cmp     bh, 8
        je      .code
        xor     ax, ax
.code:
        mov     bh, al
        ret

; The NUL-terminated text at DS:SI to the debug port. Clobbers AL, SI.
debug_text:
        lodsb
        or      al, al
        jz      .done
        out     debug_port, al
        jmp     debug_text
.done:
        ret

; AX to the debug port as four hex digits. Clobbers AX.
debug_hex:
        push    cx
        mov     cx, 4
.digit:
        push    cx
        mov     cl, 4
        rol     ax, cl
        pop     cx
        push    ax
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     .out
        add     al, 'A' - '0' - 10
.out:
        out     debug_port, al
        pop     ax
        loop    .digit
        pop     cx
        ret

memory_text:    db "int12=", 0
font_text:      db "h font=", 0
none_text:      db "none", 0
key_text:       db "mkfontrom: 8x", 0
                db " font. Press a key to go on", 0
