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

#include "../../tests/dosbox/hex_output.inc"

        .section .note.GNU-stack, "", @progbits
