// Every text the checksum fixer prints, in one table.
#pragma once

struct dulp_texts {
    const char* syntax;
    const char* cannot_open;  // %s: the file name as given
    const char* invalid_file;
    const char* length_mismatch;  // %ld: the file's length, then block count x 512
    const char* cannot_read;      // %s: the file name as given
    const char* checksum;         // %02X: the sum of the image but its last byte
    const char* cannot_write;     // %s: the file name as given; after the checksum line
    const char* help;             // for --help
    const char* version;          // the one line of --version
};

inline constexpr dulp_texts dulp_text = {
    .syntax = "\nSyntax: dulp file.rom!\n",
    .cannot_open = "\nCannot open %s!\n",
    .invalid_file = "\nInvalid VBIOS file!\n",
    .length_mismatch = "\nFile length %ld does not match image length %ld!\n",
    .cannot_read = "\nCannot read %s!\n",
    .checksum = "\nChecksum = 0x%02Xh\n",
    .cannot_write = "\nCannot write %s!\n",
    .help = "Usage: dulp file.rom\n"
            "Fixes the checksum byte of the option ROM image in file.rom in place: the last\n"
            "byte is set so that all bytes sum to 0 modulo 256.\n"
            "  --help     show this help\n"
            "  --version  show the version\n"
            "See the manual page: man dulp\n",
    .version = "dulp 1.00\n",
};
