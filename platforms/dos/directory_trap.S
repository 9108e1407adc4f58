// The critical-error handler that the directory and find calls put in force
// for exactly the length of each call (directory_calls.cc). It runs inside
// DOS, on DOS's stack, hence assembly.

        .code16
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

        .section .note.GNU-stack, "", @progbits
