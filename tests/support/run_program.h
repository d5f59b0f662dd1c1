// Runs a program as a user would from a shell: arguments, working folder, environment,
// and captures everything it prints on standard output and standard error. Or starts one in
// the background (a machine that a test watches while it runs), its output going to a file.
// Every child process of the tests is started here.
#pragma once

#include <string>
#include <vector>

struct program_run {
    int exit_status = -1;    // low 8 bits of the exit value; -1 if it did not exit normally
    bool timed_out = false;  // killed after options.time_limit_seconds
    std::string out;         // standard output, byte for byte
    std::string err;         // standard error, byte for byte
};

struct program_options {
    std::string working_dir;              // empty: the test's own
    std::vector<std::string> set_env;     // "NAME=value" entries added or replaced
    std::vector<std::string> unset_env;   // names removed from the environment
    bool on_terminal = false;             // standard output (and error) on a pseudo-terminal
    std::vector<int> closed_fds;          // of 0, 1, 2: left closed in the program, as `>&-` does
    int time_limit_seconds = 60;          // then the program is killed (a hang fails, never stalls)
    std::string stdout_file;              // not empty: standard output goes there, as `> file`; out stays ""
    bool stdout_appends = false;          // with stdout_file: added at its end, as `>> file`
    long stdout_reader_stops_after = -1;  // >= 0: standard output is a pipe whose reader closes it after
                                          // this many bytes, as `| head -c N`; 0 is `| true`
    int user_id = -1;                     // when set: run as this user and group, without
    int group_id = -1;                    // supplementary groups; status 125 when that fails
};

// Whether a pseudo-terminal can be opened here, both sides (a bare chroot or container may
// have none); a test that needs on_terminal skips without one.
bool pseudo_terminal_available();

// argv[0] is the program's path, or a name looked up in PATH; it is run directly, no shell,
// with SIGPIPE as a shell leaves it (its default), whatever the test's own. Status 126: the
// working folder could not be entered; 127: the program could not be run.
program_run run_program(const std::vector<std::string>& argv, const program_options& options = {});

// Runs the program with its arguments in the folder (a test's temporary one), as a user
// who went there first.
program_run run_in(const std::string& folder, const std::string& program, const std::vector<std::string>& args,
                   program_options options = {});

// A program left running: its process, until it ends and is waited for.
struct background_program {
    int pid = -1;
};

// Starts the program as run_program would (time_limit_seconds aside), with its standard output
// and error both going to output_path. pid -1 when it could not be started.
background_program start_program(const std::vector<std::string>& argv, const std::string& output_path,
                                 const program_options& options = {});

// True once the program has ended; it is then waited for.
bool program_ended(background_program& program);

// Waits up to the seconds for the program to end, then kills it: it never outlives the call.
void end_program(background_program& program, double seconds);

// Whole file as bytes; "" for a missing file (use file_exists to tell them apart).
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
