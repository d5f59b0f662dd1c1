; The routine that -Droutine="file.asm" names, with the defines of its own build, and then an
; instruction that the 8086 lacks: the build refuses it.
bits 16
org 0

%include routine
        push    1                       ; PUSH immediate: 80186 and later
