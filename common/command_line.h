// The command line of mkfontrom and vbiosfont, read as Linux commands read theirs: options
// anywhere among the names, "--" ends them, "--codepage=866" is "--codepage 866", -h is --help.
// One table of rows names every option; the parser, the usage lines and --help are all made from
// it, so a row added is an option parsed, refused where it does not belong and shown in the help.
#pragma once

#include <cstddef>

// A row of a program's option table.
struct option_row {
    const char* name;                              // "--codepage"
    char short_name = 0;                           // 'h' for -h, or none
    const char* value_name = nullptr;              // "CP", as the usage and the help show it; none: a flag
    const char* value_what = nullptr;              // "a code page": the value in a refusal
    bool (*accepts)(const char* value) = nullptr;  // none: any value is taken as given
    const char* (*choices)() = nullptr;            // the values taken, for the refusal of another
    const char* value_hint = nullptr;              // without choices: how to give the value, for the refusal
    int most = 1;                                  // how often it may be given; more than 1 shows "..."
    int group = 0;          // rows of one group other than 0 exclude one another: "[--resident | --once]"
    unsigned verbs = 0;     // the bits of the verbs it is for (1 << the verb's row); 0: all of them
    const char* help = "";  // what --help says of it: a printf format with at most one %s ...
    const char* (*help_list)() = nullptr;  // ... which this fills (a list that another module keeps)
    bool answers = false;                  // --help and --version: given, the program answers and does nothing else
};

// A verb of a program that has them (vbiosfont find, show, ...), and the names after it.
struct verb_row {
    const char* name;   // "get"
    const char* names;  // "<image> <H> <font.psf>"
    int fewest;         // names after the verb
    int most;
};

struct command_syntax {
    const char* program;  // "mkfontrom"
    const option_row* options;
    int option_count;
    const verb_row* verbs;  // none for a program without verbs
    int verb_count;
    const char* names;        // without verbs: "<font> <outfile>"
    const char* usage_about;  // after the usage lines in a usage error ("" for none)
    const char* help_about;   // after the usage lines in --help
    const char* version;      // the one line of --version
    int help_column;          // where the options' texts begin in --help
    int usage_width = 0;      // a usage line is broken before a part that would pass it; 0: never
};

// The help rows that every such program ends its table with.
inline constexpr option_row help_row = {.name = "--help", .short_name = 'h', .help = "show this help", .answers = true};
inline constexpr option_row version_row = {.name = "--version", .help = "show the version", .answers = true};

constexpr int max_command_names = 64;  // names kept; more are counted
constexpr int max_option_rows = 32;
constexpr int max_option_values = 8;

struct command_line {
    const command_syntax* syntax;
    int given[max_option_rows];  // how often each row was given
    const char* values[max_option_rows][max_option_values];
    int verb;                              // the verb's row, or -1 for a program without verbs
    const char* names[max_command_names];  // the names, after the verb
    int name_count;
};

enum class command_line_status {
    run,          // line holds what to do
    answered,     // --help or --version was printed
    usage_error,  // what was wrong and the usage were printed
};

// Reads argv into line, or prints what is wrong (its own line, then the usage) or the answer of
// --help or --version. For a program with verbs, the first name is the verb, and an option that
// is not for it is wrong; the count of the names after it is checked against the verb's row.
// Without verbs the names are left to the program.
command_line_status parse_command_line(int argc, char** argv, const command_syntax& syntax, command_line& line);

// How often the option of that name was given, and its values in the order given.
int option_given(const command_line& line, const char* name);
const char* option_value(const command_line& line, const char* name, int which = 0);

// Prints "program: " and the message (a printf format ending in "\n"), then the usage.
__attribute__((format(printf, 2, 3))) void say_usage_error(const command_syntax& syntax, const char* format, ...);

// The whole --help text, made from the table: the usage lines ("Usage: mkfontrom [--resident |
// --once] ..."), the options and the manual page's name; it stays until the next call.
const char* help_text(const command_syntax& syntax);

// A number as the whole of text (or of its first length bytes): digits of base 10 or 16 and
// nothing else, no sign, no space, no "0x", within lowest..highest.
bool read_number(const char* text, std::size_t length, int base, long lowest, long highest, long& value);
bool read_number(const char* text, int base, long lowest, long highest, long& value);
