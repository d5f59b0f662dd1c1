#include "dulp_command.h"

#include <cstdio>

#include "dulp_messages.h"
#include "file_stream.h"
#include "information_option.h"
#include "open_file.h"
#include "option_rom.h"
#include "rom_checksum.h"
#include "say.h"

namespace {

// For an end before the correction byte: the stream was only read, so its close has nothing
// buffered to lose and the file stays as it was.
void close_unchanged(std::FILE* rom)
{
    static_cast<void>(std::fclose(rom));
}

}  // namespace

dulp_status run_dulp(int argc, char** argv)
{
    if (answer_information_option(argc, argv,
                                  {.help = dulp_text.help, .version = dulp_text.version, .print = say_text})) {
        return dulp_ok;
    }
    if (argc != 2) {
        say_text(dulp_text.syntax);
        return dulp_usage;
    }
    const char* rom_name = argv[1];
    std::FILE* rom = open_in_place(rom_name);
    if (rom == nullptr) {
        say(dulp_text.cannot_open, rom_name);
        return dulp_cannot_open;
    }
    // The image as standard output (`dulp x.rom >> x.rom`): every line, a refusal too, would go
    // into the image, so the run ends without a word and the image as it was.
    if (is_standard_output(fileno(rom))) {
        close_unchanged(rom);
        return dulp_cannot_open;
    }

    rom_header_fields header = read_rom_header(rom);
    if (!is_option_rom_header(header)) {
        close_unchanged(rom);
        say_text(dulp_text.invalid_file);
        return dulp_invalid_file;
    }
    long image_bytes = header.block_count * rom_block_bytes;
    // A shorter file would sum past its end; a longer one would get the byte outside the image.
    long file_bytes = file_length(rom);
    if (file_bytes != image_bytes) {
        close_unchanged(rom);
        say(dulp_text.length_mismatch, file_bytes, image_bytes);
        return dulp_length_mismatch;
    }

    image_sum image = sum_image(rom, image_bytes);
    if (!image.read_ok) {
        close_unchanged(rom);
        say(dulp_text.cannot_read, rom_name);
        return dulp_cannot_read;
    }
    say(dulp_text.checksum, static_cast<unsigned>(image.sum));
    if (write_correction(rom, image_bytes, correction_byte(image.sum)) != 0) {
        say(dulp_text.cannot_write, rom_name);
        return dulp_write_failed;
    }
    return dulp_ok;
}
