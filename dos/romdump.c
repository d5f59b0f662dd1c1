/* ROMDUMP: copies the video BIOS ROM at C000:0000 into tqb.bin, as long as its header says. */
#include "dos_io.h"

/* Exit statuses: those of the Linux romdump that DOS can meet. */
#define romdump_ok 0
#define romdump_cannot_create 2
#define romdump_write_failed 255
#define romdump_no_memory 3 /* DOS gave too little memory */

/* For the start (dos_start.asm), when DOS gives too little memory. */
char no_memory_text[] = "Cannot run: not enough memory\r\n";
unsigned char no_memory_status = romdump_no_memory;

#define rom_segment 0xC000U
#define rom_block_bytes 512U
#define blocks_per_write 32U /* 16 KB a DOS call: few calls, and a count below 32768 */
#define paragraphs_per_block (rom_block_bytes / 16U)
#define disk_full 0 /* no DOS error: DOS wrote fewer bytes */

/* The reason for a DOS error code, in the words of the Linux program where it has them. */
static const char* reason(int error)
{
    switch (error) {
    case disk_full: return "No space left on device";
    case 3: return "No such file or directory";
    case 4: return "Too many open files";
    case 5: return "Permission denied";
    case 19: return "Read-only file system";
    default: return "Input/output error";
    }
}

static int same_text(const char* a, const char* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

static int run_romdump(void)
{
    int rom_file;
    unsigned signature;
    unsigned block_count;
    unsigned done = 0;
    int error = -1;
    int closed;

    rom_file = dos_create("tqb.bin");
    if (rom_file < 0) {
        say("Cannot create tqb.bin: %s\n", reason(dos_last_error()));
        return romdump_cannot_create;
    }
    signature = far_byte(rom_segment, 0) | far_byte(rom_segment, 1) << 8;
    block_count = far_byte(rom_segment, 2);
    /* Past the first 64 KB the image goes on at consecutive linear addresses, up to DFDFFh:
       each write starts at a segment of its own, offset 0. */
    while (done < block_count && error < 0) {
        unsigned blocks = block_count - done < blocks_per_write ? block_count - done : blocks_per_write;
        unsigned bytes = blocks * rom_block_bytes;
        int written = dos_write_far(rom_file, rom_segment + done * paragraphs_per_block, 0, bytes);
        if (written < 0) {
            error = dos_last_error();
        } else if ((unsigned)written != bytes) {
            error = disk_full;
        }
        done += blocks;
    }
    closed = dos_close(rom_file);
    if (closed != 0 && error < 0) {
        error = dos_last_error();
    }
    if (signature != 0xAA55U || block_count == 0) {
        say("Invalid VBIOS!");
    }
    if (error >= 0) {
        say("Cannot write tqb.bin: %s\n", reason(error));
        return romdump_write_failed;
    }
    return romdump_ok;
}

/* Called by the start (dos_start.asm). */
int dos_main(int argc, char** argv)
{
    /* Besides --help and --version the arguments are ignored. */
    if (argc == 2 && same_text(argv[1], "--help")) {
        say("Usage: romdump\n"
            "Copies the video BIOS ROM at C000:0000 into tqb.bin in the current folder, as\n"
            "long as its header says.\n"
            "  --help     show this help\n"
            "  --version  show the version\n");
        return romdump_ok;
    }
    if (argc == 2 && same_text(argv[1], "--version")) {
        say("romdump 1.00\n");
        return romdump_ok;
    }
    return run_romdump();
}
