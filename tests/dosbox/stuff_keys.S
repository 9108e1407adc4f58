// STUFF.COM: puts keystrokes into the BIOS keyboard buffer for the program
// that runs next, as if they had been typed. Its command tail is a list of
// 4-digit hexadecimal words, scan code then character code: "011B" is Esc,
// "2E63" the letter c, "0000" what a PC's BIOS stores for Ctrl-Break. Each
// word is written into the buffer in the BIOS data area itself, as the BIOS
// does when a key is pressed: DOSBox's function 05h refuses a word of 0, and
// its Ctrl-Break stores none. Whatever was waiting before is taken out
// first, so each run starts from an empty buffer; with an empty tail that is
// all it does. 8086 code throughout.

        .code16
        .text
        .globl _start
_start:
        cld
.Ldrain:
        mov     $0x01, %ah
        int     $0x16
        jz      .Lempty
        mov     $0x00, %ah
        int     $0x16
        jmp     .Ldrain
.Lempty:
        mov     $0x81, %si
.Lword:
        lodsb
        cmp     $' ', %al
        je      .Lword
        cmp     $'\r', %al
        je      .Ldone
        xor     %cx, %cx
        mov     $4, %bl
.Ldigit:
        sub     $'0', %al
        cmp     $9, %al
        jbe     .Lvalue
        and     $0xdf, %al
        sub     $('A' - '0' - 10), %al
.Lvalue:
        shl     $1, %cx
        shl     $1, %cx
        shl     $1, %cx
        shl     $1, %cx
        or      %al, %cl
        dec     %bl
        jz      .Lstore
        lodsb
        jmp     .Ldigit
.Lstore:
        // The buffer is a ring from the word at 0040:0080 to the one at
        // 0040:0082, its head at 0040:001A and its tail at 0040:001C; it is
        // full when the tail would reach the head.
        push    %es
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %es:0x1c, %di
        mov     %di, %bx
        add     $2, %bx
        cmp     %es:0x82, %bx
        jb      1f
        mov     %es:0x80, %bx
1:      cmp     %es:0x1a, %bx
        je      2f
        mov     %cx, %es:(%di)
        mov     %bx, %es:0x1c
2:      pop     %es
        jmp     .Lword
.Ldone:
        int     $0x20

        .section .note.GNU-stack, "", @progbits
