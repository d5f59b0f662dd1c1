#include "console.h"
#include "unpack_command.h"

int main(int argc, char** argv)
{
    console_setup();
    return run_unpack_command(argc, argv);
}
