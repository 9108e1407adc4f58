// PROBE.COM: writes the settings that Q takes over while it runs, so that
// the suite can compare them before and after: the vectors of interrupts
// 00h, 06h, 23h and 24h as segment:offset, the extended break checking (B0
// or B1), and the largest block of memory that DOS has free beside this
// program (M and paragraphs in hexadecimal), on one line. A block that Q
// left allocated would make the last one smaller. Last, after a blank, K and
// the number of keys waiting in the BIOS keyboard buffer (one digit), and
// each of them as four hexadecimal digits. With "B" in its command tail it first switches
// the break checking on, so that Q has a setting other than DOS's default
// to put back. 8086 code throughout.

        .code16
        .text
        .globl _start
_start:
        cld
        mov     $0x81, %si
.Lscan:
        lodsb
        cmp     $'\r', %al
        je      .Lprobe
        and     $0xdf, %al
        cmp     $'B', %al
        jne     .Lscan
        mov     $0x3301, %ax
        mov     $1, %dl
        int     $0x21
.Lprobe:
        mov     $vectors, %si
.Lvector:
        lodsb
        cmp     $0xff, %al
        je      .Lbreak
        mov     $0x35, %ah
        int     $0x21
        mov     %es, %ax
        call    hex4
        mov     $':', %dl
        call    putc
        mov     %bx, %ax
        call    hex4
        mov     $' ', %dl
        call    putc
        jmp     .Lvector
.Lbreak:
        mov     $'B', %dl
        call    putc
        mov     $0x3300, %ax
        int     $0x21
        add     $'0', %dl
        call    putc
        // A .COM program owns the largest block; keep 64 KB of it, then ask
        // for more than there is: DOS answers with the largest free block.
        mov     $' ', %dl
        call    putc
        mov     $'M', %dl
        call    putc
        push    %cs
        pop     %es
        mov     $0x1000, %bx
        mov     $0x4a, %ah
        int     $0x21
        mov     $0xffff, %bx
        mov     $0x48, %ah
        int     $0x21
        mov     %bx, %ax
        call    hex4
        // Keys waiting: the distance from the buffer's head to its tail, in
        // words, round the ring.
        mov     $' ', %dl
        call    putc
        mov     $'K', %dl
        call    putc
        push    %es
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %es:0x1c, %ax
        sub     %es:0x1a, %ax
        jae     1f
        add     %es:0x82, %ax
        sub     %es:0x80, %ax
1:      shr     $1, %ax
        mov     %al, %dl
        add     $'0', %dl
        call    putc
        // Then each waiting key as a word (scan code, character), first to
        // last, so that their order is seen too.
        mov     %es:0x1a, %si
2:      cmp     %es:0x1c, %si
        je      3f
        mov     $' ', %dl
        call    putc
        mov     %es:(%si), %ax
        call    hex4
        add     $2, %si
        cmp     %es:0x82, %si
        jb      2b
        mov     %es:0x80, %si
        jmp     2b
3:      pop     %es
        mov     $'\r', %dl
        call    putc
        mov     $'\n', %dl
        call    putc
        int     $0x20

#include "hex_output.inc"

vectors:
        .byte   0x00, 0x06, 0x23, 0x24, 0xff

        .section .note.GNU-stack, "", @progbits
