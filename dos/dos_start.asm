; The start of the three DOS programs, linked first in place of bcc's crt0 (as crtdos.o):
; DOS 2.0 or later; DS = ES = SS = the data segment (CS + __segoff paragraphs); the static
; data (__edata..__end) zeroed; the stack at the top of the 64 KB data segment, or of the
; memory DOS gave if that ends below; argc and argv from the command tail (words between
; spaces and tabs, argv[0] empty); the program's dos_main called (a main of another name,
; for which bcc asks no argv of its own library), its result the exit status.
; It checks first that DOS gave room for the static data and a stack of stack_bytes above
; them: bcc's start puts the stack at the top of what DOS gave, among the tables when that is
; too little, and goes wrong there before main can look. Then the program's no_memory_text
; (zero-ended, with its own CR LF) and its no_memory_status end the run.
cpu 8086
extern _dos_main, __segoff, __edata, __end, _no_memory_text, _no_memory_status

stack_bytes equ 1024
max_arguments equ 32

section .text
; ld86 starts a program at _main where no object marks an entry, as NASM cannot: so that is
; this code's name too.
global startup, _main
startup:
_main:
    mov ah, 30h
    int 21h
    cmp al, 2
    jae .dos_2
    int 20h                     ; DOS 1 has no handles
.dos_2:
    mov dx, cs
    add dx, __segoff            ; the data segment's paragraph
    ; Paragraphs the data segment needs: the static data and a stack above it.
    mov ax, __end
    add ax, stack_bytes + 15
    jc .whole
    mov cl, 4
    shr ax, cl
    jmp .needed
.whole:
    mov ax, 1000h
.needed:
    add ax, dx                  ; the paragraph above what is needed
    jc .too_little
    mov bx, [2]                 ; the paragraph above the memory DOS gave (PSP:2)
    cmp bx, ax
    jb .too_little
    ; The stack at the top of the segment, or of the memory if that ends below.
    mov ax, dx
    add ax, 1000h
    jc .top_set
    cmp ax, bx
    jae .top_set
    mov bx, ax
.top_set:
    push bx
    mov ax, cs
    sub bx, ax
    mov ah, 4Ah                 ; keep that much of the block (ES = PSP), give back the rest
    int 21h
    pop bx
    sub bx, dx
    mov cl, 4
    shl bx, cl                  ; bytes from the data segment's start; 0 for 64 KB
    sub bx, 2
    mov ax, es                  ; the PSP
    cli
    mov ss, dx
    mov sp, bx
    sti
    mov ds, dx
    mov es, dx
    cld
    mov [psp], ax
    mov di, __edata
    mov cx, __end
    sub cx, di
    xor al, al
    rep stosb
    ; argv from the command tail at PSP:81h (its length at 80h): words between spaces and tabs.
    push ds
    mov ds, [psp]
    mov si, 80h
    lodsb
    xor ah, ah
    mov cx, ax
    mov di, arguments
    rep movsb
    pop ds
    xor al, al
    stosb
    mov si, arguments
    mov bx, argv + 2            ; argv[0] is "", DOS 2 has no program name to give
    mov word [argv], empty
    mov cx, 1                   ; argc
.skip:
    lodsb
    cmp al, ' '
    je .skip
    cmp al, 9
    je .skip
    cmp al, 13
    je .parsed
    test al, al
    jz .parsed
    cmp cx, max_arguments - 1
    jae .parsed
    lea ax, [si-1]
    mov [bx], ax
    add bx, 2
    inc cx
.word:
    lodsb
    cmp al, ' '
    je .word_end
    cmp al, 9
    je .word_end
    cmp al, 13
    je .last_end
    test al, al
    jnz .word
.last_end:
    mov byte [si-1], 0
    jmp .parsed
.word_end:
    mov byte [si-1], 0
    jmp .skip
.parsed:
    mov word [bx], 0
    mov ax, argv
    push ax
    push cx
    call _dos_main
    mov ah, 4Ch
    int 21h

.too_little:
    mov ds, dx                  ; the text is in the data segment, loaded with the program
    mov si, _no_memory_text
    mov dx, si
    xor cx, cx
.count:
    lodsb
    test al, al
    jz .counted
    inc cx
    jmp .count
.counted:
    mov bx, 1
    mov ah, 40h
    int 21h
    mov al, [_no_memory_status]
    mov ah, 4Ch
    int 21h

section .data
empty: db 0

section .bss
psp:       resw 1
argv:      resw max_arguments + 1
arguments: resb 130
