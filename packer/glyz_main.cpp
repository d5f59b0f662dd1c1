#include "console.h"
#include "match_finder.h"
#include "pack_command.h"
#include "standard_streams.h"

int main(int argc, char** argv)
{
    // Before any file is opened, so that none of them becomes standard output.
    if (!ensure_standard_streams()) {
        return pack_io_error;
    }
    console_setup();
    return run_pack_command(argc, argv, glyz_names, glyz::compress);
}
