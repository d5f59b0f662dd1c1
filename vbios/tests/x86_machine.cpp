#include "x86_machine.h"

#include <x86emu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned memory_bytes = 0x50000;  // up to the end of the stack segment
constexpr unsigned page_bytes = X86EMU_PAGE_SIZE;
constexpr unsigned linear(std::uint16_t segment, std::uint16_t offset)
{
    return (unsigned{segment} << 4) + offset;
}

unsigned char memory[memory_bytes];
unsigned char before[memory_bytes];

instruction_observer current_observer;
void* current_context;

int observe(x86emu_t* emu)
{
    if (current_observer != nullptr) {
        const observed_registers registers{emu->x86.R_IP, emu->x86.R_CX, emu->x86.R_BX, emu->x86.R_BP,
                                           emu->x86.R_SI, emu->x86.R_DI, emu->x86.R_SP};
        current_observer(current_context, registers);
    }
    return 0;
}

void fill_pattern()
{
    // A pattern that no well-behaved routine writes by chance where it should not write.
    std::uint32_t state = 0x9E3779B9U;
    for (unsigned i = 0; i < memory_bytes; ++i) {
        state = state * 1664525U + 1013904223U;
        memory[i] = static_cast<unsigned char>(state >> 24);
    }
}

}  // namespace

x86_run run_x86(unsigned char* machine_memory, unsigned machine_bytes, const x86_registers& in,
                unsigned long long max_instructions, instruction_observer observer, void* context)
{
    x86emu_t* emu = x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW);
    for (unsigned page = 0; page < machine_bytes / page_bytes; ++page) {
        x86emu_set_page(emu, page * page_bytes, machine_memory + page * page_bytes);
    }
    x86emu_set_seg_register(emu, emu->x86.R_CS_SEL, in.cs);
    x86emu_set_seg_register(emu, emu->x86.R_DS_SEL, in.ds);
    x86emu_set_seg_register(emu, emu->x86.R_ES_SEL, in.es);
    x86emu_set_seg_register(emu, emu->x86.R_SS_SEL, in.ss);
    emu->x86.R_IP = in.ip;
    emu->x86.R_SP = in.sp;
    emu->x86.R_AX = in.ax;
    emu->x86.R_BX = in.bx;
    emu->x86.R_CX = in.cx;
    emu->x86.R_DX = in.dx;
    emu->x86.R_SI = in.si;
    emu->x86.R_DI = in.di;
    emu->x86.R_BP = in.bp;
    emu->x86.R_FLG = in.flags;
    emu->max_instr = max_instructions;
    emu->timeout = 20;  // seconds
    current_observer = observer;
    current_context = context;
    if (observer != nullptr) {
        x86emu_set_code_handler(emu, observe);
    }
    emu->x86.mode = 0;
    x86emu_run(emu, X86EMU_RUN_LOOP | X86EMU_RUN_MAX_INSTR | X86EMU_RUN_TIMEOUT);

    auto word = [](unsigned value) { return static_cast<std::uint16_t>(value); };
    x86_run run{};
    run.halted = (emu->x86.mode & _MODE_HALTED) != 0;
    run.out = {word(emu->x86.R_AX), word(emu->x86.R_BX), word(emu->x86.R_CX), word(emu->x86.R_DX), word(emu->x86.R_SI),
               word(emu->x86.R_DI), word(emu->x86.R_BP), word(emu->x86.R_SP), word(emu->x86.R_CS), word(emu->x86.R_IP),
               word(emu->x86.R_DS), word(emu->x86.R_ES), word(emu->x86.R_SS), word(emu->x86.R_FLG)};
    run.instructions = emu->x86.R_TSC;
    x86emu_done(emu);
    return run;
}

routine_run run_routine(const std::string& code, const std::string& stream, std::uint16_t stream_si,
                        std::uint16_t output_di, instruction_observer observer, void* context)
{
    routine_run run{};
    fill_pattern();
    // The caller: CALL routine_offset, then HLT, at offset 0 of the code segment.
    const unsigned caller = linear(code_segment, 0);
    const unsigned call_rel = routine_offset - 3U;
    memory[caller] = 0xE8;
    memory[caller + 1] = static_cast<unsigned char>(call_rel & 0xFFU);
    memory[caller + 2] = static_cast<unsigned char>(call_rel >> 8);
    memory[caller + 3] = 0xF4;
    std::copy(code.begin(), code.end(), memory + linear(code_segment, routine_offset));
    for (std::size_t i = 0; i < stream.size(); ++i) {
        memory[linear(stream_segment, static_cast<std::uint16_t>(stream_si + i))] =
            static_cast<unsigned char>(stream[i]);
    }
    std::memcpy(before, memory, memory_bytes);

    // DS:SI on the stream, ES:DI on the output; junk in everything the routine must set up
    // itself, the direction flag included.
    const x86_registers in = {.ax = 0xA5C3,
                              .bx = 0x5A3C,
                              .cx = 0xF00F,
                              .dx = 0x1234,
                              .si = stream_si,
                              .di = output_di,
                              .bp = 0x8765,
                              .sp = 0xFFF0,
                              .cs = code_segment,
                              .ip = 0,
                              .ds = stream_segment,
                              .es = output_segment,
                              .ss = stack_segment,
                              .flags = 0x0002 | 0x0400 | 0x0001 | 0x0040 | 0x0200};
    x86_run done = run_x86(memory, memory_bytes, in, instruction_cap, observer, context);

    run.returned = done.halted && done.out.ip == 4 && done.out.sp == 0xFFF0 && done.out.cs == code_segment;
    run.direction_clear = (done.out.flags & 0x0400) == 0;
    run.si = done.out.si;
    run.di = done.out.di;
    run.instructions = done.instructions;

    const std::uint16_t written = static_cast<std::uint16_t>(run.di - output_di);
    for (std::uint16_t i = 0; i < written; ++i) {
        run.output.push_back(
            static_cast<char>(memory[linear(output_segment, static_cast<std::uint16_t>(output_di + i))]));
    }
    // Nothing but the output bytes and the stack below the caller's SP may have changed.
    run.only_output_written = true;
    for (unsigned i = 0; i < memory_bytes; ++i) {
        const bool in_stack = i >= linear(stack_segment, 0);
        const unsigned in_output = (i - linear(output_segment, output_di)) & 0xFFFFU;
        const bool is_output = i >= linear(output_segment, 0) && i < linear(stack_segment, 0) && in_output < written;
        if (!in_stack && !is_output && memory[i] != before[i]) {
            run.only_output_written = false;
            break;
        }
    }
    return run;
}

std::string read_routine(const char* path)
{
    std::string code;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return code;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        code.append(buffer, n);
    }
    const bool read_ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !read_ok) {
        code.clear();
    }
    return code;
}
