#include "standard_streams.h"
#include "vbiosfont_command.h"

int main(int argc, char** argv)
{
    if (!ensure_standard_streams()) {
        return vbiosfont_cannot_create;
    }
    return run_vbiosfont(argc, argv);
}
