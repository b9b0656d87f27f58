/* The layout of the module's object. The loader expects the configuration record first. */
SECTIONS
{
    .lm_configuration 0 : { KEEP(*(.lm_configuration)) }
    .algo_signature 0 : { KEEP(*(.algo_signature)) }
    .text 0 : { *(.text .text.*) }
    .rodata 0 : { *(.rodata .rodata.*) }
    .gcc_except_table 0 : { *(.gcc_except_table .gcc_except_table.*) }
    .data 0 : { *(.data .data.*) }
    .bss 0 : { *(.bss .bss.*) }
}
