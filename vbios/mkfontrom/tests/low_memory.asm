; An option ROM for the boot tests, run before a font ROM: it lowers the base memory size in
; the BIOS data area (40:13h) to the KB in its word at offset 6, as other ROMs that take
; memory do. The test sets the word, pads the image to a block and fixes its sum.
cpu 8086
bits 16
org 0

%include "pc_facts.asm"

        db      55h, 0AAh, 0
        jmp     short init
        nop
memory_kb:      dw 0

init:
        push    ax
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     ax, [cs:memory_kb]
        mov     [bios_data * 16 + base_memory_kb], ax
        pop     ds
        pop     ax
        retf
