// Real-mode machines in the x86emu emulator: any code over a memory the caller holds, run to
// a HLT; and on it, an unpack routine run as a BIOS would run it, by a near CALL with DS:SI on
// the stream and ES:DI on the output, then a HLT.
#pragma once

#include <cstdint>
#include <string>

// The registers as they are before an instruction runs: IP is its offset in the code segment.
struct observed_registers {
    std::uint16_t ip;
    std::uint16_t cx;
    std::uint16_t bx;
    std::uint16_t bp;
    std::uint16_t si;
    std::uint16_t di;
    std::uint16_t sp;
};

// Told of each instruction before it runs.
using instruction_observer = void (*)(void* context, const observed_registers& registers);

struct x86_registers {
    std::uint16_t ax, bx, cx, dx, si, di, bp, sp;
    std::uint16_t cs, ip, ds, es, ss;
    std::uint16_t flags;
};

struct x86_run {
    bool halted;  // stopped at a HLT, not at the instruction cap or the time limit
    x86_registers out;
    unsigned long long instructions;  // executed, the HLT included
};

// Runs the code at in.cs:in.ip with the registers in, until a HLT, max_instructions or 20
// seconds. memory holds the machine's memory from linear address 0, memory_bytes of it (a
// whole number of the emulator's 4 KB pages), all readable, writable and executable.
x86_run run_x86(unsigned char* memory, unsigned memory_bytes, const x86_registers& in,
                unsigned long long max_instructions, instruction_observer observer = nullptr, void* context = nullptr);

// Segments of the machine: the routine, the stream, the output, the stack.
constexpr std::uint16_t code_segment = 0x1000;
constexpr std::uint16_t stream_segment = 0x2000;
constexpr std::uint16_t output_segment = 0x3000;
constexpr std::uint16_t stack_segment = 0x4000;
constexpr std::uint16_t routine_offset = 0x0100;            // the routine's first byte in its segment
constexpr unsigned long long instruction_cap = 40'000'000;  // a wrong routine ends here

struct routine_run {
    bool returned;                    // came back to the caller, SP as before, within the cap
    bool direction_clear;             // DF = 0 on return
    bool only_output_written;         // memory outside the output bytes and the stack is as before
    std::uint16_t si;                 // on return
    std::uint16_t di;                 // on return
    unsigned long long instructions;  // executed by the routine, the CALL and the HLT included
    std::string output;               // the bytes from the starting DI up to the final DI
};

// Runs `code` (a flat binary, loaded at routine_offset) on `stream` placed at stream_si in
// its segment, writing from output_di on. DF is set on entry, the other registers hold
// junk, so the routine must not rely on them.
routine_run run_routine(const std::string& code, const std::string& stream, std::uint16_t stream_si,
                        std::uint16_t output_di, instruction_observer observer = nullptr, void* context = nullptr);

// The flat binary of a routine assembled by the build: the whole file, or "" when unreadable.
std::string read_routine(const char* path);
