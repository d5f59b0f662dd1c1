#include "qemu_boot.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "run_program.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Reads from the monitor until its prompt shows, or the deadline passes.
bool read_to_prompt(int fd, clock_type::time_point deadline)
{
    std::string seen;
    while (clock_type::now() < deadline) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buffer[4096];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            seen.append(buffer, static_cast<std::size_t>(n));
            if (seen.find("(qemu) ") != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

bool send_command(int fd, const std::string& command, clock_type::time_point deadline)
{
    std::string line = command + "\n";
    return write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && read_to_prompt(fd, deadline);
}

int connect_monitor(const std::string& path, clock_type::time_point deadline)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    path.copy(address.sun_path, path.size());
    while (clock_type::now() < deadline) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            if (read_to_prompt(fd, deadline)) {
                return fd;
            }
        }
        if (fd >= 0) {
            close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// How often text comes in bytes.
long occurrences(const std::string& bytes, const std::string& text)
{
    long found = 0;
    for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + text.size())) {
        ++found;
    }
    return found;
}

}  // namespace

boot_run boot_qemu(const boot_request& request)
{
    boot_run run;
    const std::string debug_path = request.folder + "/debug-console.log";
    const std::string log_path = request.folder + "/seabios.log";
    const std::string socket_path = request.folder + "/monitor.sock";
    const std::string output_path = request.folder + "/qemu.out";
    // Software emulation only: a guest was seen to hang under KVM here.
    std::vector<std::string> arguments = {
        "qemu-system-x86_64",
        "-machine",
        "pc,accel=tcg",
        "-nodefaults",
        "-display",
        "none",
        "-no-reboot",
        "-chardev",
        "file,id=debug,path=" + debug_path,
        "-device",
        "isa-debugcon,iobase=0xe9,chardev=debug",
        "-chardev",
        "file,id=seabios,path=" + log_path,
        "-device",
        "isa-debugcon,iobase=0x402,chardev=seabios",
        "-monitor",
        "unix:" + socket_path + ",server=on,wait=off",
    };
    arguments.insert(arguments.end(), request.display.begin(), request.display.end());
    if (!request.rom.empty()) {
        arguments.insert(arguments.end(), {"-option-rom", request.rom});
    }
    arguments.insert(arguments.end(), request.more_arguments.begin(), request.more_arguments.end());
    clock_type::time_point start = clock_type::now();
    auto limit =
        std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(request.time_limit_seconds));
    clock_type::time_point deadline = start + limit;
    background_program qemu = start_program(arguments, output_path);
    if (qemu.pid < 0) {
        return run;
    }
    int monitor = connect_monitor(socket_path, deadline);
    run.started = monitor >= 0;
    for (const boot_step& step : request.steps) {
        if (!run.started || program_ended(qemu) || clock_type::now() >= deadline) {
            break;
        }
        bool done = false;
        if (step.kind == boot_step::monitor) {
            done = send_command(monitor, step.text, deadline);
        }
        while (step.kind != boot_step::monitor && !done && clock_type::now() < deadline) {
            const std::string& path = step.kind == boot_step::debug_console ? debug_path : log_path;
            done = occurrences(read_file(path), step.text) >= step.times;
            if (!done && program_ended(qemu)) {
                break;  // it ended by itself
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!done) {
            break;
        }
        if (++run.steps_done == 1) {
            run.seconds = seconds_since(start);
        }
    }
    run.completed = run.started && run.steps_done == static_cast<long>(request.steps.size());
    // A failed run ends at once; after quit QEMU has 5 seconds to end by itself.
    std::string quit = "quit\n";
    bool quitting = run.completed && !program_ended(qemu) &&
                    write(monitor, quit.data(), quit.size()) == static_cast<ssize_t>(quit.size());
    end_program(qemu, quitting ? 5 : 0);
    if (monitor >= 0) {
        close(monitor);
    }
    run.debug_console = read_file(debug_path);
    run.seabios_log = read_file(log_path);
    run.qemu_output = read_file(output_path);
    return run;
}
