// Every text romchip prints, in one table.
#pragma once

struct romchip_texts {
    // The command line: the options' help and hints, and what the parser leaves to romchip.
    const char* offset_hint;
    const char* size_hint;
    const char* at_help;
    const char* chip_help;
    const char* size_help;
    const char* copies_help;
    const char* list_help;
    const char* no_chip;
    const char* list_alone;
    const char* fill_names;  // %d: the names given; %s: "s" or ""
    // Inputs
    const char* cannot_read;  // %s, %s: the name, the system's reason
    const char* not_regular;  // %s: the name
    const char* too_large;    // %s: the name
    const char* read_failed;  // %s: the name
    // info
    const char* file;   // %s: the name; %ld: bytes
    const char* image;  // %04lX: offset; %ld: blocks, bytes
    const char* sums_to_0;
    const char* bad_sum;  // %02X: the sum
    const char* cut;      // %ld: the bytes the file holds
    const char* pci;      // %04X: vendor, device; the code follows
    const char* pci_code_x86;
    const char* pci_code_efi;
    const char* pci_code_other;  // %u: the code type
    const char* pci_length;      // %ld: the blocks the PCI data structure gives, another count than the header
    const char* last_image;
    const char* more_images;
    const char* copy;  // %04lX: the offset of the first image with these bytes
    const char* line_end;
    const char* padding;  // %04lX: offset; %ld: bytes; %02X: the byte
    const char* to_the_end;
    const char* data;  // %04lX: offset; %ld: bytes
    const char* parts_left_out;
    const char* no_image;
    const char* repeats;    // %ld: copies, bytes
    const char* even_half;  // %ld: the image's blocks, as its block count says; %s: the name
    const char* odd_half;   // %s: the name
    const char* system_bios;
    const char* fix;  // %04lX, %lX: offset; %s: the name; %ld: the file's bytes; %s: " --copies" or ""
    const char* fix_other_bytes;
    // extract
    const char* no_image_in;  // %s: the name
    const char* join_first;
    const char* no_image_at;  // %s: the name; %04lX: the offset
    const char* cut_short;    // %s: the name; %04lX: offset; %ld: the header's bytes, the file's
    const char* extracted;    // %s: the output; %04lX: offset; %ld: blocks, bytes
    const char* run_dulp;     // %02X: the sum; %s: the output
    // fill
    const char* empty;          // %s: the name
    const char* not_summed;     // %s: the name; %02X: the sum; %s: the name
    const char* not_an_image;   // %s: the name
    const char* too_large_for;  // %s: the name; %ld: its bytes, the chip's
    const char* uneven;         // %ld: a copy's bytes, the chip's
    const char* for_part;       // %s: the part's name
    const char* filled;         // %s: output, input; %ld: input bytes, chip bytes; %s: for_part or ""
    const char* filled_copies;  // %s: output; %ld: copies; %s: input; %ld: input bytes, copy, chip; %s
    const char* list_head;
    const char* list_row;  // %-8s: name; %7ld: bytes; %4ld: KB; %s: kind
    // split, join
    const char* odd_length;   // %s: the name; %ld: its bytes
    const char* unequal;      // %s, %s: the names; %ld, %ld: their bytes
    const char* wrong_order;  // %s, %s: even, odd as given; then %s, %s, %s: the command in order
    const char* order_unknown;
    const char* split;   // %s: input; %ld: bytes; %s, %s: even, odd; %ld: half
    const char* joined;  // %s: output; %ld: bytes; %s, %s: even, odd
    // Outputs
    const char* same_as_input;       // %s, %s: the output, the input
    const char* same_outputs;        // %s, %s: the two outputs
    const char* cannot_create;       // %s, %s: the output, the reason
    const char* is_standard_output;  // the reason when the output is standard output
    const char* write_failed;        // %s: the output
    const char* help_about;          // after the usage lines in --help
    const char* version;
};

inline constexpr romchip_texts romchip_text = {
    .offset_hint = "give the offset in bytes, as 8192 or 0x2000",
    .size_hint = "give the size in bytes, up to 16 MB, as 32768, 0x8000 or 32K",
    .at_help = "extract: the image at OFFSET (8192, 0x2000), not the first",
    .chip_help = "fill: to the size of the chip NAME (27C256, ...; --list lists them)",
    .size_help = "fill: to BYTES (32768, 0x8000, 32K)",
    .copies_help = "fill: the image again and again, each copy in the smallest power of two that holds it",
    .list_help = "fill: lists the chips and their sizes",
    .no_chip = "romchip: fill needs --chip NAME or --size BYTES, or --list alone\n",
    .list_alone = "romchip: --list takes nothing else\n",
    .fill_names = "romchip: fill takes <in.rom> <out.bin>: %d name%s given\n",
    .cannot_read = "Cannot read %s: %s\n",
    .not_regular = "Cannot read %s: not a regular file\n",
    .too_large = "Cannot read %s: longer than 16 MB\n",
    .read_failed = "Cannot read %s: a read failed, or the file changed while it was read\n",
    .file = "%s: %ld bytes\n",
    .image = "0x%04lX: option ROM image of %ld blocks (%ld bytes)",
    .sums_to_0 = ", sums to 0",
    .bad_sum = ", its bytes sum to %02Xh, not 0",
    .cut = ", cut short: the file holds %ld of its bytes",
    .pci = ", PCI %04X:%04X, ",
    .pci_code_x86 = "x86 code",
    .pci_code_efi = "EFI code",
    .pci_code_other = "code type %u",
    .pci_length = ", %ld blocks by its PCI data",
    .last_image = ", the last image",
    .more_images = ", more images follow",
    .copy = ", a copy of the image at 0x%04lX",
    .line_end = "\n",
    .padding = "0x%04lX: padding, %ld bytes of %02Xh",
    .to_the_end = " to the end of the file",
    .data = "0x%04lX: %ld bytes of other data\n",
    .parts_left_out = "(more images follow; the rest of the file is told as one part)\n",
    .no_image = "No option ROM image in it\n",
    .repeats = "The file is %ld copies of its first %ld bytes\n",
    .even_half = "It looks like the even half of a 16-bit card's pair: bytes 0, 2, 4, ... of an image of %ld "
                 "blocks; romchip join %s <odd half> <out> gives the image\n",
    .odd_half = "It looks like the odd half of a 16-bit card's pair: bytes 1, 3, 5, ... of an image; romchip join "
                "<even half> %s <out> gives the image\n",
    .system_bios = "It is a system BIOS image: its last 16 bytes hold the processor's reset entry, a far jump to "
                   "F000h\n",
    .fix = "To fix the image at 0x%04lX: romchip extract --at 0x%lX %s image.rom; dulp image.rom; romchip fill "
           "--size %ld%s image.rom fixed.bin\n",
    .fix_other_bytes = "(fixed.bin then holds the image and FFh after it; the dump's other bytes are not in it)\n",
    .no_image_in = "%s holds no option ROM image: no 55 AA and a length at a 512-byte boundary\n",
    .join_first = "It looks like one half of a 16-bit card's pair: join the two halves first (romchip join)\n",
    .no_image_at = "%s has no option ROM header at 0x%04lX\n",
    .cut_short = "%s: the image at 0x%04lX is cut short: its header says %ld bytes, the file holds %ld of them\n",
    .extracted = "%s: the image at 0x%04lX, %ld blocks (%ld bytes)\n",
    .run_dulp = "Its bytes sum to %02Xh, not 0: dulp %s fixes its last byte\n",
    .empty = "%s is empty: nothing to put into a chip\n",
    .not_summed = "%s: its bytes sum to %02Xh, not 0, so a BIOS would not run it: dulp %s fixes its last byte\n",
    .not_an_image = "%s does not begin with an option ROM header: it goes into the chip as it is\n",
    .too_large_for = "%s: its %ld bytes do not fit in %ld\n",
    .uneven = "romchip: copies of %ld bytes do not fill %ld bytes evenly\n",
    .for_part = " for a %s",
    .filled = "%s: %s (%ld bytes), then FFh to %ld bytes%s\n",
    .filled_copies = "%s: %ld copies of %s (%ld bytes), each followed by FFh to %ld bytes, %ld in all%s\n",
    .list_head = "Chips for --chip, and their sizes:\n",
    .list_row = "  %-8s %7ld bytes %4ld KB  %s\n",
    .odd_length = "%s holds an odd number of bytes (%ld): it is not a 16-bit card's pair\n",
    .unequal = "%s and %s differ in length (%ld and %ld bytes): not the two halves of one pair\n",
    .wrong_order = "%s begins with AAh and %s with 55h: the odd half is given first. In order: romchip join %s %s "
                   "%s\n",
    .order_unknown = "Neither half begins with 55h or AAh, so their order could not be checked\n",
    .split = "%s: %ld bytes: the even bytes in %s, the odd bytes in %s, %ld bytes each\n",
    .joined = "%s: %ld bytes: %s at the even offsets, %s at the odd ones\n",
    .same_as_input = "The output file %s is the input %s itself\n",
    .same_outputs = "The two outputs %s and %s are one file\n",
    .cannot_create = "Cannot create %s: %s\n",
    .is_standard_output = "it is standard output",
    .write_failed = "Cannot write %s\n",
    .help_about = "Puts an option ROM image into the file that a ROM chip's programmer writes, and\n"
                  "reads such a file back: info tells what the file holds (each image, where it\n"
                  "begins, its length, sum and PCI data; padding; copies; one half of an even/odd\n"
                  "pair), extract writes out the image inside a chip dump, fill pads an image with\n"
                  "FFh to a chip's size or repeats it, split writes the even and the odd bytes for\n"
                  "a 16-bit card's two EPROMs, join puts two halves together again.\n",
    .version = "romchip 1.00\n",
};
