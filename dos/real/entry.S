// The start-up entry of Q.COM and the entry stubs of its interrupt handlers.
//
// DOS enters a .COM program at offset 100h with CS = DS = ES = SS at the
// program segment prefix. Until the processor check has passed, only 8086
// instructions run here: on an older processor Q writes one line and ends.
// The handlers run inside DOS or the processor's own fault entry, on a stack
// that may not be ours, so they are written here rather than in C++.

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

        .text

// Interrupt 24h while a directory or find call is in progress: the code in
// the low byte of DI goes to criticalCode, and the answer is Fail (3).
        .globl CriticalErrorTrap
CriticalErrorTrap:
        push    %di
        and     $0x00ff, %di
        mov     %di, %cs:criticalCode
        pop     %di
        mov     $3, %al
        iret

// Interrupt 24h the rest of the time: the error is recorded for the fatal
// report, which the program makes as soon as DOS has returned to it, and the
// request is abandoned: Fail where DOS allows it (bit 3 of AH, DOS 3 and
// later), Ignore otherwise, which DOS 2 also understands. BP:SI is the
// device header. The stack holds the return into DOS (3 words), the caller's
// registers AX to ES (9 words) and then the caller's return address.
        .globl LateCriticalTrap
LateCriticalTrap:
        push    %ds
        push    %bx
        mov     %bp, %ds
        mov     4(%si), %bx
        mov     %bx, %cs:lateCriticalDevice
        mov     %di, %cs:lateCriticalCode
        mov     %ah, %cs:lateCriticalKind
        mov     %sp, %bx
        mov     %ss:28(%bx), %bx
        mov     %bx, %cs:lateCriticalAddress
        movb    $1, %cs:lateCriticalPending
        pop     %bx
        pop     %ds
        mov     $3, %al
        test    $0x08, %ah
        jnz     1f
        mov     $0, %al
1:      iret

// Processor faults (divide error, invalid opcode) end the program with the
// fatal report. The fault may have come from anywhere, so the segment
// registers and our own stack are set up afresh; nothing returns here.
        .globl DivideErrorTrap
DivideErrorTrap:
        pop     %ax
        mov     $0, %dx
        jmp     .Lfault
        .globl InvalidOpcodeTrap
InvalidOpcodeTrap:
        pop     %ax
        mov     $6, %dx
.Lfault:
        mov     %cs, %bx
        mov     %bx, %ds
        mov     %bx, %es
        cli
        mov     %bx, %ss
        movl    $__stack_top, %esp
        sti
        cld
        movzwl  %ax, %eax
        movzwl  %dx, %edx
        pushl   %eax
        pushl   %edx
        calll   ProcessorFault

// Interrupt 23h (Ctrl-C, Ctrl-Break): what the start-up took over is put
// back, then the handler that was in force before decides, as it would have
// without Q, so a break still ends the program by the system's own action but
// leaves no vector pointing into memory that DOS is about to free.
        .globl BreakTrap
BreakTrap:
        pushal
        push    %ds
        push    %es
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        cld
        calll   PutBackTakenOver
        pop     %es
        pop     %ds
        popal
        ljmp    *%cs:previousBreakHandler

        .section .note.GNU-stack, "", @progbits
