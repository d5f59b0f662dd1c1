#include "romchip_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "chip_dump.h"
#include "chip_image.h"
#include "chip_parts.h"
#include "command_line.h"
#include "file_stream.h"
#include "open_file.h"
#include "option_rom.h"
#include "romchip_messages.h"
#include "say.h"

namespace {

// The verbs and the options, from which the parser, the usage lines and --help are made.
enum verb_index { verb_info, verb_extract, verb_fill, verb_split, verb_join };
constexpr verb_row verbs[] = {
    {"info", "<file>", 1, 1},
    {"extract", "<dump> <out.rom>", 2, 2},
    {"fill", "<in.rom> <out.bin>", 0, 2},  // none with --list
    {"split", "<in> <even.bin> <odd.bin>", 3, 3},
    {"join", "<even.bin> <odd.bin> <out>", 3, 3},
};
constexpr unsigned verb_bit(verb_index verb)
{
    return 1U << verb;
}

bool is_offset(const char* text)
{
    long offset = 0;
    return read_byte_count(text, false, max_chip_file_bytes, offset);
}

bool is_size(const char* text)
{
    long bytes = 0;
    return read_byte_count(text, true, max_chip_file_bytes, bytes) && bytes > 0;
}

bool is_chip_name(const char* text)
{
    return find_chip_part(text) != nullptr;
}

// "2716, 27C16, ... or 39SF040".
const char* chip_names()
{
    static char list[512];
    std::size_t used = 0;
    for (int c = 0; c < chip_part_count && used < sizeof list; ++c) {
        const char* joint = c == 0 ? "" : c == chip_part_count - 1 ? " or " : ", ";
        int n = std::snprintf(list + used, sizeof list - used, "%s%s", joint, chip_parts[c].name);
        used += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return list;
}

constexpr int chip_group = 1;

constexpr option_row options[] = {
    {.name = "--at",
     .value_name = "OFFSET",
     .value_what = "an offset",
     .accepts = is_offset,
     .value_hint = romchip_text.offset_hint,
     .verbs = verb_bit(verb_extract),
     .help = romchip_text.at_help},
    {.name = "--chip",
     .value_name = "NAME",
     .value_what = "a chip",
     .accepts = is_chip_name,
     .choices = chip_names,
     .group = chip_group,
     .verbs = verb_bit(verb_fill),
     .help = romchip_text.chip_help},
    {.name = "--size",
     .value_name = "BYTES",
     .value_what = "a size",
     .accepts = is_size,
     .value_hint = romchip_text.size_hint,
     .group = chip_group,
     .verbs = verb_bit(verb_fill),
     .help = romchip_text.size_help},
    {.name = "--copies", .verbs = verb_bit(verb_fill), .help = romchip_text.copies_help},
    {.name = "--list", .verbs = verb_bit(verb_fill), .help = romchip_text.list_help},
    help_row,
    version_row,
};

constexpr command_syntax syntax = {
    .program = "romchip",
    .options = options,
    .option_count = static_cast<int>(sizeof options / sizeof options[0]),
    .verbs = verbs,
    .verb_count = static_cast<int>(sizeof verbs / sizeof verbs[0]),
    .names = "",
    .usage_about = "",
    .help_about = romchip_text.help_about,
    .version = romchip_text.version,
    .help_column = 17,
};

// What the command line asks for, its values read.
struct request {
    const char* const* names;
    bool at_given;
    long at_offset;
    long chip_bytes;
    const chip_part* part;
    bool copies;
    bool list;
};

// The files as read whole: a dump or an image, and the second half of a pair.
unsigned char first_file[max_chip_file_bytes];
unsigned char second_file[max_chip_file_bytes];
chip_dump dump;

// fill: a chip's size, or --list alone.
romchip_status check_fill(const command_line& line, const request& asked)
{
    if (asked.list) {
        if (line.name_count != 0 || asked.copies || asked.chip_bytes != 0) {
            say_usage_error(syntax, "%s", romchip_text.list_alone);
            return romchip_usage;
        }
        return romchip_ok;
    }
    if (asked.chip_bytes == 0) {
        say_usage_error(syntax, "%s", romchip_text.no_chip);
        return romchip_usage;
    }
    if (line.name_count != 2) {
        say_usage_error(syntax, romchip_text.fill_names, line.name_count, line.name_count == 1 ? "" : "s");
        return romchip_usage;
    }
    return romchip_ok;
}

// An input read whole, and the file it is, for the outputs' checks.
struct input_file {
    const char* name;
    const unsigned char* bytes;
    long count;
    file_identity identity;
};

romchip_status read_input(const char* name, unsigned char* storage, input_file& input)
{
    input = {name, storage, 0, {0, 0}};
    file_open opened = file_open::ok;
    std::FILE* stream = open_input(name, opened);
    if (stream == nullptr) {
        if (opened == file_open::wrong_kind) {
            say(romchip_text.not_regular, name);
        } else {
            say(romchip_text.cannot_read, name, std::strerror(errno));
        }
        return romchip_cannot_read;
    }
    long length = file_length(stream);
    long count = length > max_chip_file_bytes ? -1 : read_whole(stream, storage, max_chip_file_bytes);
    bool known = identity_of(stream, input.identity);
    static_cast<void>(std::fclose(stream));  // only read
    if (length > max_chip_file_bytes) {
        say(romchip_text.too_large, name);
        return romchip_cannot_read;
    }
    if (count < 0 || count != length || !known) {
        say(romchip_text.read_failed, name);
        return romchip_cannot_read;
    }
    input.count = count;
    return romchip_ok;
}

// Creates an output that is none of the inputs and not standard output; nullptr after saying
// why, with the status.
std::FILE* create_checked(const char* name, const input_file& input, const input_file* other, romchip_status& status)
{
    status = romchip_ok;
    if (other != nullptr && names_same_file(name, other->name)) {
        say(romchip_text.same_as_input, name, other->name);
        status = romchip_same_file;
        return nullptr;
    }
    file_create created = file_create::ok;
    std::FILE* out = create_output(name, &input.identity, created);
    if (created == file_create::kept) {
        say(romchip_text.same_as_input, name, input.name);
        status = romchip_same_file;
    } else if (out == nullptr) {
        say(romchip_text.cannot_create, name, create_refusal(created, romchip_text.is_standard_output));
        status = romchip_cannot_create;
    }
    return out;
}

// Closes an output, or says that a write or the close failed.
romchip_status finish_output(std::FILE* out, bool written, const char* name)
{
    if (close_output(out, written)) {
        return romchip_ok;
    }
    say(romchip_text.write_failed, name);
    return romchip_write_failed;
}

void say_image(const dump_part& image)
{
    say(romchip_text.image, image.offset, image.image_bytes / rom_block_bytes, image.image_bytes);
    if (image.cut_short) {
        say(romchip_text.cut, image.bytes);
    } else if (image.sum == 0) {
        say_text(romchip_text.sums_to_0);
    } else {
        say(romchip_text.bad_sum, static_cast<unsigned>(image.sum));
    }
    if (image.pci.present) {
        say(romchip_text.pci, image.pci.vendor, image.pci.device);
        if (image.pci.code_type == pci_code_type_x86) {
            say_text(romchip_text.pci_code_x86);
        } else if (image.pci.code_type == pci_code_type_efi) {
            say_text(romchip_text.pci_code_efi);
        } else {
            say(romchip_text.pci_code_other, image.pci.code_type);
        }
        if (image.pci.image_blocks * rom_block_bytes != image.image_bytes) {
            say(romchip_text.pci_length, image.pci.image_blocks);
        }
        say_text(image.pci.last_image ? romchip_text.last_image : romchip_text.more_images);
    }
    if (image.copy_of >= 0) {
        say(romchip_text.copy, dump.parts[image.copy_of].offset);
    }
    say_text(romchip_text.line_end);
}

// Whether fill, given the image alone, makes this very file again.
bool fill_makes_the_dump(const input_file& input, const dump_part& image)
{
    fill_plan plan = plan_fill(image.image_bytes, input.count, dump.repeat_bytes != 0);
    if (plan.status != fill_status::ok) {
        return false;
    }
    for (long at = 0; at < input.count; ++at) {
        long in_copy = at % plan.copy_bytes;
        unsigned expected = in_copy < image.image_bytes ? input.bytes[image.offset + in_copy] : erased_byte;
        if (input.bytes[at] != expected) {
            return false;
        }
    }
    return true;
}

romchip_status run_info(const input_file& input)
{
    read_chip_dump(input.bytes, input.count, dump);
    say(romchip_text.file, input.name, input.count);
    for (int p = 0; p < dump.part_count; ++p) {
        const dump_part& part = dump.parts[p];
        switch (part.kind) {
        case dump_part_kind::image: say_image(part); break;
        case dump_part_kind::padding:
            say(romchip_text.padding, part.offset, part.bytes, part.fill);
            say_text(p + 1 == dump.part_count ? romchip_text.to_the_end : "");
            say_text(romchip_text.line_end);
            break;
        case dump_part_kind::data: say(romchip_text.data, part.offset, part.bytes); break;
        }
    }
    if (dump.parts_left_out) {
        say_text(romchip_text.parts_left_out);
    }
    if (dump.repeat_bytes != 0) {
        say(romchip_text.repeats, input.count / dump.repeat_bytes, dump.repeat_bytes);
    }
    if (dump.half == dump_half::even) {
        say(romchip_text.even_half, static_cast<long>(input.bytes[1]), input.name);
    } else if (dump.half == dump_half::odd) {
        say(romchip_text.odd_half, input.name);
    } else if (dump.image_count == 0 && !dump.system_bios) {
        say_text(romchip_text.no_image);
    }
    if (dump.system_bios) {
        say_text(romchip_text.system_bios);
    }
    for (int p = 0; p < dump.part_count; ++p) {
        const dump_part& part = dump.parts[p];
        if (part.kind == dump_part_kind::image && !part.cut_short && part.sum != 0 && part.copy_of < 0) {
            say(romchip_text.fix, part.offset, part.offset, input.name, input.count,
                dump.repeat_bytes != 0 ? " --copies" : "");
            if (!fill_makes_the_dump(input, part)) {
                say_text(romchip_text.fix_other_bytes);
            }
        }
    }
    return romchip_ok;
}

romchip_status run_extract(const request& line, const input_file& input)
{
    dump_part image;
    if (line.at_given) {
        if (!read_dump_image(input.bytes, input.count, line.at_offset, image)) {
            say(romchip_text.no_image_at, input.name, line.at_offset);
            return romchip_no_image;
        }
    } else {
        read_chip_dump(input.bytes, input.count, dump);
        int first = first_dump_image(dump);
        if (first < 0) {
            say(romchip_text.no_image_in, input.name);
            if (dump.half != dump_half::none) {
                say_text(romchip_text.join_first);
            }
            return romchip_no_image;
        }
        image = dump.parts[first];
    }
    if (image.cut_short) {
        say(romchip_text.cut_short, input.name, image.offset, image.image_bytes, image.bytes);
        return romchip_cut_short;
    }
    const char* output = line.names[1];
    romchip_status status = romchip_ok;
    std::FILE* out = create_checked(output, input, nullptr, status);
    if (out == nullptr) {
        return status;
    }
    status = finish_output(out, write_bytes(out, input.bytes + image.offset, image.bytes), output);
    if (status != romchip_ok) {
        return status;
    }
    say(romchip_text.extracted, output, image.offset, image.image_bytes / rom_block_bytes, image.image_bytes);
    if (image.sum != 0) {
        say(romchip_text.run_dulp, static_cast<unsigned>(image.sum), output);
    }
    return romchip_ok;
}

romchip_status run_list()
{
    say_text(romchip_text.list_head);
    for (int c = 0; c < chip_part_count; ++c) {
        const chip_part& part = chip_parts[c];
        say(romchip_text.list_row, part.name, part.bytes, part.bytes / 1024, part.kind);
    }
    return romchip_ok;
}

romchip_status run_fill(const request& line, const input_file& input)
{
    if (input.count == 0) {
        say(romchip_text.empty, input.name);
        return romchip_no_image;
    }
    // A chip is not written with an image that its BIOS would refuse.
    dump_part image;
    bool is_image = read_dump_image(input.bytes, input.count, 0, image);
    if (is_image) {
        if (image.cut_short) {
            say(romchip_text.cut_short, input.name, 0L, image.image_bytes, image.bytes);
            return romchip_cut_short;
        }
        if (image.sum != 0) {
            say(romchip_text.not_summed, input.name, static_cast<unsigned>(image.sum), input.name);
            return romchip_bad_sum;
        }
    }
    fill_plan plan = plan_fill(input.count, line.chip_bytes, line.copies);
    if (plan.status == fill_status::too_large) {
        say(romchip_text.too_large_for, input.name, input.count, line.chip_bytes);
        return romchip_too_large;
    }
    if (plan.status == fill_status::uneven_copies) {
        say(romchip_text.uneven, plan.copy_bytes, line.chip_bytes);
        return romchip_uneven_copies;
    }
    const char* output = line.names[1];
    romchip_status status = romchip_ok;
    std::FILE* out = create_checked(output, input, nullptr, status);
    if (out == nullptr) {
        return status;
    }
    status = finish_output(out, write_filled(out, input.bytes, plan), output);
    if (status != romchip_ok) {
        return status;
    }
    char for_part[48] = "";
    if (line.part != nullptr) {
        static_cast<void>(std::snprintf(for_part, sizeof for_part, romchip_text.for_part, line.part->name));
    }
    if (!line.copies) {
        say(romchip_text.filled, output, input.name, input.count, plan.chip_bytes, for_part);
    } else {
        say(romchip_text.filled_copies, output, plan.copies, input.name, input.count, plan.copy_bytes, plan.chip_bytes,
            for_part);
    }
    if (!is_image) {
        say(romchip_text.not_an_image, input.name);
    }
    return romchip_ok;
}

romchip_status run_split(const request& line, const input_file& input)
{
    if (input.count == 0) {
        say(romchip_text.empty, input.name);
        return romchip_no_image;
    }
    if (input.count % 2 != 0) {
        say(romchip_text.odd_length, input.name, input.count);
        return romchip_odd_length;
    }
    const char* even_name = line.names[1];
    const char* odd_name = line.names[2];
    if (std::strcmp(even_name, odd_name) == 0 || names_same_file(odd_name, even_name)) {
        say(romchip_text.same_outputs, even_name, odd_name);
        return romchip_same_file;
    }
    struct stat st;
    bool even_existed = stat(even_name, &st) == 0;
    romchip_status status = romchip_ok;
    std::FILE* even = create_checked(even_name, input, nullptr, status);
    if (even == nullptr) {
        return status;
    }
    // The even half's file, made just now, names the odd one too when both are new names of
    // one file ("a" and "./a").
    std::FILE* odd = nullptr;
    if (names_same_file(odd_name, even_name)) {
        say(romchip_text.same_outputs, even_name, odd_name);
        status = romchip_same_file;
    } else {
        odd = create_checked(odd_name, input, nullptr, status);
    }
    if (odd == nullptr) {
        static_cast<void>(std::fclose(even));  // nothing written to it
        if (!even_existed) {
            static_cast<void>(unlink(even_name));  // made by this run: no output is left
        }
        return status;
    }
    bool written = write_halves(even, odd, input.bytes, input.count);
    romchip_status even_status = finish_output(even, written, even_name);
    status = finish_output(odd, written, odd_name);
    if (even_status != romchip_ok || status != romchip_ok) {
        return romchip_write_failed;
    }
    say(romchip_text.split, input.name, input.count, even_name, odd_name, input.count / 2);
    return romchip_ok;
}

romchip_status run_join(const request& line, const input_file& even)
{
    input_file odd;
    romchip_status status = read_input(line.names[1], second_file, odd);
    if (status != romchip_ok) {
        return status;
    }
    if (even.count == 0 || odd.count == 0) {
        say(romchip_text.empty, even.count == 0 ? even.name : odd.name);
        return romchip_no_image;
    }
    if (even.count != odd.count) {
        say(romchip_text.unequal, even.name, odd.name, even.count, odd.count);
        return romchip_unequal_halves;
    }
    const char* output = line.names[2];
    pair_order order = order_of_halves(even.bytes, odd.bytes, even.count);
    if (order == pair_order::swapped) {
        say(romchip_text.wrong_order, even.name, odd.name, odd.name, even.name, output);
        return romchip_wrong_order;
    }
    std::FILE* out = create_checked(output, even, &odd, status);
    if (out == nullptr) {
        return status;
    }
    status = finish_output(out, write_joined(out, even.bytes, odd.bytes, even.count), output);
    if (status != romchip_ok) {
        return status;
    }
    say(romchip_text.joined, output, 2 * even.count, even.name, odd.name);
    if (order == pair_order::unknown) {
        say_text(romchip_text.order_unknown);
    }
    return romchip_ok;
}

}  // namespace

romchip_status run_romchip(int argc, char** argv)
{
    command_line line;
    switch (parse_command_line(argc, argv, syntax, line)) {
    case command_line_status::run: break;
    case command_line_status::answered: return romchip_ok;
    case command_line_status::usage_error: return romchip_usage;
    }
    request asked = {line.names,
                     option_given(line, "--at") > 0,
                     0,
                     0,
                     nullptr,
                     option_given(line, "--copies") > 0,
                     option_given(line, "--list") > 0};
    if (asked.at_given) {
        read_byte_count(option_value(line, "--at"), false, max_chip_file_bytes, asked.at_offset);
    }
    if (option_given(line, "--chip") > 0) {
        asked.part = find_chip_part(option_value(line, "--chip"));
        asked.chip_bytes = asked.part->bytes;
    } else if (option_given(line, "--size") > 0) {
        read_byte_count(option_value(line, "--size"), true, max_chip_file_bytes, asked.chip_bytes);
    }
    if (line.verb == verb_fill) {
        romchip_status checked = check_fill(line, asked);
        if (checked != romchip_ok) {
            return checked;
        }
        if (asked.list) {
            return run_list();
        }
    }
    // Every verb but fill --list reads its first file before anything else.
    input_file input;
    romchip_status status = read_input(asked.names[0], first_file, input);
    if (status != romchip_ok) {
        return status;
    }
    switch (line.verb) {
    case verb_info: return run_info(input);
    case verb_extract: return run_extract(asked, input);
    case verb_split: return run_split(asked, input);
    case verb_join: return run_join(asked, input);
    default: return run_fill(asked, input);
    }
}
