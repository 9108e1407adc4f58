// STUFF.COM: puts keystrokes into the BIOS keyboard buffer (interrupt 16h,
// function 05h) for the program that runs next, as if they had been typed.
// Its command tail is a list of 4-digit hexadecimal words, scan code then
// character code: "011B" is Esc, "2E63" the letter c. Whatever was waiting
// before is taken out first, so each run starts from an empty buffer; with
// an empty tail that is all it does. 8086 code throughout.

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
        mov     $0x05, %ah
        int     $0x16
        jmp     .Lword
.Ldone:
        int     $0x20

        .section .note.GNU-stack, "", @progbits
