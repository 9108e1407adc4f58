// ASMWALK.COM: the bare walk written by hand, as the least that walking a
// drive breadth-first costs under DOS: what DOS itself spends, and next to
// nothing besides.
//
// Usage: ASMWALK [X:]     (the current drive when none is given)
// One transfer area, set once. For each directory a find first of
// "path\*.*" with the directory attribute and find next to its end; every
// subdirectory but "." and ".." is queued as a length byte and its path in
// the memory beyond the program's 64 KB, each entry copied with string
// moves, the queue's head and tail kept as normalised segment and offset.
// No vectors, no keys, no matching; a full queue drops the entry. Writes
// the number of directories listed, as BAREWALK.COM does, so that the two
// can be checked against each other. 386 code (the count is a double word).
//
// DOS does not clear a program's memory, so every variable is in the file.

        .code16
        .text
        .globl _start
_start:
        cld
        mov     %cs, %ax
        add     $0x1000, %ax            // the queue begins 64 KB above the program
        mov     %ax, head_segment
        mov     %ax, tail_segment
        mov     0x2, %ax                // the segment after the program's memory
        sub     $8, %ax                 // room for one more entry at the last one
        mov     %ax, last_segment
        mov     $0x19, %ah              // the current drive, 0 = A
        int     $0x21
        add     $'A', %al
        mov     %al, root
        mov     $0x81, %si              // a drive named in the tail: "X:"
.Ltail:
        lodsb
        cmp     $'\r', %al
        je      .Lseed
        cmpb    $':', (%si)
        jne     .Ltail
        and     $0xdf, %al
        mov     %al, root
.Lseed:
        mov     tail_segment, %es       // the first entry: "X:", length 2
        xor     %di, %di
        mov     $root - 1, %si
        mov     $3, %cx
        rep movsb
        mov     %di, tail_offset
        push    %cs
        pop     %es
        mov     $0x1a, %ah
        mov     $area, %dx
        int     $0x21

.Lnext:                                 // take the queue's front into `path`
        mov     head_offset, %si
        cmp     tail_offset, %si
        jne     .Ltake
        mov     head_segment, %ax
        cmp     tail_segment, %ax
        je      .Lend
.Ltake:
        push    %ds
        mov     head_segment, %ds
        lodsb
        xor     %ch, %ch
        mov     %al, %cl
        mov     $path, %di
        rep movsb
        pop     %ds
        mov     %si, %ax
        shr     $4, %ax
        add     %ax, head_segment
        and     $15, %si
        mov     %si, head_offset
        mov     %di, path_end
        mov     $all, %si               // "\*.*" and its NUL
        mov     $5, %cx
        rep movsb
        incl    listed
        mov     $0x4e00, %ax
        mov     $0x10, %cx
        mov     $path, %dx
        int     $0x21
.Lentry:
        jc      .Lnext
        testb   $0x10, area + 21
        jz      .Lskip
        cmpb    $'.', area + 30
        je      .Lskip
        mov     tail_segment, %ax
        cmp     last_segment, %ax
        jae     .Lskip                  // the queue is full
        mov     $area + 30, %di         // the name's length, to its NUL
        mov     $13, %cx
        xor     %al, %al
        repne scasb
        mov     %di, %bx
        sub     $area + 31, %bx
        mov     path_end, %cx
        sub     $path, %cx
        push    %es
        mov     tail_segment, %es
        mov     tail_offset, %di
        lea     1(%bx), %ax
        add     %cx, %ax
        stosb                           // the entry's length
        mov     $path, %si
        rep movsb                       // its parent's path
        mov     $'\\', %al
        stosb
        mov     $area + 30, %si
        mov     %bx, %cx
        rep movsb                       // its name
        pop     %es
        mov     %di, %ax
        shr     $4, %ax
        add     %ax, tail_segment
        and     $15, %di
        mov     %di, tail_offset
.Lskip:
        mov     $0x4f00, %ax
        int     $0x21
        jmp     .Lentry

.Lend:                                  // the count in decimal, CR LF
        mov     listed, %eax
        mov     $10, %ecx
        xor     %bx, %bx
.Ldigit:
        xor     %edx, %edx
        div     %ecx
        push    %dx
        inc     %bx
        test    %eax, %eax
        jnz     .Ldigit
.Lwrite:
        pop     %dx
        add     $'0', %dl
        mov     $0x02, %ah
        int     $0x21
        dec     %bx
        jnz     .Lwrite
        mov     $0x02, %ah
        mov     $'\r', %dl
        int     $0x21
        mov     $'\n', %dl
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21

head_segment:   .word 0
head_offset:    .word 0
tail_segment:   .word 0
tail_offset:    .word 0
last_segment:   .word 0
path_end:       .word 0
listed:         .long 0
all:            .ascii "\\*.*\0"
                .byte 2                 // the first entry's length, before its text
root:           .ascii "C:"
area:           .fill 43, 1, 0
path:           .fill 140, 1, 0

        .section .note.GNU-stack, "", @progbits
