// dos_machine_run <program.COM> <file> <command tail>: runs the program on the tests' own DOS
// in QEMU with the one file (under its name in upper case), counting instructions, and
// prints "<instructions> <of them in DOS calls> <exit status>". Status 1 when the run did not
// complete. For the benchmark, bench/run_dos_bench.sh.
#include <cctype>
#include <cstdio>
#include <string>

#include "dos_machine.h"
#include "run_program.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::printf("usage: dos_machine_run <program.COM> <file> <command tail>\n");
        return 1;
    }
    dos_machine_request request;
    request.program = read_file(argv[1]);
    std::string path = argv[2];
    std::string name = path.substr(path.rfind('/') + 1);
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    request.file_name = name;
    request.file_bytes = read_file(path);
    request.tail = argv[3];
    request.count_instructions = true;
    request.time_limit_seconds = 300;
    dos_machine_run run = run_dos_machine(request);
    if (!run.completed) {
        std::printf("the run did not complete: %s\n", run.report.c_str());
        return 1;
    }
    std::printf("%ld %ld %d\n", run.instructions, run.service_instructions, run.exit_status);
    return 0;
}
