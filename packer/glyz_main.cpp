#include "console.h"
#include "match_finder.h"
#include "pack_command.h"

int main(int argc, char** argv)
{
    console_setup();
    return run_pack_command(argc, argv, glyz_names, compress);
}
