; A stand-in for the video BIOS's INT 10h, for running the resident font ROM in an emulator.
; Each call is written to a log at 6000:0000 (a word count, then 16 bytes a call: AX, BX,
; CX, DX, BP, ES as called, the flags on entry, the call's number from 1), and then has an
; effect on the BIOS data area as a VGA BIOS's would, and leaves marks in the registers it
; may change, so that a caller can tell whose answer it got:
; - AH=00h: mode AL & 7Fh in 40:49h, its character height in 40:85h (16 for modes 0..3,
;   11h and 12h, 14 for modes 7, 0Fh and 10h, 8 for the others);
; - AX=1111h, 1112h, 1114h: 40:85h = 14, 8, 16 (AX=1101h, 1102h, 1104h change nothing);
; - AX=1130h: ES:BP = F000:1000h + 100h x BH, CX = 40:85h, DX = 0018h;
; - every other AH=00h or 11h call: AX..BP = AA00h, BB00h, CC00h, DD00h, 5100h, D100h,
;   BE00h plus the call's number, also after a mode set;
; - AX=4F02h (VBE set mode), as QEMU's VGA BIOS does it: the mode is BX's bits 0..8 (bit 15
;   keeps the memory, bit 14 asks for the linear framebuffer); a VGA mode (below 100h) is set
;   as AH=00h sets it, a VBE graphics mode puts FFh in 40:49h and leaves 40:85h; then the
;   marks, but AX = 004Fh. The VBE text modes 108h..10Ch fail: AX = 014Fh, nothing else;
; - anything else: nothing.
; Returns with IRET.
cpu 8086
bits 16
org 0

log_segment     equ 6000h

int10:
        push    bp
        mov     bp, sp                  ; [bp] = the caller's BP
        pushf                           ; [bp - 2] = the flags on entry
        push    ds
        push    di
        push    cx
        mov     di, log_segment
        mov     ds, di
        mov     di, [0]
        inc     word [0]
        mov     cl, 4
        shl     di, cl
        add     di, 16
        mov     [di], ax
        mov     [di + 2], bx
        pop     cx
        mov     [di + 4], cx
        mov     [di + 6], dx
        push    word [bp]
        pop     word [di + 8]
        mov     [di + 10], es
        push    word [bp - 2]
        pop     word [di + 12]
        push    word [0]
        pop     word [di + 14]          ; the call's number
        mov     di, [0]                 ; kept for the marks
        push    di
        xor     di, di
        mov     ds, di                  ; the BIOS data area at 0:400h
        pop     di
        cmp     ah, 00h
        je      .mode
        cmp     ax, 4F02h
        je      .vbe_mode
        cmp     ah, 11h
        jne     .done
        cmp     al, 30h
        je      .info
        test    al, 10h
        jz      .marked                 ; AX=1101h..1104h change no height
        push    ax
        and     al, 0Fh
        mov     ah, 14
        cmp     al, 1
        je      .height
        mov     ah, 8
        cmp     al, 2
        je      .height
        mov     ah, 16
        cmp     al, 4
        je      .height
        pop     ax
        jmp     .marked
.height:
        mov     [485h], ah
        pop     ax
        jmp     .marked
.vbe_mode:
        mov     ax, bx
        and     ax, 01FFh
        cmp     ax, 108h
        jb      .vbe_set
        cmp     ax, 10Ch
        ja      .vbe_set
        mov     ax, 014Fh               ; no such mode
        jmp     .done
.vbe_set:
        cmp     ah, 0
        jne     .vbe_graphics
        call    .set_mode
        jmp     .vbe_marked
.vbe_graphics:
        mov     byte [449h], 0FFh
.vbe_marked:
        call    .marks
        mov     ax, 004Fh
        jmp     .done
.mode:
        call    .set_mode
.marked:
        call    .marks
        jmp     .done

; Mode AL & 7Fh in 40:49h, its character height in 40:85h.
.set_mode:
        and     al, 7Fh
        mov     [449h], al
        mov     ah, 16
        cmp     al, 3
        jbe     .mode_height
        cmp     al, 11h
        je      .mode_height
        cmp     al, 12h
        je      .mode_height
        mov     ah, 14
        cmp     al, 7
        je      .mode_height
        cmp     al, 0Fh
        je      .mode_height
        cmp     al, 10h
        je      .mode_height
        mov     ah, 8
.mode_height:
        mov     [485h], ah
        ret

; The registers AX..BP marked with the call's number in DI, the caller's BP and DI in the
; frame (the return address lies below it and is not touched).
.marks:
        mov     ax, di
        add     ax, 0D100h
        mov     [bp - 6], ax            ; DI, popped below
        mov     ax, di
        add     ax, 0BE00h
        mov     [bp], ax                ; BP, popped below
        mov     si, di
        add     si, 5100h
        mov     dx, di
        add     dx, 0DD00h
        mov     cx, di
        add     cx, 0CC00h
        mov     bx, di
        add     bx, 0BB00h
        mov     ax, di
        add     ax, 0AA00h
        ret
.info:
        mov     cx, 0F000h
        mov     es, cx
        mov     cl, bh
        xor     ch, ch
        mov     [bp], cx
        mov     cl, 8
        shl     word [bp], cl
        add     word [bp], 1000h
        mov     cx, [485h]
        mov     dx, 0018h
.done:
        pop     di
        pop     ds
        add     sp, 2                   ; the flags on entry
        pop     bp
        iret
