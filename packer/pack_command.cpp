#include "pack_command.h"

#include "console.h"
#include "file_stream.h"
#include "information_option.h"
#include "open_file.h"
#include "packed_stream.h"
#include "progress.h"

using glyz::max_input_bytes;

namespace {

// The input, read whole before packing: exactly the bytes that the size check counted.
unsigned char input_bytes[max_input_bytes];

}  // namespace

void show_banner(const packer_names& names)
{
    console_write("\n");
    console_write(names.title);
    console_write(" ");
    console_write(glyz_text.notice);
    console_write("\n");
}

bool show_information(int argc, char** argv, const packer_names& names)
{
    auto banner = [](const void* context) { show_banner(*static_cast<const packer_names*>(context)); };
    return answer_information_option(argc, argv,
                                     {.help = names.help,
                                      .version = names.version,
                                      .print = console_write,
                                      .before_help = banner,
                                      .context = &names});
}

long saving_hundredths(long input_length, long packed_length)
{
    return 10000 - (packed_length * 10000) / input_length;
}

pack_status run_pack_command(int argc, char** argv, const packer_names& names, pack_function pack)
{
    if (show_information(argc, argv, names)) {
        return pack_ok;
    }
    show_banner(names);
    if (argc != 3) {
        console_write(names.usage);
        return pack_usage;
    }
    const char* input_name = argv[1];
    const char* output_name = argv[2];

    std::FILE* input = open_input(input_name);
    if (input == nullptr) {
        console_write(glyz_text.input_error);
        return pack_input_error;
    }
    // Compared as unsigned, so the failure value -1 is too long as well.
    long input_length = file_length(input);
    if (static_cast<unsigned long>(input_length) > static_cast<unsigned long>(max_input_bytes)) {
        console_write(glyz_text.too_long);
        return pack_too_long;
    }
    if (input_length == 0) {
        console_write(glyz_text.empty_input);
        return pack_too_long;
    }
    std::rewind(input);
    // Creating the output would empty the input before a byte of it is read.
    if (is_same_file(input, output_name)) {
        console_write(glyz_text.same_file);
        return pack_same_file;
    }
    // A file that changed since its size was taken (or whose content is not its size, as
    // under /proc) would be packed as neither version: fewer or more bytes are a read failure.
    if (read_whole(input, input_bytes, input_length) != input_length) {
        console_write(glyz_text.io_error);
        return pack_io_error;
    }
    // Not standard output, where the console's text would go in among the stream's bytes.
    std::FILE* output = create_output(output_name);
    if (output == nullptr) {
        console_write(glyz_text.output_error);
        return pack_output_error;
    }

    progress_display line;
    long packed_length = pack(input_bytes, input_length, glyz::file_sink(output), progress_on_console(line));
    if (packed_length < 0) {
        console_write(glyz_text.io_error);
        return pack_io_error;
    }
    console_write(glyz_text.packed);
    // The last buffered bytes of the stream go out now, so a failure there is still reported.
    if (std::fflush(output) != 0) {
        console_write(glyz_text.io_error);
        return pack_io_error;
    }
    if (packed_length > input_length) {
        console_print(glyz_text.not_packed, input_name);
        return pack_not_packed;
    }
    long saving = saving_hundredths(input_length, packed_length);
    console_print(glyz_text.summary, input_length, packed_length, saving / 100, saving % 100);

    int input_closed = std::fclose(input);
    int output_closed = std::fclose(output);
    if (input_closed != 0 || output_closed != 0) {
        console_write(glyz_text.io_error);
        return pack_io_error;
    }
    return pack_ok;
}
