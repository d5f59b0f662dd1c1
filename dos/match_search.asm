; GLYZ's match search, the packer's hot loop: the longest earlier match of the bytes at a
; position within the window, the nearest among equals, ending early at the limit. The
; candidates are the position's chain (_chain), newest first: every earlier position with
; the same first two bytes is on it, and the others there share the first byte.
;
; unsigned find_match(unsigned position, unsigned limit, int lowest, int* offset)
;   bcc's small model: arguments on the stack, the result (the best length; 0 or 1 when no
;   match of 2 bytes or more is there) in AX; writes the best candidate's offset (candidate
;   - position, negative) to *offset when the length is 2 or more. Keeps BP, SI, DI, DS, ES;
;   clears the direction flag. Uses _window (bytes) and _chain (words: the previous position
;   on the chain, -1 for none) of the C side, in the data segment.
; A candidate that differs from the position at the best length so far cannot be longer: it
; costs six instructions (the loop at .next); only the others are compared byte by byte.
; The best length starts at 1, as the first bytes are equal by the chain.
cpu 8086

extern _window, _chain

section .data
position:       dw 0
limit:          dw 0
limit_less_one: dw 0
compare_from:   dw 0            ; _window + position + 1
best_candidate: dw 0
offset_pointer: dw 0

section .text
global _find_match

_find_match:
    push bp
    mov bp, sp
    push si
    push di
    push es
    push ds
    pop es
    cld
    mov ax, [bp+4]
    mov [position], ax
    mov bx, ax
    add ax, _window + 1
    mov [compare_from], ax
    mov ax, [bp+6]
    mov [limit], ax
    dec ax
    mov [limit_less_one], ax
    mov ax, [bp+10]
    mov [offset_pointer], ax
    xor si, si                  ; best length
    cmp word [limit], 2         ; a limit of 1 gives a literal whatever the candidates
    jb .done
    inc si
    mov al, [bx+_window+1]      ; the byte at position + best length
    mov bp, [bp+8]              ; lowest candidate
    jmp .next

.compare:
    mov dx, si
    lea si, [bx+_window+1]
    mov di, [compare_from]
    mov cx, [limit_less_one]
    repe cmpsb
    je .whole                   ; equal up to the limit
    mov si, [limit_less_one]
    sub si, cx                  ; 1 + the bytes equal after the first, less the one that differed
    cmp si, dx
    jbe .shorter
    mov [best_candidate], bx
    mov di, [position]
    add di, si
    mov al, [di+_window]
.next:
    add bx, bx
    mov bx, [bx+_chain]
    cmp bx, bp
    jl .done
    cmp al, [bx+si+_window]
    jne .next
    jmp .compare

.shorter:
    mov si, dx
    jmp .next

.whole:
    mov si, [limit]
    mov [best_candidate], bx
.done:
    cmp si, 2
    jb .none
    mov ax, [best_candidate]
    sub ax, [position]
    mov bx, [offset_pointer]
    mov [bx], ax
.none:
    mov ax, si
    pop es
    pop di
    pop si
    pop bp
    ret

; void insert_positions(unsigned first, unsigned last)
;   Puts the positions first..last, in order, at the head of their chains: the chain entry
;   of each becomes its head entry (_head, words, indexed by the first byte plus 256 times
;   the second byte's three folded bits, _head_fold), the head entry becomes the position.
;   Keeps BP, SI, DI, DS, ES. Twelve instructions a position.
extern _head, _head_fold
global _insert_positions

_insert_positions:
    push bp
    mov bp, sp
    push si
    push di
    mov si, [bp+4]
    mov di, si
    add di, di
    mov dx, [bp+6]
.position:
    mov bl, [si+_window+1]
    xor bh, bh
    mov bh, [bx+_head_fold]     ; 0..7, times 256
    mov bl, [si+_window]
    add bx, bx
    mov ax, [bx+_head]
    mov [bx+_head], si
    mov [di+_chain], ax
    inc si
    add di, 2
    cmp si, dx
    jbe .position
    pop di
    pop si
    pop bp
    ret
