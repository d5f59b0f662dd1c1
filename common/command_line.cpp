#include "command_line.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "say.h"

namespace {

// Every word the parser says; %s first is the program's name.
struct command_line_texts {
    const char* not_an_option;    // %s: the argument
    const char* given_twice;      // %s: the option
    const char* given_too_often;  // %s: the option; %d: how often it may be given
    const char* no_value;         // %s, %s, %s: the option, what its value is, ": " and the choices or ""
    const char* takes_no_value;   // %s: the option
    const char* not_known;        // %s, %s, %s, %s: the value, what it is, the program, the choices
    const char* bad_value;        // %s, %s, %s: the option, the value, how to give it
    const char* both;             // %s, %s: the two options
    const char* no_verb;          // %s: the verbs
    const char* not_a_verb;       // %s, %s: the word, the verbs
    const char* not_for_verb;     // %s, %s: the option, the verbs it is for
    const char* too_few_names;    // %s, %s: the verb, its names; %d, %s: the count given, "s" or ""
    const char* too_many_names;   // %s, %s, %s: the verb, its names, the first name too many
    const char* manual;           // %s: the program
};

constexpr command_line_texts text = {
    .not_an_option = "%s: %s is not an option\n",
    .given_twice = "%s: %s is given twice\n",
    .given_too_often = "%s: %s is given more than %d times\n",
    .no_value = "%s: %s needs %s after it%s%s\n",
    .takes_no_value = "%s: %s takes no value\n",
    .not_known = "%s: %s is not %s %s knows: %s\n",
    .bad_value = "%s: %s %s: %s\n",
    .both = "%s: %s and %s cannot both be given\n",
    .no_verb = "%s: the verb is missing: %s\n",
    .not_a_verb = "%s: %s is not a verb: %s\n",
    .not_for_verb = "%s: %s is for %s\n",
    .too_few_names = "%s: %s takes %s: %d name%s given\n",
    .too_many_names = "%s: %s takes %s: %s is one name too many\n",
    .manual = "See the manual page: man %s\n",
};

constexpr int help_width = 79;  // no line of --help is longer, so an 80-column console never wraps one

char made[8192];  // the last usage or help text made
std::size_t made_bytes = 0;
char list[512];  // the last list of verbs made

void add(const char* format, ...) __attribute__((format(printf, 1, 2)));
void add(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    int n = std::vsnprintf(made + made_bytes, sizeof made - made_bytes, format, args);
    va_end(args);
    made_bytes += n > 0 ? static_cast<std::size_t>(n) : 0;
    made_bytes = made_bytes < sizeof made ? made_bytes : sizeof made - 1;
}

// "find, show, get, put or pack", or of the verbs in the bits only: "get and put".
const char* verb_list(const command_syntax& syntax, unsigned bits, const char* last_joint)
{
    int count = 0;
    for (int v = 0; v < syntax.verb_count; ++v) {
        count += (bits >> v & 1U) != 0 ? 1 : 0;
    }
    std::size_t used = 0;
    list[0] = '\0';
    int listed = 0;
    for (int v = 0; v < syntax.verb_count; ++v) {
        if ((bits >> v & 1U) == 0) {
            continue;
        }
        const char* joint = listed == 0 ? "" : listed == count - 1 ? last_joint : ", ";
        int n = std::snprintf(list + used, sizeof list - used, "%s%s", joint, syntax.verbs[v].name);
        used += n > 0 ? static_cast<std::size_t>(n) : 0;
        used = used < sizeof list ? used : sizeof list - 1;
        ++listed;
    }
    return list;
}

unsigned all_verbs(const command_syntax& syntax)
{
    return (1U << syntax.verb_count) - 1U;
}

bool is_for_verb(const option_row& row, int verb)
{
    return row.verbs == 0 || verb < 0 || (row.verbs >> verb & 1U) != 0;
}

int row_named(const command_syntax& syntax, const char* name, std::size_t length)
{
    for (int r = 0; r < syntax.option_count; ++r) {
        const char* row = syntax.options[r].name;
        if (std::strlen(row) == length && std::strncmp(row, name, length) == 0) {
            return r;
        }
    }
    return -1;
}

int row_of_short(const command_syntax& syntax, char letter)
{
    for (int r = 0; r < syntax.option_count; ++r) {
        if (syntax.options[r].short_name == letter) {
            return r;
        }
    }
    return -1;
}

// The column where the text made so far ends: the bytes since its last line end.
int made_column()
{
    std::size_t at = made_bytes;
    while (at > 0 && made[at - 1] != '\n') {
        --at;
    }
    return static_cast<int>(made_bytes - at);
}

// Adds a part of a usage line, " [--pci VVVV:DDDD]", on a new line indented to indent when the
// line would pass the syntax's usage_width with it.
void add_usage_part(const command_syntax& syntax, const char* part, int indent)
{
    if (syntax.usage_width > 0 && made_column() + static_cast<int>(std::strlen(part)) > syntax.usage_width) {
        add("\n%*s", indent, "");
    }
    add("%s", part);
}

// "[--codepage CP]", "[--at 8xH=0xOFF]..." or "[--resident | --once]", each after a blank, the
// line broken before one that would pass the syntax's usage_width.
void add_synopsis(const command_syntax& syntax, int verb, int indent)
{
    for (int r = 0; r < syntax.option_count; ++r) {
        const option_row& row = syntax.options[r];
        if (row.answers || !is_for_verb(row, verb)) {
            continue;
        }
        bool first_of_group = true;
        for (int before = 0; before < r && row.group != 0; ++before) {
            first_of_group = first_of_group && syntax.options[before].group != row.group;
        }
        if (!first_of_group) {
            continue;
        }
        char part[256] = " [";
        std::size_t used = std::strlen(part);
        const char* bar = "";
        for (int g = r; g < syntax.option_count; ++g) {
            const option_row& member = syntax.options[g];
            if (g == r || (row.group != 0 && member.group == row.group)) {
                int n = std::snprintf(part + used, sizeof part - used, "%s%s%s%s", bar, member.name,
                                      member.value_name != nullptr ? " " : "",
                                      member.value_name != nullptr ? member.value_name : "");
                used += n > 0 ? static_cast<std::size_t>(n) : 0;
                used = used < sizeof part ? used : sizeof part - 1;
                bar = " | ";
            }
        }
        static_cast<void>(std::snprintf(part + used, sizeof part - used, "]%s", row.most > 1 ? "..." : ""));
        add_usage_part(syntax, part, indent);
    }
}

void add_usage_lines(const command_syntax& syntax)
{
    char names[256];
    if (syntax.verb_count == 0) {
        add("Usage: %s", syntax.program);
        add_synopsis(syntax, -1, made_column());
        static_cast<void>(std::snprintf(names, sizeof names, " %s", syntax.names));
        add_usage_part(syntax, names, static_cast<int>(std::strlen("Usage: ") + std::strlen(syntax.program)));
        add("\n");
        return;
    }
    for (int v = 0; v < syntax.verb_count; ++v) {
        add("%s%s %s", v == 0 ? "Usage: " : "       ", syntax.program, syntax.verbs[v].name);
        int indent = made_column();
        add_synopsis(syntax, v, indent);
        static_cast<void>(std::snprintf(names, sizeof names, " %s", syntax.verbs[v].names));
        add_usage_part(syntax, names, indent);
        add("\n");
    }
}

// An option's lines of --help: its name at the left, its text from the column on, wrapped.
void add_option_help(const command_syntax& syntax, const option_row& row)
{
    char said[1024];
    static_cast<void>(std::snprintf(said, sizeof said, row.help, row.help_list != nullptr ? row.help_list() : ""));
    char left[128];
    int left_bytes = std::snprintf(left, sizeof left, "  %s%s%s", row.name, row.value_name != nullptr ? " " : "",
                                   row.value_name != nullptr ? row.value_name : "");
    add("%-*s", syntax.help_column, left);
    if (left_bytes >= syntax.help_column) {
        add("\n%*s", syntax.help_column, "");  // a name too long for the column: the text below it
    }
    int column = syntax.help_column;
    int at = column;
    bool line_begun = false;
    for (const char* word = said; *word != '\0';) {
        std::size_t length = std::strcspn(word, " ");
        if (line_begun && at + 1 + static_cast<int>(length) > help_width) {
            add("\n%*s", syntax.help_column, "");
            at = syntax.help_column;
            line_begun = false;
        }
        add("%s%.*s", line_begun ? " " : "", static_cast<int>(length), word);
        at += static_cast<int>(length) + (line_begun ? 1 : 0);
        line_begun = true;
        word += length;
        word += std::strspn(word, " ");
    }
    add("\n");
}

// A refusal of the value given: "is not a code page ... knows", or how to give it.
void say_bad_value(const command_syntax& syntax, const option_row& row, const char* value)
{
    if (row.choices != nullptr) {
        say_usage_error(syntax, text.not_known, syntax.program, value, row.value_what, syntax.program, row.choices());
    } else {
        say_usage_error(syntax, text.bad_value, syntax.program, row.name, value,
                        row.value_hint != nullptr ? row.value_hint : "not a value it takes");
    }
}

void answer(const command_syntax& syntax, const option_row& row)
{
    say_text(std::strcmp(row.name, "--version") == 0 ? syntax.version : help_text(syntax));
}

// One option: its row found, its value taken (from "=value" or the next argument) and checked.
// next is the index of the argument after it, moved past a value taken from there.
command_line_status take_option(int argc, char** argv, int& next, command_line& line)
{
    const command_syntax& syntax = *line.syntax;
    const char* argument = argv[next - 1];
    const char* equals = std::strchr(argument, '=');
    int r = argument[1] == '-'
                ? row_named(syntax, argument,
                            equals != nullptr ? static_cast<std::size_t>(equals - argument) : std::strlen(argument))
            : argument[2] == '\0' ? row_of_short(syntax, argument[1])
                                  : -1;
    if (r < 0 || (equals != nullptr && argument[1] != '-')) {
        say_usage_error(syntax, text.not_an_option, syntax.program, argument);
        return command_line_status::usage_error;
    }
    const option_row& row = syntax.options[r];
    if (row.answers && equals == nullptr) {
        answer(syntax, row);
        return command_line_status::answered;
    }
    if (row.value_name == nullptr && equals != nullptr) {
        say_usage_error(syntax, text.takes_no_value, syntax.program, row.name);
        return command_line_status::usage_error;
    }
    const char* value = nullptr;
    if (row.value_name != nullptr) {
        if (equals == nullptr && next == argc) {
            bool listed = row.choices != nullptr;
            say_usage_error(syntax, text.no_value, syntax.program, row.name, row.value_what, listed ? ": " : "",
                            listed ? row.choices() : "");
            return command_line_status::usage_error;
        }
        value = equals != nullptr ? equals + 1 : argv[next++];
        if (row.accepts != nullptr && !row.accepts(value)) {
            say_bad_value(syntax, row, value);
            return command_line_status::usage_error;
        }
    }
    if (line.given[r] == row.most) {
        if (row.most == 1) {
            say_usage_error(syntax, text.given_twice, syntax.program, row.name);
        } else {
            say_usage_error(syntax, text.given_too_often, syntax.program, row.name, row.most);
        }
        return command_line_status::usage_error;
    }
    if (line.given[r] < max_option_values) {
        line.values[r][line.given[r]] = value;
    }
    ++line.given[r];
    return command_line_status::run;
}

// The verb, the options that are not for it, and the count of the names after it.
command_line_status check_verb(command_line& line)
{
    const command_syntax& syntax = *line.syntax;
    const char* verbs = verb_list(syntax, all_verbs(syntax), " or ");
    if (line.name_count == 0) {
        say_usage_error(syntax, text.no_verb, syntax.program, verbs);
        return command_line_status::usage_error;
    }
    for (int v = 0; v < syntax.verb_count && line.verb < 0; ++v) {
        if (std::strcmp(line.names[0], syntax.verbs[v].name) == 0) {
            line.verb = v;
        }
    }
    if (line.verb < 0) {
        say_usage_error(syntax, text.not_a_verb, syntax.program, line.names[0], verbs);
        return command_line_status::usage_error;
    }
    for (int r = 0; r < syntax.option_count; ++r) {
        if (line.given[r] > 0 && !is_for_verb(syntax.options[r], line.verb)) {
            say_usage_error(syntax, text.not_for_verb, syntax.program, syntax.options[r].name,
                            verb_list(syntax, syntax.options[r].verbs, " and "));
            return command_line_status::usage_error;
        }
    }
    // The verb is a name no more.
    std::memmove(line.names, line.names + 1, sizeof line.names - sizeof line.names[0]);
    --line.name_count;
    const verb_row& verb = syntax.verbs[line.verb];
    if (line.name_count < verb.fewest) {
        say_usage_error(syntax, text.too_few_names, syntax.program, verb.name, verb.names, line.name_count,
                        line.name_count == 1 ? "" : "s");
        return command_line_status::usage_error;
    }
    if (line.name_count > verb.most) {
        const char* extra = verb.most < max_command_names ? line.names[verb.most] : "a name";
        say_usage_error(syntax, text.too_many_names, syntax.program, verb.name, verb.names, extra);
        return command_line_status::usage_error;
    }
    return command_line_status::run;
}

}  // namespace

command_line_status parse_command_line(int argc, char** argv, const command_syntax& syntax, command_line& line)
{
    std::memset(&line, 0, sizeof line);
    line.syntax = &syntax;
    line.verb = -1;
    bool options_ended = false;
    for (int next = 1; next < argc;) {
        const char* argument = argv[next++];
        if (!options_ended && std::strcmp(argument, "--") == 0) {
            options_ended = true;
            continue;
        }
        if (!options_ended && argument[0] == '-' && argument[1] != '\0') {
            command_line_status taken = take_option(argc, argv, next, line);
            if (taken != command_line_status::run) {
                return taken;
            }
            continue;
        }
        if (line.name_count < max_command_names) {
            line.names[line.name_count] = argument;
        }
        ++line.name_count;
    }
    for (int r = 0; r < syntax.option_count; ++r) {
        for (int other = r + 1; other < syntax.option_count; ++other) {
            const option_row& row = syntax.options[r];
            if (row.group != 0 && syntax.options[other].group == row.group && line.given[r] > 0 &&
                line.given[other] > 0) {
                say_usage_error(syntax, text.both, syntax.program, row.name, syntax.options[other].name);
                return command_line_status::usage_error;
            }
        }
    }
    return syntax.verb_count > 0 ? check_verb(line) : command_line_status::run;
}

int option_given(const command_line& line, const char* name)
{
    int r = row_named(*line.syntax, name, std::strlen(name));
    return r < 0 ? 0 : line.given[r];
}

const char* option_value(const command_line& line, const char* name, int which)
{
    int r = row_named(*line.syntax, name, std::strlen(name));
    return r < 0 || which >= line.given[r] || which >= max_option_values ? nullptr : line.values[r][which];
}

void say_usage_error(const command_syntax& syntax, const char* format, ...)
{
    char message[1024];
    std::va_list args;
    va_start(args, format);
    static_cast<void>(std::vsnprintf(message, sizeof message, format, args));
    va_end(args);
    say_text(message);
    made_bytes = 0;
    add_usage_lines(syntax);
    add("%s", syntax.usage_about);
    say_text(made);
}

const char* help_text(const command_syntax& syntax)
{
    made_bytes = 0;
    add_usage_lines(syntax);
    add("%s", syntax.help_about);
    for (int r = 0; r < syntax.option_count; ++r) {
        add_option_help(syntax, syntax.options[r]);
    }
    add(text.manual, syntax.program);
    return made;
}

bool read_number(const char* text_in, std::size_t length, int base, long lowest, long highest, long& value)
{
    if (length == 0) {
        return false;
    }
    long number = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text_in[i];
        int digit = c >= '0' && c <= '9'                 ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0) {
            return false;
        }
        if (number > (highest - digit) / base) {
            return false;  // past highest, long before an overflow
        }
        number = number * base + digit;
    }
    if (number < lowest) {
        return false;
    }
    value = number;
    return true;
}

bool read_number(const char* text_in, int base, long lowest, long highest, long& value)
{
    return read_number(text_in, std::strlen(text_in), base, lowest, highest, value);
}
