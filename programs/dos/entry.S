// The start-up entry of Q.COM, at the top of the program with process.cc.
//
// DOS enters a .COM program at offset 100h with CS = DS = ES = SS at the
// program segment prefix. Until the processor check has passed, only 8086
// instructions run here: on an older processor Q writes one line and ends.

        .code16
        .section .text.entry, "ax"
        .globl _start
_start:
        // 8086 and 80186: FLAGS bits 12 to 15 read back as 1 whatever is
        // written. 80286 in real mode: bits 12 to 14 read back as 0.
        pushf
        pop     %ax
        mov     %ax, %cx
        and     $0x0fff, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xf000, %ax
        cmp     $0xf000, %ax
        je      .Lnot386
        mov     %cx, %ax
        or      $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %cx
        popf
        test    $0x7000, %ax
        jz      .Lnot386

        // The program, its tables, texts, stack and the least memory of the
        // queue need __paragraphs_needed paragraphs of the block DOS gave it;
        // offset 2 of the program segment prefix is the segment just beyond
        // that block.
        mov     2, %bx
        mov     %cs, %ax
        sub     %ax, %bx
        cmp     $__paragraphs_needed, %bx
        jb      .Lnomemory

        // Our own stack first, so that no interrupt writes into the storage
        // zeroed next; the high half of ESP must be 0 for 32-bit addressing.
        cli
        movl    $__stack_top, %esp
        sti
        cld
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        xorl    %ebp, %ebp
        calll   QStart

.Lnot386:
        mov     $not386Message, %dx
        jmp     .Lrefuse
.Lnomemory:
        mov     $noMemoryMessage, %dx
.Lrefuse:
        mov     $0x09, %ah
        int     $0x21
        int     $0x20

not386Message:
        .ascii  "Q needs an 80386 or later processor\r\n$"
noMemoryMessage:
        .ascii  "Not enough memory for Q\r\n$"

        .section .note.GNU-stack, "", @progbits
