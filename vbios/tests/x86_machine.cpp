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

    // Every segment the routine can reach lies in the pages mapped here.
    x86emu_t* emu = x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW);
    for (unsigned page = 0; page < memory_bytes / page_bytes; ++page) {
        x86emu_set_page(emu, page * page_bytes, memory + page * page_bytes);
    }
    x86emu_set_seg_register(emu, emu->x86.R_CS_SEL, code_segment);
    x86emu_set_seg_register(emu, emu->x86.R_DS_SEL, stream_segment);
    x86emu_set_seg_register(emu, emu->x86.R_ES_SEL, output_segment);
    x86emu_set_seg_register(emu, emu->x86.R_SS_SEL, stack_segment);
    emu->x86.R_IP = 0;
    emu->x86.R_SP = 0xFFF0;
    emu->x86.R_SI = stream_si;
    emu->x86.R_DI = output_di;
    // Junk in everything the routine must set up itself, the direction flag included.
    emu->x86.R_AX = 0xA5C3;
    emu->x86.R_BX = 0x5A3C;
    emu->x86.R_CX = 0xF00F;
    emu->x86.R_DX = 0x1234;
    emu->x86.R_BP = 0x8765;
    emu->x86.R_FLG = 0x0002 | 0x0400 | 0x0001 | 0x0040 | 0x0200;
    emu->max_instr = instruction_cap;
    emu->timeout = 20;  // seconds
    current_observer = observer;
    current_context = context;
    if (observer != nullptr) {
        x86emu_set_code_handler(emu, observe);
    }
    emu->x86.mode = 0;
    x86emu_run(emu, X86EMU_RUN_LOOP | X86EMU_RUN_MAX_INSTR | X86EMU_RUN_TIMEOUT);

    run.returned = (emu->x86.mode & _MODE_HALTED) != 0 && emu->x86.R_IP == 4 && emu->x86.R_SP == 0xFFF0 &&
                   emu->x86.R_CS == code_segment;
    run.direction_clear = (emu->x86.R_FLG & 0x0400) == 0;
    run.si = emu->x86.R_SI;
    run.di = emu->x86.R_DI;
    run.instructions = emu->x86.R_TSC;
    x86emu_done(emu);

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
