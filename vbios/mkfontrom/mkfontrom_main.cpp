#include "mkfontrom_command.h"
#include "standard_streams.h"

int main(int argc, char** argv)
{
    if (!ensure_standard_streams()) {
        return mkfontrom_cannot_create;
    }
    return run_mkfontrom(argc, argv);
}
