// TICKS.COM: writes its command tail and the BIOS tick count (the double
// word at 0040:006C, 18.2 a second, counted from midnight) in hexadecimal,
// on one line: "Q1 0012ABCD". The benchmark writes one line before and one
// after each batch of runs, all in one DOSBox launch. 8086 code throughout.

        .code16
        .text
        .globl _start
_start:
        cld
        mov     $0x81, %si
.Lcopy:
        lodsb
        cmp     $'\r', %al
        je      .Lticks
        cmp     $' ', %al
        je      .Lcopy
        mov     %al, %dl
        call    putc
        jmp     .Lcopy
.Lticks:
        mov     $' ', %dl
        call    putc
        mov     $0x40, %ax
        mov     %ax, %es
        cli
        mov     %es:0x6c, %bx
        mov     %es:0x6e, %ax
        sti
        call    hex4
        mov     %bx, %ax
        call    hex4
        mov     $'\r', %dl
        call    putc
        mov     $'\n', %dl
        call    putc
        int     $0x20

// Writes AX as four hexadecimal digits.
hex4:
        mov     $4, %cx
1:      push    %cx
        mov     $4, %cl
        rol     %cl, %ax
        pop     %cx
        mov     %al, %dl
        and     $0x0f, %dl
        add     $'0', %dl
        cmp     $'9', %dl
        jbe     2f
        add     $('A' - '9' - 1), %dl
2:      push    %ax
        call    putc
        pop     %ax
        loop    1b
        ret

// Writes DL to standard output.
putc:
        push    %ax
        mov     $0x02, %ah
        int     $0x21
        pop     %ax
        ret

        .section .note.GNU-stack, "", @progbits
