#include "console.h"
#include "standard_streams.h"
#include "unpack_command.h"

int main(int argc, char** argv)
{
    // Before any file is opened, so that none of them becomes standard output.
    if (!ensure_standard_streams()) {
        return unpack_io_error;
    }
    console_setup();
    return run_unpack_command(argc, argv);
}
