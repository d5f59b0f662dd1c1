// --help and --version, answered alike by every program.
#pragma once

// A program's answers to the two and how it prints them: the same steps serve the packers
// (CP866 through their console, the help after their banner) and the others (English
// through say_text).
struct information_answers {
    const char* help;
    const char* version;
    void (*print)(const char* text);  // prints a message-table text as it stands
    // When set, called with context before the help is printed: the packers' banner.
    void (*before_help)(const void* context) = nullptr;
    const void* context = nullptr;
};

// When the command line is --help or --version alone, prints the answer and returns true.
// Beside other arguments each is read as any other argument (a file name, say): then nothing
// is printed, and the result is false.
bool answer_information_option(int argc, char** argv, const information_answers& answers);
