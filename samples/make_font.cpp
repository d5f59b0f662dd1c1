#include "make_font_command.h"

int main(int argc, char** argv)
{
    return run_make_font(argc, argv);
}
