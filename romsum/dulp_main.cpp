#include "dulp_command.h"

int main(int argc, char** argv)
{
    return run_dulp(argc, argv);
}
