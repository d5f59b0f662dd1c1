#include "run_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::vector<std::string> build_environment(const program_options& options)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto& u : options.unset_env) {
            drop = drop || u == name;
        }
        for (const auto& s : options.set_env) {
            drop = drop || s.substr(0, s.find('=')) == name;
        }
        if (!drop) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), options.set_env.begin(), options.set_env.end());
    return env;
}

std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (auto& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// Reads both descriptors (-1: none) to their end without letting either pipe fill up; the
// first is closed once it gave out_limit bytes (-1: no limit). False when the deadline passed
// first (the descriptors are then closed).
bool drain(int out_fd, int err_fd, long out_limit, std::string& out, std::string& err,
           std::chrono::steady_clock::time_point deadline)
{
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open_count = (out_fd >= 0 ? 1 : 0) + (err_fd >= 0 ? 1 : 0);
    char chunk[65536];
    while (open_count > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            for (auto& f : fds) {
                if (f.fd >= 0) {
                    close(f.fd);
                }
            }
            return false;
        }
        const int ready = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready == 0) {
            continue;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            std::size_t wanted = sizeof chunk;
            if (i == 0 && out_limit >= 0) {
                wanted = std::min(wanted, static_cast<std::size_t>(out_limit) - out.size());
            }
            ssize_t n = read(fds[i].fd, chunk, wanted);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<size_t>(n));
            }
            const bool limit_met = i == 0 && out_limit >= 0 && out.size() >= static_cast<std::size_t>(out_limit);
            // A pseudo-terminal reports EIO once the other side has closed.
            if (limit_met || n == 0 || (n < 0 && errno != EINTR)) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    return true;
}

// In the child: standard input from /dev/null, output and error to the descriptors given, the
// descriptors the options close closed, their folder and user taken; then the program.
[[noreturn]] void become_program(std::vector<char*>& args, std::vector<char*>& env, const program_options& options,
                                 int out_fd, int err_fd)
{
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    for (int fd : options.closed_fds) {
        close(fd);
    }
    static_cast<void>(signal(SIGPIPE, SIG_DFL));  // as a shell leaves it for its commands
    if (options.group_id >= 0 || options.user_id >= 0) {
        bool taken = setgroups(0, nullptr) == 0 &&
                     (options.group_id < 0 || setgid(static_cast<gid_t>(options.group_id)) == 0) &&
                     (options.user_id < 0 || setuid(static_cast<uid_t>(options.user_id)) == 0);
        if (!taken) {
            _exit(125);
        }
    }
    if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) {
        _exit(126);
    }
    execvpe(args[0], args.data(), env.data());
    _exit(127);
}

// The master side of a new pseudo-terminal whose other side can be opened, or -1.
int open_terminal_master()
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr)) {
        close(master);
        return -1;
    }
    return master;
}

}  // namespace

bool pseudo_terminal_available()
{
    int master = open_terminal_master();
    int child = master < 0 ? -1 : open(ptsname(master), O_RDWR | O_NOCTTY);
    if (child >= 0) {
        close(child);
    }
    if (master >= 0) {
        close(master);
    }
    return child >= 0;
}

program_run run_program(const std::vector<std::string>& argv, const program_options& options)
{
    std::vector<std::string> args = argv;
    std::vector<std::string> env = build_environment(options);
    std::vector<char*> c_args = c_strings(args);
    std::vector<char*> c_env = c_strings(env);

    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    int pty_child = -1;
    if (!options.stdout_file.empty()) {
        const int mode = options.stdout_appends ? O_APPEND : O_TRUNC;
        out_pipe[1] = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0666);
        if (out_pipe[1] < 0 || pipe(err_pipe) != 0) {
            throw std::runtime_error("cannot open " + options.stdout_file);
        }
    } else if (options.on_terminal) {
        int master = open_terminal_master();
        pty_child = master < 0 ? -1 : open(ptsname(master), O_RDWR | O_NOCTTY);
        if (pty_child < 0) {
            if (master >= 0) {
                close(master);
            }
            throw std::runtime_error("no pseudo-terminal");
        }
        // Raw output: the terminal passes bytes as the program wrote them ("\n" stays "\n").
        termios mode{};
        tcgetattr(pty_child, &mode);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(pty_child, TCSANOW, &mode);
        out_pipe[0] = master;
        out_pipe[1] = pty_child;
    } else if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (options.stdout_reader_stops_after == 0 && out_pipe[0] >= 0) {
        // Gone before the program writes a byte, so every write it makes meets no reader.
        close(out_pipe[0]);
        out_pipe[0] = -1;
    }

    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        if (out_pipe[0] >= 0) {
            close(out_pipe[0]);
        }
        if (!options.on_terminal) {
            close(err_pipe[0]);
        }
        become_program(c_args, c_env, options, out_pipe[1], options.on_terminal ? out_pipe[1] : err_pipe[1]);
    }
    close(out_pipe[1]);
    if (!options.on_terminal) {
        close(err_pipe[1]);
    }

    program_run run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.time_limit_seconds);
    if (!drain(out_pipe[0], err_pipe[0], options.stdout_reader_stops_after, run.out, run.err, deadline)) {
        run.timed_out = true;
        kill(pid, SIGKILL);
    }
    // The output can end long before the program does (its standard streams closed), so the
    // wait keeps to the same deadline.
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            break;
        }
        if (done == 0 && std::chrono::steady_clock::now() >= deadline && !run.timed_out) {
            run.timed_out = true;
            kill(pid, SIGKILL);
        }
        if (done == 0) {
            usleep(1000);
        }
    }
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

program_run run_in(const std::string& folder, const std::string& program, const std::vector<std::string>& args,
                   program_options options)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    options.working_dir = folder;
    return run_program(argv, options);
}

background_program start_program(const std::vector<std::string>& argv, const std::string& output_path,
                                 const program_options& options)
{
    std::vector<std::string> args = argv;
    std::vector<std::string> env = build_environment(options);
    std::vector<char*> c_args = c_strings(args);
    std::vector<char*> c_env = c_strings(env);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) {
            _exit(127);
        }
        become_program(c_args, c_env, options, out, out);
    }
    return {pid};
}

bool program_ended(background_program& program)
{
    int status = 0;
    if (program.pid > 0 && waitpid(program.pid, &status, WNOHANG) == program.pid) {
        program.pid = -1;
    }
    return program.pid <= 0;
}

void end_program(background_program& program, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!program_ended(program) && std::chrono::steady_clock::now() < deadline) {
        usleep(10000);
    }
    if (program.pid > 0) {
        kill(program.pid, SIGKILL);
        int status = 0;
        waitpid(program.pid, &status, 0);
        program.pid = -1;
    }
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool file_exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}
