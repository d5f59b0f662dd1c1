// Size and speed of the 8086 unpack routines: for each input, packed by GLYZ, the routines
// run in the emulator; the table gives the instructions executed per unpacked byte (the
// emulator's count) and the 8086 clocks per unpacked byte, estimated from Intel's published
// clock counts of each instruction executed.
//
// The estimate: every instruction from the caller's CALL to the routine's RET costs its
// base count from the table below; a memory operand adds its effective-address time (5 for
// [BX], [BP], [SI] or [DI]; 9 with a displacement; 7 for [BP+DI] or [BX+SI], 8 for [BP+SI]
// or [BX+DI]; 4 more with a displacement), a segment prefix 2; a conditional jump, JCXZ or
// LOOP costs its taken count when the next instruction is not the one after it; a REP
// string instruction costs 9 plus its per-repetition count times CX. Instruction fetch
// (the prefetch queue) and wait states are left out, so a real 8086 takes somewhat longer,
// most of all in code with many short instructions.
//
// bench/run_vbios_bench.sh runs it: vbios_bench <unpack_small.bin> <unpack_fast.bin> [font files]
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "match_finder.h"
#include "pack_helpers.h"
#include "x86_machine.h"

namespace {

struct estimate {
    const std::string* code;  // the routine, loaded at routine_offset
    unsigned long long clocks;
    bool pending;  // an instruction waits for the next IP to tell whether it jumped
    std::uint16_t pending_ip;
    unsigned pending_length;
    unsigned long long pending_clocks;
    unsigned long long pending_taken_clocks;
    bool unknown;  // met an instruction form the table lacks
    unsigned unknown_opcode;
};

unsigned char code_byte(const estimate& e, unsigned ip)
{
    if (ip < routine_offset) {  // the caller: CALL rel16, HLT
        const unsigned char caller[] = {0xE8, 0, 0, 0xF4};
        return ip < sizeof caller ? caller[ip] : 0xF4;
    }
    const unsigned at = ip - routine_offset;
    return at < e.code->size() ? static_cast<unsigned char>((*e.code)[at]) : 0xF4;
}

// Effective-address clocks and the bytes of a ModR/M operand (after the ModR/M byte).
struct operand {
    bool memory;
    unsigned ea_clocks;
    unsigned extra_bytes;
};
operand decode_modrm(unsigned char modrm)
{
    const unsigned mod = modrm >> 6U;
    const unsigned rm = modrm & 7U;
    if (mod == 3) {
        return {false, 0, 0};
    }
    if (mod == 0 && rm == 6) {
        return {true, 6, 2};  // direct address
    }
    // [BX+SI] [BX+DI] [BP+SI] [BP+DI] [SI] [DI] [BP] [BX]
    const unsigned base_index[8] = {7, 8, 8, 7, 5, 5, 5, 5};
    const unsigned displacement = mod == 0 ? 0 : 4;
    return {true, base_index[rm] + displacement, mod == 1 ? 1U : (mod == 2 ? 2U : 0U)};
}

// Instructions without a ModR/M operand: opcodes first..last, their clocks (the taken count
// for a conditional jump, JCXZ or LOOP beside it) and their length in bytes.
struct fixed_form {
    unsigned char first;
    unsigned char last;
    unsigned clocks;
    unsigned taken_clocks;
    unsigned length;
};
constexpr fixed_form fixed_forms[] = {
    {0x06, 0x06, 10, 0, 1}, {0x0E, 0x0E, 10, 0, 1}, {0x16, 0x16, 10, 0, 1},  // PUSH segment
    {0x1E, 0x1E, 10, 0, 1}, {0x07, 0x07, 8, 0, 1},  {0x17, 0x17, 8, 0, 1},   // POP segment
    {0x1F, 0x1F, 8, 0, 1},  {0x40, 0x4F, 2, 0, 1},                           // INC/DEC reg16
    {0x50, 0x57, 11, 0, 1}, {0x58, 0x5F, 8, 0, 1},                           // PUSH/POP reg16
    {0x70, 0x7F, 4, 16, 2},                                                  // Jcc
    {0x91, 0x97, 3, 0, 1},  {0x98, 0x98, 2, 0, 1},  {0x99, 0x99, 5, 0, 1},   // XCHG AX CBW CWD
    {0xA8, 0xA8, 4, 0, 2},  {0xA9, 0xA9, 4, 0, 3},                           // TEST AL/AX, imm
    {0xB0, 0xB7, 4, 0, 2},  {0xB8, 0xBF, 4, 0, 3},                           // MOV reg, imm
    {0xC3, 0xC3, 8, 0, 1},                                                   // RET
    {0xE2, 0xE2, 5, 17, 2}, {0xE3, 0xE3, 6, 18, 2},                          // LOOP JCXZ
    {0xE8, 0xE8, 19, 0, 3}, {0xE9, 0xE9, 15, 0, 3}, {0xEB, 0xEB, 15, 0, 2},  // CALL JMP
    {0xF4, 0xF4, 0, 0, 1},                                                   // the caller's HLT
    {0xF8, 0xFD, 2, 0, 1},                                                   // CLC STC CLI STI CLD STD
};

void observe(void* context, std::uint16_t ip, std::uint16_t cx)
{
    estimate& e = *static_cast<estimate*>(context);
    if (e.pending) {
        const bool fell_through = ip == static_cast<std::uint16_t>(e.pending_ip + e.pending_length);
        e.clocks += fell_through ? e.pending_clocks : e.pending_taken_clocks;
        e.pending = false;
    }
    unsigned at = ip;
    unsigned prefix_clocks = 0;
    bool rep = false;
    for (;;) {
        const unsigned char p = code_byte(e, at);
        if (p == 0x26 || p == 0x2E || p == 0x36 || p == 0x3E) {
            prefix_clocks += 2;
        } else if (p == 0xF2 || p == 0xF3) {
            rep = true;
        } else {
            break;
        }
        ++at;
    }
    const unsigned char op = code_byte(e, at);
    const unsigned char modrm = code_byte(e, at + 1);
    const operand m = decode_modrm(modrm);
    const unsigned reg_field = (modrm >> 3U) & 7U;
    unsigned clocks = 0;
    unsigned taken = 0;  // non-zero: a jump whose clocks depend on whether it is taken
    unsigned length = 1;
    const fixed_form* fixed = nullptr;
    for (const fixed_form& f : fixed_forms) {
        if (op >= f.first && op <= f.last) {
            fixed = &f;
        }
    }
    if (fixed != nullptr) {
        clocks = fixed->clocks;
        taken = fixed->taken_clocks;
        length = fixed->length;
    } else if (op < 0x40 && (op & 7U) < 4) {  // ALU r/m with reg: ADD OR ADC SBB AND SUB XOR CMP
        const bool to_memory = (op & 2U) == 0;
        const bool compare = (op & 0x38U) == 0x38U;
        clocks = !m.memory ? 3 : (to_memory && !compare ? 16 + m.ea_clocks : 9 + m.ea_clocks);
        length = 2 + m.extra_bytes;
    } else if (op < 0x40 && (op & 6U) == 4) {  // ALU AL, imm8 or AX, imm16
        clocks = 4;
        length = (op & 1U) != 0 ? 3 : 2;
    } else if (op >= 0x80 && op <= 0x83) {  // ALU r/m, imm
        const bool compare = reg_field == 7;
        clocks = !m.memory ? 4 : (compare ? 10 + m.ea_clocks : 17 + m.ea_clocks);
        length = 2 + m.extra_bytes + (op == 0x81 ? 2U : 1U);
    } else if (op == 0x84 || op == 0x85) {  // TEST r/m, reg
        clocks = m.memory ? 9 + m.ea_clocks : 3;
        length = 2 + m.extra_bytes;
    } else if (op == 0x86 || op == 0x87) {  // XCHG r/m, reg
        clocks = m.memory ? 17 + m.ea_clocks : 4;
        length = 2 + m.extra_bytes;
    } else if ((op >= 0x88 && op <= 0x8C) || op == 0x8E) {  // MOV, also with a segment register
        const bool to_memory = op == 0x88 || op == 0x89 || op == 0x8C;
        clocks = !m.memory ? 2 : (to_memory ? 9 + m.ea_clocks : 8 + m.ea_clocks);
        length = 2 + m.extra_bytes;
    } else if (op == 0x8D) {  // LEA
        clocks = 2 + m.ea_clocks;
        length = 2 + m.extra_bytes;
    } else if (op == 0xA4 || op == 0xA5) {
        clocks = rep ? 9U + 17U * cx : 18;  // MOVSB/MOVSW
    } else if (op == 0xAA || op == 0xAB) {
        clocks = rep ? 9U + 10U * cx : 11;  // STOSB/STOSW
    } else if (op == 0xAC || op == 0xAD) {
        clocks = rep ? 9U + 13U * cx : 12;  // LODSB/LODSW
    } else if (op == 0xD0 || op == 0xD1) {  // shift or rotate by 1
        clocks = m.memory ? 15 + m.ea_clocks : 2;
        length = 2 + m.extra_bytes;
    } else if (op == 0xD2 || op == 0xD3) {  // shift or rotate by CL
        clocks = (m.memory ? 20 + m.ea_clocks : 8) + 4U * (cx & 0xFFU);
        length = 2 + m.extra_bytes;
    } else if (op == 0xF6 && reg_field == 6 && !m.memory) {  // DIV reg8: 80 to 90, the most taken
        clocks = 90;
        length = 2;
    } else if ((op == 0xFE || op == 0xFF) && reg_field < 2) {  // INC/DEC r/m
        clocks = m.memory ? 15 + m.ea_clocks : 3;
        length = 2 + m.extra_bytes;
    } else {
        e.unknown = true;
        e.unknown_opcode = op;
    }
    length += at - ip;
    clocks += prefix_clocks;
    if (taken != 0) {
        e.pending = true;
        e.pending_ip = ip;
        e.pending_length = length;
        e.pending_clocks = clocks;
        e.pending_taken_clocks = taken + prefix_clocks;
    } else {
        e.clocks += clocks;
    }
}

struct measured {
    bool ok;
    unsigned long long instructions;
    unsigned long long clocks;
};

measured measure(const std::string& code, const std::string& stream, const std::string& bytes)
{
    estimate e{};
    e.code = &code;
    const routine_run run = run_routine(code, stream, 0, 0, observe, &e);
    if (e.unknown) {
        std::printf("vbios_bench: no clock count for opcode %02X\n", e.unknown_opcode);
    }
    return {run.returned && run.output == bytes && !e.unknown, run.instructions, e.clocks};
}

bool read_file(const char* path, std::string& bytes)
{
    bytes = read_routine(path);
    return !bytes.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::printf("usage: vbios_bench <unpack_small.bin> <unpack_fast.bin> [input files]\n");
        return 1;
    }
    std::string small;
    std::string fast;
    if (!read_file(argv[1], small) || !read_file(argv[2], fast)) {
        std::printf("vbios_bench: cannot read the routines\n");
        return 1;
    }
    std::vector<shaped_input> inputs;
    for (int i = 3; i < argc; ++i) {
        shaped_input input;
        const std::string path = argv[i];
        input.name = path.substr(path.find_last_of('/') + 1);
        if (!read_file(argv[i], input.bytes)) {
            std::printf("vbios_bench: cannot read %s\n", argv[i]);
            return 1;
        }
        inputs.push_back(input);
    }
    std::vector<shaped_input> shapes;
    append_shared_shapes(shapes, "");
    for (const shaped_input& s : shapes) {
        if (s.name.rfind("65520", 0) == 0) {
            inputs.push_back(s);
        }
    }

    std::printf("routine sizes: unpack_small %zu bytes, unpack_fast %zu bytes\n\n", small.size(), fast.size());
    std::printf("%-28s %6s %6s | %-13s %-13s | %-13s %-13s | %s\n", "", "", "", "unpack_small", "", "unpack_fast", "",
                "fast/small");
    std::printf("%-28s %6s %6s | %13s %13s | %13s %13s | %s\n", "input (packed by GLYZ)", "bytes", "packed",
                "instr/byte", "clocks/byte", "instr/byte", "clocks/byte", "clocks");
    int status = 0;
    for (const shaped_input& input : inputs) {
        const std::string stream = pack(input.bytes);
        if (stream.size() > 0xFFF0) {
            std::printf("%-28s %6zu %6zu | does not fit in a segment\n", input.name.c_str(), input.bytes.size(),
                        stream.size());
            continue;
        }
        const measured s = measure(small, stream, input.bytes);
        const measured f = measure(fast, stream, input.bytes);
        if (!s.ok || !f.ok) {
            std::printf("%-28s a routine did not unpack it\n", input.name.c_str());
            status = 1;
            continue;
        }
        const auto per_byte = [&input](unsigned long long n) {
            return static_cast<double>(n) / static_cast<double>(input.bytes.size());
        };
        std::printf("%-28s %6zu %6zu | %13.2f %13.1f | %13.2f %13.1f | %5.1f%%\n", input.name.c_str(),
                    input.bytes.size(), stream.size(), per_byte(s.instructions), per_byte(s.clocks),
                    per_byte(f.instructions), per_byte(f.clocks),
                    100.0 * static_cast<double>(f.clocks) / static_cast<double>(s.clocks));
    }
    return status;
}
