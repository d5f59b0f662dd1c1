#include "unpack_command.h"

#include <cstdio>

#include "console.h"
#include "file_stream.h"
#include "glyz_messages.h"
#include "open_file.h"
#include "pack_command.h"

namespace {

unsigned char packed[packed_buffer_bytes];
unsigned char unpacked[glyz::max_input_bytes];

const char* fault_reason(glyz::unpack_fault fault)
{
    switch (fault) {
    case glyz::unpack_fault::truncated: return unglyz_text.truncated;
    case glyz::unpack_fault::before_start: return unglyz_text.before_start;
    case glyz::unpack_fault::zero_short_distance: return unglyz_text.zero_short_distance;
    case glyz::unpack_fault::trailing_bytes: return unglyz_text.trailing_bytes;
    case glyz::unpack_fault::too_long: return unglyz_text.too_long;
    case glyz::unpack_fault::none: break;
    }
    return "";
}

}  // namespace

unpack_status run_unpack_command(int argc, char** argv)
{
    if (show_information(argc, argv, unglyz_names)) {
        return unpack_ok;
    }
    show_banner(unglyz_names);
    if (argc != 3) {
        console_write(unglyz_names.usage);
        return unpack_usage;
    }
    const char* input_name = argv[1];
    const char* output_name = argv[2];

    std::FILE* input = open_input(input_name);
    if (input == nullptr) {
        console_write(glyz_text.input_error);
        return unpack_input_error;
    }
    if (is_same_file(input, output_name)) {
        console_write(unglyz_text.same_file);
        return unpack_same_file;
    }
    // A longer file fails inside the buffer (see packed_buffer_bytes): its rest is not read.
    auto packed_bytes = static_cast<long>(std::fread(packed, 1, sizeof packed, input));
    if (std::ferror(input) != 0) {
        console_write(glyz_text.io_error);
        return unpack_io_error;
    }
    glyz::unpack_result result = glyz::unpack(packed, packed_bytes, unpacked);
    if (result.fault != glyz::unpack_fault::none) {
        console_print(unglyz_text.damaged, fault_reason(result.fault), result.offset);
        return unpack_damaged;
    }

    // Not standard output, where the console's text would go in among the data.
    std::FILE* output = create_output(output_name);
    if (output == nullptr) {
        console_write(unglyz_text.output_error);
        return unpack_output_error;
    }
    auto size = static_cast<std::size_t>(result.unpacked_bytes);
    bool written = std::fwrite(unpacked, 1, size, output) == size;
    // The close writes out the last buffered bytes, so its failure counts as a write failure.
    bool output_closed = std::fclose(output) == 0;
    bool input_closed = std::fclose(input) == 0;
    if (!written || !output_closed || !input_closed) {
        console_write(glyz_text.io_error);
        return unpack_io_error;
    }
    console_print(unglyz_text.summary, packed_bytes, result.unpacked_bytes);
    return unpack_ok;
}
