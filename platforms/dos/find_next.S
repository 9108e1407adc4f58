// FindNextDirectory and FindFirstDirectory: DosFindCall's find next
// (directory_calls.cc), and what follows its find first, the calls a walk
// makes for every entry of every directory, written out by hand: the
// compiled form kept its registers for the find first's path, made the
// trap's vector again each time and took the result rule apart and put it
// together again (on the benchmark's walk the find took 733,171
// instructions, and 694,657 with this).
//
// What it does is the compiled one's, step for step: the critical-error
// trap in force for exactly the length of the call, plain files (and "."
// and ".." when the core has no use for them) passed over inside it, and
// the result rule: a critical-error code wins, a failure is 256 + DOS's
// error code, 0 writes the 13 bytes of the name field and the attribute.

        .code16
        .text

// int16_t FindNextDirectory(Text& entryName, int16_t& attribute), regparm(3):
// %eax the name, %edx the attribute; the result in %ax. %esi and %edi are
// the caller's: only their low halves are used, and they are put back.
// int16_t FindFirstDirectory(Text& entryName, int16_t& attribute), the same
// after a find first that DOS ended without carry, the trap in force as
// FindNextDirectory leaves it: the entry found is looked at first.
        .globl FindFirstDirectory
FindFirstDirectory:
        push    %di
        push    %si
        mov     %ax, %di
        push    %es
        xor     %cx, %cx
        mov     %cx, %es
        jmp     .Lfound

        .globl FindNextDirectory
FindNextDirectory:
        push    %di
        push    %si
        mov     %ax, %di                // entryName: its length word, then its bytes
        push    %es
        xor     %cx, %cx
        mov     %cx, %es                // the interrupt table
        mov     %cs, %ax                // the trap as a vector, segment high
        shl     $16, %eax
        mov     $CriticalErrorTrap, %ax
        xchg    %eax, %es:0x90          // interrupt 24h's vector, one move each way
        mov     %eax, savedHandler
        movw    $0, criticalCode
.Lnext:
        mov     $0x4f, %ah              // find next, in the area the find first set
        int     $0x21
        jc      .Lfailed
.Lfound:
        cmpw    $0, criticalCode
        jne     .Lfailed
        testb   $0x10, findArea + 21    // the directory bit
        jz      .Lnext
        cmpb    $0, dotEntriesWanted
        jne     .Ltake
        cmpb    $'.', findArea + 30     // "." or "..", each NUL-terminated
        jne     .Ltake
        cmpb    $0, findArea + 31
        je      .Lnext
        cmpw    $'.', findArea + 31     // ".", NUL
        je      .Lnext
.Ltake:
        mov     savedHandler, %eax
        mov     %eax, %es:0x90
        pop     %es
        movw    $13, (%di)
        add     $2, %di
        mov     $findArea + 30, %si
        mov     $6, %cx                 // twelve bytes by words, then the last
        rep movsw
        movsb
        movzbw  findArea + 21, %cx
        mov     %cx, (%edx)
        xor     %ax, %ax
        pop     %si
        pop     %di
        retl
.Lfailed:
        mov     criticalCode, %cx
        test    %cx, %cx
        jnz     1f
        mov     %al, %cl                // 256 + DOS's error code
        mov     $1, %ch
1:      mov     savedHandler, %eax
        mov     %eax, %es:0x90
        pop     %es
        mov     %cx, %ax
        pop     %si
        pop     %di
        retl

        .section .note.GNU-stack, "", @progbits
