; The init code of a packed video BIOS: the first image of the ROM file becomes this code
; followed by the whole original image packed by the optimal parser, so the ROM takes about
; half its blocks. The system BIOS checks the packed image's sum, copies it to its shadow of
; the option ROM area and calls offset 3. This code then
;   1. takes base memory for the unpacked image by lowering 40:13h (KB), the standard way;
;   2. unpacks the original image there (unpack_small, or unpack_fast when FAST is defined);
;   3. puts the tail below (on the BIOS's stack) and goes on there, as its own copy is about
;      to be overwritten: the tail copies the image over the ROM's shadow copy at CS:0,
;      zeroes the bytes the image took in the borrowed memory and gives the memory back,
;      and enters the original init at offset 3 through IRET, with every register, the
;      flags and SS:SP as the BIOS passed them.
; The system BIOS must let the ROM area be written during init and read the size byte again
; afterwards (SeaBIOS does): the original image is larger than the packed one, and its own
; size byte says how much of the area to keep.
;
; The packer fills in the block count, the pointers at 18h and 1Ah, and the numbers at
; image_kb_at_1, image_kb_at_2 and image_words_at, which the build hands it from this code's
; map; the stream follows the tail, at stream.
; Size: 181 bytes with unpack_small, 269 with unpack_fast. Stack: 64
; bytes below the BIOS's SP (the saved registers and IRET frame, the tail, its far address,
; 4 bytes for the unpacker). Limits: the image is at most 127 blocks, so the stream and the
; image each lie within one segment; the base memory must hold the image during POST.
cpu 8086
bits 16
org 0
%ifdef map_file
[map symbols map_file]                  ; where the packer puts its numbers, for the build
%endif

%ifdef FAST
%define unpack unpack_fast
%else
%define unpack unpack_small
%endif

%include "pc_facts.asm"
bios_data_kb    equ bios_data * 16 + base_memory_kb     ; 0:413h, the base memory size in KB

        db      55h, 0AAh
        db      0                       ; block count: the packed image's
init:                                   ; offset 3, called far by the system BIOS
        pushf                           ; the IRET frame: the flags and CS here, and the
        push    cs                      ; tail's last word below them as IP
        sub     sp, tail_bytes          ; the tail's place
        push    di
        mov     di, sp
        push    si
        push    cx
        push    ds
        push    es
        push    ax
        push    bx
        push    dx
        push    bp
        cld
        scasw                           ; DI + 2 in one byte (ES:DI is only read): the tail's place
        push    ss                      ; the tail's far address, for the RETF below
        jmp     short .pointers_passed
%if ($ - $$) != 18h
%error "the PCI and PnP pointers must be at 18h and 1Ah"
%endif
        dw      0                       ; the PCI data structure (the packer sets it)
        dw      0                       ; the PnP header
.pointers_passed:
        push    di
        push    ss
        pop     es
        push    cs
        pop     ds
        mov     si, tail
        mov     cx, tail_bytes / 2
        rep     movsw                   ; DS:SI = the stream, which follows the tail
        mov     es, cx
        sub     word [es:bios_data_kb], byte 0
image_kb_at_1   equ $ - 1               ; the KB the image takes
        mov     ax, [es:bios_data_kb]
        mov     cl, 6
        shl     ax, cl                  ; KB to paragraphs
        mov     es, ax
        xor     di, di
        call    unpack
        push    es
        push    ds
        pop     es                      ; ES = the ROM
        pop     ds                      ; DS = the unpacked image
        xor     si, si
        xor     di, di
        mov     cx, 0
image_words_at  equ $ - 2
        retf

%ifdef FAST
%include "unpack_fast.asm"
%else
%include "unpack_small.asm"
%endif

; Copied to the stack below the IRET frame, and run there, with DS:SI on the unpacked image,
; ES:DI on the ROM's copy at CS:0 and CX the image's length in words.
tail:
        push    cx
        rep     movsw                   ; the image over the ROM's copy
        xchg    ax, cx                  ; AX = 0
        pop     cx
        push    ds
        pop     es
        xor     di, di
        rep     stosw                   ; nothing of the image stays in base memory
        mov     ds, ax
        add     word [bios_data_kb], byte 0
image_kb_at_2   equ $ - 1
        cli                             ; the stack pointer passes the tail here
        pop     bp
        pop     dx
        pop     bx
        pop     ax
        pop     es
        pop     ds
        pop     cx
        pop     si
        pop     di
        add     sp, tail_bytes - 2
        iret
        dw      rom_init_offset         ; the frame's IP: the original init entry
tail_bytes      equ $ - tail
rom_init_offset equ 3
%if tail_bytes % 2
%error "the tail is copied word by word"
%endif

stream:
