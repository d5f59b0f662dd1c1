#include "physical_memory.h"
#include "rom_grabber.h"
#include "romdump_command.h"
#include "standard_streams.h"

// Besides --help and --version the arguments are ignored: the grabber always copies the ROM
// at C000:0000 into tqb.bin.
int main(int argc, char** argv)
{
    // Before any file is opened, so tqb.bin can never be handed descriptor 0, 1 or 2.
    if (!ensure_standard_streams()) {
        return romdump_cannot_read;
    }
    if (show_information(argc, argv)) {
        return romdump_ok;
    }
    return run_romdump(memory_source_path());
}
