/* Lays Q out as a flat .COM image: DOS loads the file at offset 100h of one
   segment, after the program segment prefix. The zeroed storage (SearchState
   and its pools) and a 2 KB stack follow the image in the same segment. The
   queue's ring starts at the next paragraph and runs to the end of the
   memory DOS gave the program; only its least size is reserved here. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.entry))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Nothing runs static constructors: the program must have none. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  __image_end = .;

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(16) {
    __stack_bottom = .;
    . += 2048;
    __stack_top = .;
  }
  /* The least memory of the queue's ring (see platforms/dos/platform_limits.h);
     the ring is reached by segment, so it may run past the end of this
     segment. */
  .queue (NOLOAD) : ALIGN(16) {
    __queue_start = .;
    . += 61440;
  }
  __paragraphs_needed = (. + 15) / 16;

  /* The end of the program's memory, as a segment, in the program segment prefix. */
  pspMemoryTop = 0x02;

  /* The command tail in the program segment prefix. */
  pspCommandTail = 0x81;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "Q.COM cannot run static constructors")
/* SP wraps within 16 bits while the compiled code addresses through ESP, so
   the stack must end below the top of the segment. */
ASSERT(__stack_top <= 0xFFF0, "program, tables and stack exceed one 64 KB segment")
