#include "romdump_command.h"

#include <cstring>

#include "information_option.h"
#include "rom_grabber.h"
#include "romdump_messages.h"
#include "say.h"

namespace {

const char* reason_text(const romdump_result& result)
{
    switch (result.reason) {
    case romdump_system_error: return std::strerror(result.error_number);
    case romdump_no_header: return romdump_text.no_header;
    case romdump_short_image: return romdump_text.short_image;
    case romdump_not_memory: return romdump_text.not_memory;
    case romdump_same_as_source: return romdump_text.same_as_source;
    case romdump_standard_output: return romdump_text.standard_output;
    case romdump_no_reason: break;
    }
    return "";
}

}  // namespace

bool show_information(int argc, char** argv)
{
    return answer_information_option(argc, argv,
                                     {.help = romdump_text.help, .version = romdump_text.version, .print = say_text});
}

int run_romdump(const char* source)
{
    romdump_result result = grab_video_rom(source);
    switch (result.status) {
    case romdump_cannot_read: say(romdump_text.cannot_read, source, reason_text(result)); break;
    // The header is told only once tqb.bin exists, so the two messages never share a line.
    case romdump_cannot_create: say(romdump_text.cannot_create, reason_text(result)); break;
    case romdump_ok:
    case romdump_write_failed:
        if (!result.header_valid) {
            say_text(romdump_text.invalid_rom);
        }
        if (result.status == romdump_write_failed) {
            say(romdump_text.cannot_write, reason_text(result));
        }
        break;
    }
    return result.status;
}
