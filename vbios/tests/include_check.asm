; Both routines %included into one 16-bit ROM-like source, called one after the other.
bits 16
org 0

start:
        call    unpack_small
        call    unpack_fast
        retf

%include "unpack_small.asm"
%include "unpack_fast.asm"
