; The DOS calls the three programs make, for bcc's small model: arguments on the stack
; (pushed right to left, removed by the caller), int results in AX, long results in BX:AX
; (BX the high word). BP, SI, DI, DS and ES are kept. Handles and functions of DOS 2.0
; only, so the programs run on any DOS. Assembled for the 8086.
cpu 8086
section .text

global _dos_open, _dos_create, _dos_close, _dos_read, _dos_write, _dos_write_far
global _dos_seek, _dos_device_info, _dos_last_error, _dos_truename, _far_byte

; The DOS error code of the last call that failed (AX after CF set).
section .data
last_error: dw 0
section .text

%macro enter_call 0
    push bp
    mov bp, sp
%endmacro

; AX = result of the INT 21h just made, or -1 when it set the carry.
%macro leave_call 0
    jnc %%ok
    mov [last_error], ax
    mov ax, -1
%%ok:
    pop bp
    ret
%endmacro

; int dos_open(const char* name, int access): access 0 read, 1 write, 2 both; a handle or -1.
_dos_open:
    enter_call
    mov dx, [bp+4]
    mov al, [bp+6]
    mov ah, 3Dh
    int 21h
    leave_call

; int dos_create(const char* name): created, or emptied if it exists; a handle or -1.
_dos_create:
    enter_call
    mov dx, [bp+4]
    xor cx, cx
    mov ah, 3Ch
    int 21h
    leave_call

; int dos_close(int handle): 0 or -1.
_dos_close:
    enter_call
    mov bx, [bp+4]
    mov ah, 3Eh
    int 21h
    jc .failed
    xor ax, ax
.failed:
    leave_call

; int dos_read(int handle, void* buffer, unsigned count): bytes read (fewer at the end of
; the file), or -1. Counts up to 32767.
_dos_read:
    enter_call
    mov bx, [bp+4]
    mov dx, [bp+6]
    mov cx, [bp+8]
    mov ah, 3Fh
    int 21h
    leave_call

; int dos_write(int handle, const void* buffer, unsigned count): bytes written (fewer when
; the disk is full), or -1. Counts up to 32767.
_dos_write:
    enter_call
    mov bx, [bp+4]
    mov dx, [bp+6]
    mov cx, [bp+8]
    mov ah, 40h
    int 21h
    leave_call

; int dos_write_far(int handle, unsigned segment, unsigned offset, unsigned count): as
; dos_write, from segment:offset.
_dos_write_far:
    enter_call
    push ds
    mov bx, [bp+4]
    mov dx, [bp+8]
    mov cx, [bp+10]
    mov ds, [bp+6]
    mov ah, 40h
    int 21h
    pop ds
    leave_call

; long dos_seek(int handle, long offset, int origin): origin 0 start, 1 here, 2 end; the new
; position, or -1.
_dos_seek:
    enter_call
    mov bx, [bp+4]
    mov dx, [bp+6]
    mov cx, [bp+8]
    mov al, [bp+10]
    mov ah, 42h
    int 21h
    jc .failed
    mov bx, dx
    pop bp
    ret
.failed:
    mov [last_error], ax
    mov ax, -1
    mov bx, ax
    pop bp
    ret

; int dos_device_info(int handle): the handle's device word (bit 7: a character device), or -1.
_dos_device_info:
    enter_call
    mov bx, [bp+4]
    mov ax, 4400h
    int 21h
    jc .failed
    mov ax, dx
    and ax, 7FFFh               ; never -1
.failed:
    leave_call

; int dos_truename(const char* name, char* full): the canonical full name (128 bytes) of a
; file, DOS 3 and later; -1 where DOS cannot tell it.
_dos_truename:
    enter_call
    push si
    push di
    push es
    push ds
    pop es
    mov si, [bp+4]
    mov di, [bp+6]
    mov ah, 60h
    stc                          ; DOS 2 answers an unknown call with AL = 0 and no carry
    int 21h
    jc .failed
    cmp byte [di], 0
    jne .named
    stc
    jmp .failed
.named:
    xor ax, ax
.failed:
    pop es
    pop di
    pop si
    leave_call

; int dos_last_error(void)
_dos_last_error:
    mov ax, [last_error]
    ret

; unsigned far_byte(unsigned segment, unsigned offset): the byte at segment:offset.
_far_byte:
    enter_call
    push es
    mov es, [bp+4]
    mov bx, [bp+6]
    mov al, [es:bx]
    xor ah, ah
    pop es
    pop bp
    ret
