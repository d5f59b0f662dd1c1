/* GLYZ <infile> <outfile>: packs a font of at most 65520 bytes into the packed stream. */
#include "dos_io.h"
#include "glyz_pack.h"
#include "glyz_texts.h"

/* Exit statuses, one per kind of end: those of the Linux GLYZ. */
#define pack_ok 0
#define pack_usage 1
#define pack_input_error 2
#define pack_too_long 3
#define pack_same_file 4
#define pack_output_error 5
#define pack_io_error 6
#define pack_not_packed 7
#define pack_no_memory 8 /* DOS gave too little memory for the tables and the stack */

/* For the start (dos_start.asm), when DOS gives too little memory. */
char no_memory_text[] = glyz_no_memory;
unsigned char no_memory_status = pack_no_memory;

#define console_device_bits 0x03 /* the device is the console's input or output */

static struct out_stream output;
static char input_full[128];
static char output_full[128];

static int same_text(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int x = *a >= 'a' && *a <= 'z' ? *a - 'a' + 'A' : *a;
        int y = *b >= 'a' && *b <= 'z' ? *b - 'a' + 'A' : *b;
        if (x != y) {
            return 0;
        }
        if (x == 0) {
            return 1;
        }
    }
}

/* Whether the two names reach one file: by DOS's full names where it tells them (DOS 3 on),
   else by the names as given, case aside. */
static int same_file(const char* input_name, const char* output_name)
{
    if (dos_truename(input_name, input_full) == 0 && dos_truename(output_name, output_full) == 0) {
        return same_text(input_full, output_full);
    }
    return same_text(input_name, output_name);
}

static void banner(void)
{
    say("\n%s %s\n", glyz_title, glyz_notice);
}

static int run_glyz(int argc, char** argv)
{
    const char* input_name;
    int input;
    int output_handle;
    long input_length;
    long packed_length;
    long saving;
    int input_closed;
    int output_closed;

    if (argc == 2 && same_text(argv[1], "--HELP")) {
        banner();
        say("%s", glyz_help);
        return pack_ok;
    }
    if (argc == 2 && same_text(argv[1], "--VERSION")) {
        say("%s", glyz_version);
        return pack_ok;
    }
    banner();
    if (argc != 3) {
        say("%s", glyz_usage);
        return pack_usage;
    }
    input_name = argv[1];
    input = dos_open(input_name, open_read);
    /* A device (CON, NUL, AUX) has no length to check. */
    if (input < 0 || is_device(input)) {
        say("%s", glyz_input_error);
        return pack_input_error;
    }
    /* Compared as unsigned, so the failure value -1 is too long as well. */
    input_length = file_length(input);
    if ((unsigned long)input_length > (unsigned long)max_input_bytes) {
        say("%s", glyz_too_long);
        return pack_too_long;
    }
    if (input_length == 0) {
        say("%s", glyz_empty_input);
        return pack_too_long;
    }
    /* Creating the output would empty the input before a byte of it is read. */
    if (same_file(input_name, argv[2])) {
        say("%s", glyz_same_file);
        return pack_same_file;
    }
    output_handle = dos_create(argv[2]);
    if (output_handle < 0) {
        say("%s", glyz_output_error);
        return pack_output_error;
    }
    /* Not the console, where the stream's bytes would go in among the messages. */
    if (is_device(output_handle) && (dos_device_info(output_handle) & console_device_bits) != 0) {
        dos_close(output_handle);
        say("%s", glyz_output_error);
        return pack_output_error;
    }
    stream_open(&output, output_handle);

    packed_length = compress(input, input_length, &output);
    if (packed_length < 0) {
        stream_flush(&output);
        say("%s", glyz_io_error);
        return pack_io_error;
    }
    say("%s", glyz_packed);
    /* The last buffered bytes of the stream go out now, so a full disk is still reported. */
    if (stream_flush(&output) != 0) {
        say("%s", glyz_io_error);
        return pack_io_error;
    }
    if (packed_length > input_length) {
        say(glyz_not_packed, input_name);
        return pack_not_packed;
    }
    /* The packed share is truncated, so a saving between hundredths comes out rounded up. */
    saving = 10000L - packed_length * 10000L / input_length;
    say(glyz_summary, input_length, packed_length, saving / 100, saving % 100);

    input_closed = dos_close(input);
    output_closed = dos_close(output_handle);
    if (input_closed != 0 || output_closed != 0) {
        say("%s", glyz_io_error);
        return pack_io_error;
    }
    return pack_ok;
}

/* Called by the start (dos_start.asm). */
int dos_main(int argc, char** argv)
{
    return run_glyz(argc, argv);
}
