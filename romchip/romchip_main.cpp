#include "romchip_command.h"
#include "standard_streams.h"

int main(int argc, char** argv)
{
    // Before any file is opened, so that no output can be handed descriptor 0, 1 or 2.
    if (!ensure_standard_streams()) {
        return romchip_cannot_create;
    }
    return run_romchip(argc, argv);
}
