// Every text the grabber prints, in one table. All go to standard output.
#pragma once

struct romdump_texts {
    const char* invalid_rom;    // no line end: the copy goes on after it
    const char* cannot_read;    // the memory source and the reason
    const char* cannot_create;  // the reason
    const char* cannot_write;   // the reason
    const char* no_header;      // reasons for a source that ends early
    const char* short_image;
    const char* not_memory;       // reason for a source that is neither a file nor a device
    const char* same_as_source;   // reason for a tqb.bin that is the memory source
    const char* standard_output;  // reason for a tqb.bin that is standard output
    const char* help;             // for --help
    const char* version;          // the one line of --version
};

inline constexpr romdump_texts romdump_text = {
    .invalid_rom = "Invalid VBIOS!",
    .cannot_read = "Cannot read the video BIOS from %s: %s\n",
    .cannot_create = "Cannot create tqb.bin: %s\n",
    .cannot_write = "Cannot write tqb.bin: %s\n",
    .no_header = "the source ends before the ROM header",
    .short_image = "the source ends inside the ROM image",
    .not_memory = "not a file or a memory device",
    .same_as_source = "it is the memory source",
    .standard_output = "it is standard output",
    .help = "Usage: romdump\n"
            "Copies the video BIOS ROM at C000:0000 into tqb.bin in the current folder, as\n"
            "long as its header says. Reads /dev/mem, or the file named by ROMDUMP_MEM.\n"
            "  --help     show this help\n"
            "  --version  show the version\n"
            "See the manual page: man romdump\n",
    .version = "romdump 1.00\n",
};
