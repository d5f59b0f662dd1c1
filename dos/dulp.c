/* DULP file.rom: sets the last byte of an option ROM image so that its bytes sum to 0. */
#include "dos_io.h"

/* Exit statuses, those of the Linux dulp; the caller sees the low 8 bits. */
#define dulp_ok 0
#define dulp_usage (-1)
#define dulp_write_failed (-1)
#define dulp_invalid_file (-2)
#define dulp_cannot_open (-3)
#define dulp_cannot_read (-3)
#define dulp_length_mismatch (-4)
#define dulp_no_memory (-5) /* DOS gave too little memory */

/* For the start (dos_start.asm), when DOS gives too little memory. */
char no_memory_text[] = "\r\nNot enough memory!\r\n";
unsigned char no_memory_status = (unsigned char)dulp_no_memory;

#define rom_block_bytes 512U

static unsigned char block[rom_block_bytes];

static int same_text(const char* a, const char* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

/* For an end before the correction byte: the file was only read. */
static int close_unchanged(int rom, int status)
{
    dos_close(rom);
    return status;
}

static int run_dulp(int argc, char** argv)
{
    const char* rom_name;
    int rom;
    int got;
    unsigned block_count;
    long image_bytes;
    long file_bytes;
    long left;
    unsigned sum = 0;
    unsigned char correction;

    if (argc != 2) {
        say("\nSyntax: dulp file.rom!\n");
        return dulp_usage;
    }
    rom_name = argv[1];
    rom = dos_open(rom_name, open_update);
    /* A device (CON, NUL, AUX) is no image. */
    if (rom < 0 || is_device(rom)) {
        if (rom >= 0) {
            dos_close(rom);
        }
        say("\nCannot open %s!\n", rom_name);
        return dulp_cannot_open;
    }
    got = dos_read(rom, block, 3);
    if (got != 3 || block[0] != 0x55 || block[1] != 0xAA || block[2] == 0) {
        say("\nInvalid VBIOS file!\n");
        return close_unchanged(rom, dulp_invalid_file);
    }
    block_count = block[2];
    image_bytes = (long)block_count * rom_block_bytes;
    /* A shorter file would sum past its end; a longer one would get the byte outside the image. */
    file_bytes = file_length(rom);
    if (file_bytes != image_bytes) {
        say("\nFile length %ld does not match image length %ld!\n", file_bytes, image_bytes);
        return close_unchanged(rom, dulp_length_mismatch);
    }
    /* Every byte but the last, a block at a time: 255 blocks are more than a 16-bit count. */
    for (left = image_bytes - 1; left > 0; left -= got) {
        unsigned wanted = left < (long)rom_block_bytes ? (unsigned)left : rom_block_bytes;
        unsigned i;
        got = dos_read(rom, block, wanted);
        if (got != (int)wanted) {
            say("\nCannot read %s!\n", rom_name);
            return close_unchanged(rom, dulp_cannot_read);
        }
        for (i = 0; i < wanted; ++i) {
            sum += block[i];
        }
    }
    sum &= 0xFF;
    say("\nChecksum = 0x%02Xh\n", sum);
    correction = (unsigned char)((0x100 - sum) & 0xFF);
    if (dos_seek(rom, image_bytes - 1, seek_start) != image_bytes - 1 || dos_write(rom, &correction, 1) != 1) {
        dos_close(rom);
        say("\nCannot write %s!\n", rom_name);
        return dulp_write_failed;
    }
    if (dos_close(rom) != 0) {
        say("\nCannot write %s!\n", rom_name);
        return dulp_write_failed;
    }
    return dulp_ok;
}

/* Called by the start (dos_start.asm). */
int dos_main(int argc, char** argv)
{
    if (argc == 2 && same_text(argv[1], "--help")) {
        say("Usage: dulp file.rom\n"
            "Fixes the checksum byte of the option ROM image in file.rom in place: the last\n"
            "byte is set so that all bytes sum to 0 modulo 256.\n"
            "  --help     show this help\n"
            "  --version  show the version\n");
        return dulp_ok;
    }
    if (argc == 2 && same_text(argv[1], "--version")) {
        say("dulp 1.00\n");
        return dulp_ok;
    }
    return run_dulp(argc, argv);
}
