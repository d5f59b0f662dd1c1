#include "console.h"
#include "optimal_parser.h"
#include "pack_command.h"

int main(int argc, char** argv)
{
    console_setup();
    return run_pack_command(argc, argv, glyzopt_names, compress_optimal);
}
