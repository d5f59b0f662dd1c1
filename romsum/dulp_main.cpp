#include "dulp_command.h"
#include "standard_streams.h"

int main(int argc, char** argv)
{
    // Before any file is opened, so the image can never be handed descriptor 0, 1 or 2.
    if (!ensure_standard_streams()) {
        return dulp_cannot_open;
    }
    return run_dulp(argc, argv);
}
