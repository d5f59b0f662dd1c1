#include "information_option.h"

#include <cstring>

information_option information_option_of(int argc, char** argv)
{
    if (argc != 2) {
        return information_option::none;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        return information_option::help;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        return information_option::version;
    }
    return information_option::none;
}
