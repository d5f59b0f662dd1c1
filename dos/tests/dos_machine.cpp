#include "dos_machine.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

#ifndef DOS_MACHINE_BIN
#error "DOS_MACHINE_BIN names the assembled dos_machine.asm"
#endif

namespace {

constexpr std::size_t sector_bytes = 512;
constexpr std::size_t layer_sectors = 9;  // the code, then the run's description

void put_dword(std::string& bytes, std::size_t at, std::size_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::string whole_sectors(std::string bytes)
{
    bytes.resize((bytes.size() + sector_bytes - 1) / sector_bytes * sector_bytes, '\0');
    return bytes;
}

std::string make_disk(const dos_machine_request& request)
{
    std::string disk = read_file(DOS_MACHINE_BIN);
    disk.resize((layer_sectors - 1) * sector_bytes, '\0');
    std::string description(sector_bytes, '\0');
    std::string body;
    auto next_sector = [&] { return layer_sectors + body.size() / sector_bytes; };
    description.replace(0, 4, "DOSM");
    put_dword(description, 4, next_sector());
    put_dword(description, 8, request.program.size());
    body += whole_sectors(request.program);
    if (!request.rom_area.empty()) {
        put_dword(description, 12, next_sector());
        body += whole_sectors(request.rom_area);
    }
    if (!request.file_name.empty()) {
        put_dword(description, 16, next_sector());
        put_dword(description, 20, request.file_bytes.size());
        body += whole_sectors(request.file_bytes);
        description[28] = request.file_read_only ? 1 : 0;
        description.replace(32, request.file_name.size(), request.file_name);
    }
    put_dword(description, 48, static_cast<std::size_t>(request.disk_bytes));
    if (request.memory_bytes > 0) {
        constexpr std::size_t psp_paragraph = 0x6000;
        std::size_t top = psp_paragraph + static_cast<std::size_t>(request.memory_bytes) / 16;
        description[52] = static_cast<char>(top & 0xFF);
        description[53] = static_cast<char>(top >> 8);
    }
    std::string tail = request.tail.empty() ? "" : " " + request.tail;
    description[64] = static_cast<char>(tail.size());
    description.replace(65, tail.size(), tail);
    description[65 + tail.size()] = '\r';
    return disk + description + body;
}

// The line at `at` up to its line feed; at moves past it.
std::string take_line(const std::string& bytes, std::size_t& at)
{
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) {
        at = bytes.size();
        return {};
    }
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    return line;
}

bool parse_report(const std::string& report, dos_machine_run& run)
{
    std::size_t at = 0;
    std::string line = take_line(report, at);
    if (line.rfind("EXIT ", 0) != 0) {
        return false;
    }
    run.exit_status = static_cast<int>(std::strtol(line.c_str() + 5, nullptr, 16));
    line = take_line(report, at);
    if (line.rfind("ICOUNT ", 0) != 0) {
        return false;
    }
    char* end = nullptr;
    run.instructions = std::strtol(line.c_str() + 7, &end, 16);
    run.service_instructions = std::strtol(end, nullptr, 16);
    for (;;) {
        line = take_line(report, at);
        if (line == "END") {
            return true;
        }
        if (line.rfind("FILE ", 0) != 0) {
            return false;
        }
        std::size_t space = line.rfind(' ');
        std::string name = line.substr(5, space - 5);
        auto length = static_cast<std::size_t>(std::strtol(line.c_str() + space + 1, nullptr, 16));
        if (at + length + 1 > report.size()) {
            return false;
        }
        run.files[name] = report.substr(at, length);
        at += length + 1;
    }
}

}  // namespace

dos_machine_run run_dos_machine(const dos_machine_request& request)
{
    temp_dir folder;
    write_file(folder.file("disk.img"), make_disk(request));
    std::vector<std::string> arguments = {
        "qemu-system-x86_64",
        "-machine",
        "pc,accel=tcg",  // software emulation only: a guest was seen to hang under KVM here
        "-nodefaults",
        "-display",
        "none",
        "-no-reboot",
        "-m",
        "16",
        "-drive",
        "file=" + folder.file("disk.img") + ",format=raw,if=ide",
        "-chardev",
        "file,id=report,path=" + folder.file("report"),
        "-device",
        "isa-debugcon,iobase=0xe9,chardev=report",
        "-device",
        "isa-debug-exit,iobase=0xf4,iosize=4",
    };
    if (request.count_instructions) {
        arguments.insert(arguments.end(), {"-icount", "shift=0"});
    }
    program_options options;
    options.time_limit_seconds = request.time_limit_seconds;
    program_run qemu = run_program(arguments, options);
    dos_machine_run run;
    std::string report = read_file(folder.file("report"));
    run.completed = !qemu.timed_out && parse_report(report, run);
    if (run.completed) {
        run.console = run.files["CON"];
        run.files.erase("CON");
    }
    run.report = report.substr(0, 2000) + qemu.out + qemu.err + (qemu.timed_out ? "(timed out)" : "");
    return run;
}
