// The handlers that the start-up's taking over (ends.cc) points vectors at
// for the whole run: a critical error outside the directory calls, the
// processor faults and a break. They run inside DOS or the processor's own
// fault entry, on a stack that may not be ours, so they are written here
// rather than in C++. None calls anything above the ends: a fault goes on
// to the report that the start-up handed down.

        .code16
        .text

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
// fatal report, through the pointer that the start-up handed down. The fault may have come from anywhere, so the segment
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
        calll   *reportProcessorFault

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
