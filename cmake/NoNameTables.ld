/* Split debug information leaves name tables for a debugger's index in every object (GCC writes
   them whether asked or not); copied into each program they are hundreds of megabytes, and gdb
   finds everything through the .dwo files without them. Added to lld's own layout, not in place
   of it. */
SECTIONS { /DISCARD/ : { *(.debug_gnu_pubnames) *(.debug_gnu_pubtypes) } } INSERT AFTER .bss;
