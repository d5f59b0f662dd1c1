; A DOS of the tests' own, for QEMU's PC: a boot sector and the few DOS 2.0 calls that the
; programs make, served from memory, so that a test can run a .COM against any ROM at C0000h
; and read what it left behind.
;
; The disk (raw, the first IDE disk), in 512-byte sectors:
;   0..7    this code (sector 0 is the boot sector)
;   8       the run's description (below)
;   ...     the program, the 128 KB planted at C0000h..DFFFFh, the one input file
; Description: "DOSM", then dwords at 4: program's first sector, program's bytes; 12: first
; sector of the 128 KB to plant at C0000h (0: plant nothing); 16: file's first sector, 20: its
; bytes (0: no file); 28: a byte, 1 when the file is read-only; 32: the file's name,
; upper case, zero-ended; 48: a dword, the most bytes a created or written file can hold
; (0: 128 KB), as a full disk; 52: a word, the paragraph above the program's memory (0:
; 8000h), as a PC with less memory; 64: the command tail as DOS has it at PSP:80h (a length byte,
; the text, CR).
;
; Memory: this code at 1000:0000; the input file at 20000h; a created file at 40000h (128 KB
; each); the program's PSP at 6000:0000, its memory up to 80000h; the console at 80000h.
; The ROM bytes are staged at 20000h, copied to C0000h after the i440FX's PAM registers have
; opened C0000h..DFFFFh for writing, and compared there.
;
; At the program's end (INT 21h AH=4Ch, INT 20h) everything goes out on port E9h:
;   "EXIT hh\n", "ICOUNT hhhhhhhh hhhhhhhh\n" (the instructions the machine ran from the
;   program's start to its end, and those of them spent in this code's INT 21h service), then
;   for each file "FILE NAME hhhhhhhh\n", its bytes and "\n" (the console is "CON"), "END\n";
; then QEMU is told to exit through isa-debug-exit at F4h. A call that is not served ends
; the run with "UNSERVED hh\n" and no EXIT line.
cpu 586                         ; RDTSC counts the instructions under -icount
bits 16
org 0

layer_segment   equ 1000h
staging_segment equ 2000h       ; the input file, and the ROM bytes before they are planted
created_segment equ 4000h
psp_segment     equ 6000h
memory_top      equ 8000h       ; paragraph after the program's memory
console_segment equ 8000h
env_segment     equ 5FF0h
description     equ 8 * 512     ; where sector 8 lands

slot_bytes      equ 20000h      ; 128 KB for each file
first_handle    equ 5
handle_count    equ 8

; --- sector 0: the boot sector --------------------------------------------------------
    jmp 07C0h:boot
boot:
    cli
    xor ax, ax
    mov ss, ax
    mov sp, 7C00h
    sti
    mov ax, cs
    mov ds, ax
    mov [boot_drive], dl
    mov si, boot_packet
    mov ah, 42h
    int 13h
    jc boot_failed
    mov dl, [boot_drive]
    jmp layer_segment:layer_start
boot_failed:
    hlt
    jmp boot_failed

boot_drive: db 0
boot_packet:                    ; sectors 0..15 to 1000:0000
    db 16, 0
    dw 16, 0, layer_segment
    dd 0, 0

    times 510 - ($ - $$) db 0
    dw 0AA55h

; --- the layer ----------------------------------------------------------------------------
; Disk packet for reads, and the slots: name (13 bytes), read-only flag, in use, bytes held.
packet:
    db 16, 0
packet_count:   dw 0
packet_offset:  dw 0
packet_segment: dw 0
packet_lba:     dd 0, 0

drive:          db 0
capacity:       dd slot_bytes

struc slot
    .name:      resb 13
    .read_only: resb 1
    .used:      resb 1
    .pad:       resb 1
    .bytes:     resd 1
    .segment:   resw 1
endstruc

slots:
input_slot:     istruc slot
                    at slot.segment, dw staging_segment
                iend
created_slot:   istruc slot
                    at slot.segment, dw created_segment
                iend
console_slot:   istruc slot
                    at slot.name, db "CON", 0
                    at slot.used, db 1
                    at slot.segment, dw console_segment
                iend
slot_count      equ 3

; Open handles: the slot's address (0: free) and the position.
handle_slot:    times handle_count dw 0
handle_position: times handle_count dd 0

start_count:    dd 0            ; TSC (instructions, under -icount shift=0) at the program's start
service_start:  dd 0
service_count:  dd 0            ; instructions spent in this code's INT 21h service

; Reads CX sectors from the disk sector EAX to DI:0000, 64 at a time.
read_sectors:
    pushad
.next:
    test cx, cx
    jz .done
    mov bx, cx
    cmp bx, 64
    jbe .count
    mov bx, 64
.count:
    mov [packet_count], bx
    mov word [packet_offset], 0
    mov [packet_segment], di
    mov [packet_lba], eax
    push eax
    mov si, packet
    mov dl, [drive]
    mov ah, 42h
    int 13h
    pop eax
    jc disk_failed
    movzx edx, bx
    add eax, edx
    sub cx, bx
    shl bx, 5                   ; 512 bytes = 20h paragraphs
    add di, bx
    jmp .next
.done:
    popad
    ret

disk_failed:
    mov si, text_disk_failed
    call say
    jmp quit

; Sends the zero-ended text at DS:SI to port E9h.
say:
    push ax
    push dx
    mov dx, 0E9h
.next:
    lodsb
    test al, al
    jz .done
    out dx, al
    jmp .next
.done:
    pop dx
    pop ax
    ret

; Sends EAX as CX hexadecimal digits (from the top digit of the 8).
say_hex:
    pushad
    mov dx, 0E9h
    mov ebx, eax
    mov ax, 8
    sub ax, cx
    shl ax, 2
    xchg ax, cx
    shl ebx, cl
    mov cx, ax
.digit:
    rol ebx, 4
    mov al, bl
    and al, 0Fh
    add al, '0'
    cmp al, '9'
    jbe .out
    add al, 'A' - '0' - 10
.out:
    out dx, al
    loop .digit
    popad
    ret

layer_start:
    mov ax, cs
    mov ds, ax
    mov es, ax
    mov [drive], dl
    cld
    cmp dword [description], "DOSM"
    jne disk_failed
    mov eax, [description + 48]
    test eax, eax
    jz .capacity_set
    mov [capacity], eax
.capacity_set:

    ; The ROM: staged, planted at C0000h, checked there.
    mov eax, [description + 12]
    test eax, eax
    jz .planted
    mov cx, 256
    mov di, staging_segment
    call read_sectors
    ; PAM1..PAM4 (config registers 5Ah..5Dh of the host bridge): read and write to RAM.
    mov dx, 0CF8h
    mov eax, 80000058h
    out dx, eax
    mov dx, 0CFEh
    mov ax, 3333h
    out dx, ax
    mov dx, 0CF8h
    mov eax, 8000005Ch
    out dx, eax
    mov dx, 0CFCh
    mov ax, 3333h
    out dx, ax
    mov bx, 0
.plant:
    push ds
    mov ax, staging_segment
    add ax, bx
    mov ds, ax
    mov ax, 0C000h
    add ax, bx
    mov es, ax
    xor si, si
    xor di, di
    mov cx, 4000h
    rep movsw
    xor si, si
    xor di, di
    mov cx, 4000h
    repe cmpsw
    pop ds
    jne .not_planted
    add bx, 800h
    cmp bx, 2000h
    jb .plant
    jmp .planted
.not_planted:
    mov si, text_not_planted
    call say
    jmp quit
.planted:
    push cs
    pop es

    ; The input file.
    mov eax, [description + 20]
    mov [input_slot + slot.bytes], eax
    test eax, eax
    jz .no_file
    add eax, 511
    shr eax, 9
    mov cx, ax
    mov eax, [description + 16]
    mov di, staging_segment
    call read_sectors
    mov si, description + 32
    mov di, input_slot + slot.name
    mov cx, 13
    rep movsb
    mov al, [description + 28]
    mov [input_slot + slot.read_only], al
    mov byte [input_slot + slot.used], 1
.no_file:

    ; The program, its PSP, an empty environment.
    mov eax, [description + 8]
    add eax, 511
    shr eax, 9
    mov cx, ax
    mov eax, [description + 4]
    mov di, psp_segment + 10h
    call read_sectors
    mov ax, psp_segment
    mov es, ax
    xor di, di
    mov ax, 20CDh               ; INT 20h at PSP:0
    stosw
    mov ax, [description + 52]
    test ax, ax
    jnz .top
    mov ax, memory_top
.top:
    stosw
    mov word [es:2Ch], env_segment
    mov si, description + 64
    mov di, 80h
    mov cx, 128
    rep movsb
    mov ax, env_segment
    mov es, ax
    mov dword [es:0], 0

    ; INT 20h and INT 21h come here.
    xor ax, ax
    mov es, ax
    cli
    mov word [es:20h * 4], int20
    mov word [es:20h * 4 + 2], cs
    mov word [es:21h * 4], int21
    mov word [es:21h * 4 + 2], cs
    sti

    rdtsc
    mov [start_count], eax
    mov ax, psp_segment
    mov ds, ax
    mov es, ax
    cli
    mov ss, ax
    mov sp, 0FFFEh
    sti
    push word 0
    xor ax, ax
    xor bx, bx
    xor cx, cx
    xor dx, dx
    xor si, si
    xor di, di
    xor bp, bp
    jmp psp_segment:0100h

; --- INT 21h ----------------------------------------------------------------------------
; The frame on the program's stack, from BP: ES, DS, then PUSHAD's EDI, ESI, EBP, ESP, EBX,
; EDX, ECX, EAX, then IP, CS, FLAGS.
frame_ds    equ 2
frame_si    equ 8
frame_bx    equ 20
frame_dx    equ 24
frame_cx    equ 28
frame_ax    equ 32
frame_flags equ 40

int20:
    mov ax, 4C00h
int21:
    pushad
    push ds
    push es
    mov bp, sp
    cld
    mov bx, cs
    mov ds, bx
    push eax
    push edx
    rdtsc
    mov [service_start], eax
    pop edx
    pop eax
    mov al, [ss:bp + frame_flags]
    mov [caller_flags], al
    mov ax, [ss:bp + frame_ax]
    and byte [ss:bp + frame_flags], 0FEh   ; carry clear unless a call fails
    cmp ah, 30h
    je get_version
    cmp ah, 4Ah
    je done                     ; resize: the program has its memory already
    cmp ah, 3Ch
    je create_file
    cmp ah, 3Dh
    je open_file
    cmp ah, 3Eh
    je close_file
    cmp ah, 3Fh
    je read_file
    cmp ah, 40h
    je write_file
    cmp ah, 42h
    je seek_file
    cmp ax, 4400h
    je device_info
    cmp ah, 4Ch
    je exit_program
    cmp ah, 60h
    je unknown_call
    mov si, text_unserved
    call say
    mov al, ah
    movzx eax, al
    mov cx, 2
    call say_hex
    mov si, text_line_end
    call say
    jmp quit

; DOS 2.0 answers a call it does not know with AL = 0 and the flags as they were.
unknown_call:
    mov al, [caller_flags]
    mov [ss:bp + frame_flags], al
    mov byte [ss:bp + frame_ax], 0
    jmp done

get_version:
    mov word [ss:bp + frame_ax], 0002h      ; DOS 2.00
    jmp done

failed:                         ; AX: the DOS error code
    mov [ss:bp + frame_ax], ax
    or byte [ss:bp + frame_flags], 1
done:
    push eax
    push edx
    rdtsc
    sub eax, [service_start]
    add [service_count], eax
    pop edx
    pop eax
    pop es
    pop ds
    popad
    iret

; SI = the slot named by the caller's DS:DX, or 0. Case is not told apart.
find_slot:
    push es
    mov es, [ss:bp + frame_ds]
    mov si, slots
    mov cx, slot_count
.slot:
    cmp byte [si + slot.used], 0
    je .other
    mov di, [ss:bp + frame_dx]
    xor bx, bx
.compare:
    mov al, [es:di]
    cmp al, 'a'
    jb .upper
    cmp al, 'z'
    ja .upper
    sub al, 'a' - 'A'
.upper:
    cmp al, [si + bx]
    jne .other
    test al, al
    jz .found
    inc di
    inc bx
    cmp bx, 13
    jb .compare
.other:
    add si, slot_size
    loop .slot
    xor si, si
.found:
    pop es
    ret

; AX = a free handle for the slot at SI, its position 0; carry set when none is free.
new_handle:
    xor bx, bx
.next:
    cmp word [handle_slot + bx], 0
    je .free
    add bx, 2
    cmp bx, handle_count * 2
    jb .next
    stc
    ret
.free:
    movzx ebx, bx
    mov [handle_slot + bx], si
    mov dword [handle_position + ebx * 2], 0
    mov ax, bx
    shr ax, 1
    add ax, first_handle
    clc
    ret

; BX = the caller's handle as an index * 2 into the tables, SI = its slot; carry set for a
; handle that is not open (the console's handles 0..4 are the console slot).
caller_handle:
    mov bx, [ss:bp + frame_bx]
    cmp bx, first_handle
    jb .console
    sub bx, first_handle
    cmp bx, handle_count
    jae .bad
    add bx, bx
    movzx ebx, bx
    mov si, [handle_slot + bx]
    test si, si
    jz .bad
    clc
    ret
.console:
    mov si, console_slot
    mov bx, -1
    clc
    ret
.bad:
    stc
    ret

create_file:
    call find_slot
    test si, si
    jnz .exists
    mov si, created_slot
    cmp byte [si + slot.used], 0
    jne .no_room
    ; the name, upper case
    push es
    mov es, [ss:bp + frame_ds]
    mov di, [ss:bp + frame_dx]
    xor bx, bx
.name:
    mov al, [es:di + bx]
    cmp al, 'a'
    jb .upper
    cmp al, 'z'
    ja .upper
    sub al, 'a' - 'A'
.upper:
    mov [si + bx], al
    inc bx
    test al, al
    jz .named
    cmp bx, 12
    jb .name
    mov byte [si + bx], 0
.named:
    pop es
    mov byte [si + slot.used], 1
    mov byte [si + slot.read_only], 0
.exists:
    cmp byte [si + slot.read_only], 0
    jne .denied
    mov dword [si + slot.bytes], 0
    call new_handle
    jc .no_room
    mov [ss:bp + frame_ax], ax
    jmp done
.denied:
    mov ax, 5
    jmp failed
.no_room:
    mov ax, 4
    jmp failed

open_file:
    call find_slot
    test si, si
    jz .missing
    test byte [ss:bp + frame_ax], 3
    jz .allowed
    cmp byte [si + slot.read_only], 0
    jne .denied
.allowed:
    call new_handle
    jc .no_room
    mov [ss:bp + frame_ax], ax
    jmp done
.missing:
    mov ax, 2
    jmp failed
.denied:
    mov ax, 5
    jmp failed
.no_room:
    mov ax, 4
    jmp failed

close_file:
    call caller_handle
    jc bad_handle
    cmp bx, -1
    je done
    mov word [handle_slot + bx], 0
    jmp done

bad_handle:
    mov ax, 6
    jmp failed

; Copies CX bytes between the caller's DS:DX and the slot at SI from the position EDI
; (the slot side as a linear address made into segment:offset); DIRECTION 0 reads (slot to
; caller), 1 writes.
copy_bytes:
    push ds
    push es
    movzx eax, word [si + slot.segment]
    shl eax, 4
    add eax, edi
    mov edi, eax
    shr eax, 4
    and di, 0Fh
    mov si, [ss:bp + frame_dx]
    cmp byte [cs:direction], 0
    jne .write
    mov es, [ss:bp + frame_ds]
    mov ds, ax
    xchg si, di
    rep movsb
    jmp .done
.write:
    mov ds, [ss:bp + frame_ds]
    mov es, ax
    rep movsb
.done:
    pop es
    pop ds
    ret
direction: db 0
caller_flags: db 0

read_file:
    call caller_handle
    jc bad_handle
    cmp bx, -1
    je .none                    ; the console gives no input
    movzx ecx, word [ss:bp + frame_cx]
    mov eax, [si + slot.bytes]
    mov edi, [handle_position + ebx * 2]
    sub eax, edi
    jbe .none
    cmp eax, ecx
    jae .counted
    mov ecx, eax
.counted:
    add [handle_position + ebx * 2], ecx
    mov [ss:bp + frame_ax], cx
    mov byte [direction], 0
    call copy_bytes
    jmp done
.none:
    mov word [ss:bp + frame_ax], 0
    jmp done

write_file:
    call caller_handle
    jc bad_handle
    movzx ecx, word [ss:bp + frame_cx]
    cmp bx, -1
    jne .file
    mov edi, [si + slot.bytes]  ; the console: at its end
    jmp .room
.file:
    mov edi, [handle_position + ebx * 2]
.room:
    ; A full disk takes fewer bytes, and says nothing else.
    mov eax, [capacity]
    cmp si, console_slot
    jne .limit
    mov eax, 10000h
.limit:
    sub eax, edi
    jae .some
    xor eax, eax
.some:
    cmp eax, ecx
    jae .counted
    mov ecx, eax
.counted:
    mov [ss:bp + frame_ax], cx
    cmp bx, -1
    je .moved
    add [handle_position + ebx * 2], ecx
.moved:
    mov eax, edi
    add eax, ecx
    cmp eax, [si + slot.bytes]
    jbe .length
    mov [si + slot.bytes], eax
.length:
    mov byte [direction], 1
    call copy_bytes
    jmp done

seek_file:
    call caller_handle
    jc bad_handle
    cmp bx, -1
    je .console
    mov ax, [ss:bp + frame_cx]
    shl eax, 16
    mov ax, [ss:bp + frame_dx]
    mov cl, [ss:bp + frame_ax]
    cmp cl, 0
    je .set
    cmp cl, 1
    je .here
    add eax, [si + slot.bytes]
    jmp .set
.here:
    add eax, [handle_position + ebx * 2]
.set:
    test eax, eax
    js .bad
    mov [handle_position + ebx * 2], eax
    mov [ss:bp + frame_ax], ax
    shr eax, 16
    mov [ss:bp + frame_dx], ax
    jmp done
.console:
    mov dword [ss:bp + frame_ax], 0
    mov word [ss:bp + frame_dx], 0
    jmp done
.bad:
    mov ax, 19h
    jmp failed

device_info:
    call caller_handle
    jc bad_handle
    cmp bx, -1
    je .console
    mov word [ss:bp + frame_dx], 0002h      ; a file on drive C:
    jmp done
.console:
    mov word [ss:bp + frame_dx], 80D3h      ; the console, a character device
    jmp done

exit_program:
    rdtsc
    sub eax, [start_count]
    mov [start_count], eax
    mov si, text_exit
    call say
    movzx eax, byte [ss:bp + frame_ax]
    mov cx, 2
    call say_hex
    mov si, text_icount
    call say
    mov eax, [start_count]
    mov cx, 8
    call say_hex
    mov si, text_space
    call say
    mov eax, [service_count]
    mov cx, 8
    call say_hex
    mov si, text_line_end
    call say
    mov si, slots
    mov cx, slot_count
.slot:
    cmp byte [si + slot.used], 0
    je .other
    push cx
    push si
    mov bx, si
    mov si, text_file
    call say
    mov si, bx
    call say
    mov si, text_space
    call say
    mov eax, [bx + slot.bytes]
    mov cx, 8
    call say_hex
    mov si, text_line_end
    call say
    ; the bytes, from the slot's segment on
    mov ecx, [bx + slot.bytes]
    mov bx, [bx + slot.segment]
    push ds
    mov dx, 0E9h
.chunk:
    test ecx, ecx
    jz .sent
    mov ds, bx
    xor si, si
    mov edi, ecx
    cmp edi, 8000h
    jbe .send
    mov edi, 8000h
.send:
    sub ecx, edi
.byte:
    lodsb
    out dx, al
    dec di
    jnz .byte
    add bx, 800h
    jmp .chunk
.sent:
    pop ds
    mov si, text_line_end
    call say
    pop si
    pop cx
.other:
    add si, slot_size
    loop .slot
    mov si, text_end
    call say
quit:
    mov dx, 0F4h
    mov al, 0
    out dx, al
.stop:
    cli
    hlt
    jmp .stop

text_disk_failed: db "NO RUN DESCRIPTION", 10, 0
text_not_planted: db "ROM NOT PLANTED", 10, 0
text_unserved:    db "UNSERVED ", 0
text_exit:        db "EXIT ", 0
text_icount:      db 10, "ICOUNT ", 0
text_file:        db "FILE ", 0
text_space:       db " ", 0
text_line_end:    db 10, 0
text_end:         db "END", 10, 0

    times 8 * 512 - ($ - $$) db 0
