#include "information_option.h"

#include <cstring>

bool answer_information_option(int argc, char** argv, const information_answers& answers)
{
    if (argc != 2) {
        return false;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        if (answers.before_help != nullptr) {
            answers.before_help(answers.context);
        }
        answers.print(answers.help);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        answers.print(answers.version);
        return true;
    }
    return false;
}
