; Both routines %included into one 16-bit ROM-like source, called one after the other. The
; host is for the 80286: after the includes, its own instructions of that level still assemble.
cpu 286
bits 16
org 0

start:
        call    unpack_small
        call    unpack_fast
        push    0C000h                  ; PUSH immediate: 80186 and later
        pop     ds
        retf

%include "unpack_small.asm"
%include "unpack_fast.asm"

        push    0C000h                  ; after the includes too
        retf
