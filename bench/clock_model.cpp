#include "clock_model.h"

#include <algorithm>

namespace {

// A ModR/M operand: a register, or memory with its effective-address clocks, its offset and
// the bytes of displacement that follow the ModR/M byte.
struct modrm_operand {
    bool memory;
    unsigned ea_clocks;
    std::uint16_t offset;
    unsigned displacement_bytes;
};

modrm_operand decode_modrm(const unsigned char* modrm, const timing_registers& r)
{
    const unsigned mod = modrm[0] >> 6U;
    const unsigned rm = modrm[0] & 7U;
    if (mod == 3) {
        return {false, 0, 0, 0};
    }
    const auto byte_at = [modrm](unsigned i) { return static_cast<unsigned>(modrm[i]); };
    if (mod == 0 && rm == 6) {  // a direct address
        return {true, 6, static_cast<std::uint16_t>(byte_at(1) | byte_at(2) << 8U), 2};
    }
    // [BX+SI] [BX+DI] [BP+SI] [BP+DI] [SI] [DI] [BP] [BX]
    const unsigned base_index_clocks[8] = {7, 8, 8, 7, 5, 5, 5, 5};
    const std::uint16_t base_index[8] = {static_cast<std::uint16_t>(r.bx + r.si),
                                         static_cast<std::uint16_t>(r.bx + r.di),
                                         static_cast<std::uint16_t>(r.bp + r.si),
                                         static_cast<std::uint16_t>(r.bp + r.di),
                                         r.si,
                                         r.di,
                                         r.bp,
                                         r.bx};
    unsigned displacement = 0;
    unsigned displacement_bytes = 0;
    if (mod == 1) {
        displacement = byte_at(1) >= 0x80 ? byte_at(1) + 0xFF00U : byte_at(1);  // sign-extended to 16 bits
        displacement_bytes = 1;
    } else if (mod == 2) {
        displacement = byte_at(1) | byte_at(2) << 8U;
        displacement_bytes = 2;
    }
    return {true, base_index_clocks[rm] + (mod == 0 ? 0U : 4U),
            static_cast<std::uint16_t>(base_index[rm] + displacement), displacement_bytes};
}

// Forms without a ModR/M byte: opcodes first..last, the 8086's clocks (for a conditional
// jump: not taken, then taken) and the length.
struct fixed_form {
    unsigned char first;
    unsigned char last;
    unsigned clocks;
    unsigned taken_clocks;
    unsigned length;
    control_flow flow;
};
constexpr fixed_form fixed_forms[] = {
    {0x40, 0x4F, 2, 0, 1, control_flow::next},          // INC/DEC reg16
    {0x70, 0x7F, 4, 16, 2, control_flow::conditional},  // Jcc
    {0x90, 0x97, 3, 0, 1, control_flow::next},          // XCHG AX, reg16 (90: NOP)
    {0x98, 0x98, 2, 0, 1, control_flow::next},          // CBW
    {0x99, 0x99, 5, 0, 1, control_flow::next},          // CWD
    {0xA8, 0xA8, 4, 0, 2, control_flow::next},          // TEST AL, imm8
    {0xA9, 0xA9, 4, 0, 3, control_flow::next},          // TEST AX, imm16
    {0xB0, 0xB7, 4, 0, 2, control_flow::next},          // MOV reg8, imm8
    {0xB8, 0xBF, 4, 0, 3, control_flow::next},          // MOV reg16, imm16
    {0xE0, 0xE0, 5, 19, 2, control_flow::conditional},  // LOOPNE
    {0xE1, 0xE1, 6, 18, 2, control_flow::conditional},  // LOOPE
    {0xE2, 0xE2, 5, 17, 2, control_flow::conditional},  // LOOP
    {0xE3, 0xE3, 6, 18, 2, control_flow::conditional},  // JCXZ
    {0xE9, 0xE9, 15, 0, 3, control_flow::always},       // JMP near
    {0xEB, 0xEB, 15, 0, 2, control_flow::always},       // JMP short
    {0xF4, 0xF4, 2, 0, 1, control_flow::next},          // HLT
    {0xF5, 0xF5, 2, 0, 1, control_flow::next},          // CMC
    {0xF8, 0xFD, 2, 0, 1, control_flow::next},          // CLC STC CLI STI CLD STD
};

bool is_string_instruction(unsigned char op)
{
    return op == 0xA4 || op == 0xA5 || op == 0xAA || op == 0xAB || op == 0xAC || op == 0xAD;
}

}  // namespace

instruction_timing decode_timing(const unsigned char* code, const timing_registers& r)
{
    instruction_timing t{};
    t.repetitions = 1;
    unsigned at = 0;
    unsigned prefix_clocks = 0;
    bool rep = false;
    for (;;) {
        const unsigned char p = code[at];
        if (p == 0x26 || p == 0x2E || p == 0x36 || p == 0x3E) {
            prefix_clocks += 2;  // a segment override
        } else if (p == 0xF2 || p == 0xF3) {
            rep = true;  // its clocks are in those of the repeated instruction
        } else {
            break;
        }
        ++at;
    }
    const unsigned char op = code[at];
    t.opcode = op;
    t.known = true;
    const bool word = (op & 1U) != 0;
    const modrm_operand m = decode_modrm(code + at + 1, r);
    const unsigned reg_field = (code[at + 1] >> 3U) & 7U;
    const unsigned modrm_length = 2 + m.displacement_bytes;
    const auto transfer = [&t](bool is_word, std::uint16_t offset) {
        t.transfers[t.transfer_count++] = {is_word, offset};
    };
    // A read and a write of the same memory operand, or only one of them.
    const auto memory_operand = [&](bool is_word, unsigned transfers) {
        for (unsigned i = 0; i < transfers; ++i) {
            transfer(is_word, m.offset);
        }
    };
    const auto push = [&] { transfer(true, static_cast<std::uint16_t>(r.sp - 2)); };
    const auto pop = [&] { transfer(true, r.sp); };
    const fixed_form* fixed = nullptr;
    for (const fixed_form& f : fixed_forms) {
        if (op >= f.first && op <= f.last) {
            fixed = &f;
        }
    }
    if (fixed != nullptr) {
        t.clocks = fixed->clocks;
        t.taken_clocks = fixed->taken_clocks;
        t.length = fixed->length;
        t.flow = fixed->flow;
    } else if (op == 0x06 || op == 0x0E || op == 0x16 || op == 0x1E) {  // PUSH segment
        t.clocks = 10;
        t.length = 1;
        push();
    } else if (op == 0x07 || op == 0x17 || op == 0x1F || (op >= 0x58 && op <= 0x5F)) {  // POP segment, reg16
        t.clocks = 8;
        t.length = 1;
        pop();
    } else if (op >= 0x50 && op <= 0x57) {  // PUSH reg16
        t.clocks = 11;
        t.length = 1;
        push();
    } else if (op == 0xE8) {  // CALL near
        t.clocks = 19;
        t.length = 3;
        t.flow = control_flow::always;
        push();
    } else if (op == 0xC3) {  // RET near
        t.clocks = 16;
        t.length = 1;
        t.flow = control_flow::always;
        pop();
    } else if (op < 0x40 && (op & 7U) < 4) {  // ADD OR ADC SBB AND SUB XOR CMP, r/m and reg
        const bool to_memory = (op & 2U) == 0;
        const bool compare = (op & 0x38U) == 0x38U;
        t.length = modrm_length;
        if (!m.memory) {
            t.clocks = 3;
        } else if (to_memory && !compare) {
            t.clocks = 16 + m.ea_clocks;
            memory_operand(word, 2);
        } else {
            t.clocks = 9 + m.ea_clocks;
            memory_operand(word, 1);
        }
    } else if (op < 0x40 && (op & 6U) == 4) {  // the same, AL or AX with an immediate
        t.clocks = 4;
        t.length = word ? 3 : 2;
    } else if (op >= 0x80 && op <= 0x83) {  // the same, r/m with an immediate
        const bool compare = reg_field == 7;
        t.length = modrm_length + (op == 0x81 ? 2U : 1U);
        if (!m.memory) {
            t.clocks = 4;
        } else {
            t.clocks = (compare ? 10 : 17) + m.ea_clocks;
            memory_operand(word, compare ? 1 : 2);
        }
    } else if (op == 0x84 || op == 0x85) {  // TEST r/m, reg
        t.length = modrm_length;
        t.clocks = m.memory ? 9 + m.ea_clocks : 3;
        memory_operand(word, m.memory ? 1 : 0);
    } else if (op == 0x86 || op == 0x87) {  // XCHG r/m, reg
        t.length = modrm_length;
        t.clocks = m.memory ? 17 + m.ea_clocks : 4;
        memory_operand(word, m.memory ? 2 : 0);
    } else if (op >= 0x88 && op <= 0x8B) {  // MOV r/m, reg and reg, r/m
        const bool to_memory = op <= 0x89;
        t.length = modrm_length;
        t.clocks = !m.memory ? 2 : (to_memory ? 9 : 8) + m.ea_clocks;
        memory_operand(word, m.memory ? 1 : 0);
    } else if (op == 0x8C || op == 0x8E) {  // MOV r/m, segment and segment, r/m
        t.length = modrm_length;
        t.clocks = !m.memory ? 2 : (op == 0x8C ? 9 : 8) + m.ea_clocks;
        memory_operand(true, m.memory ? 1 : 0);
    } else if (op == 0x8D && m.memory) {  // LEA
        t.length = modrm_length;
        t.clocks = 2 + m.ea_clocks;
    } else if ((op == 0xC6 || op == 0xC7) && reg_field == 0) {  // MOV r/m, imm
        t.length = modrm_length + (word ? 2U : 1U);
        t.clocks = m.memory ? 10 + m.ea_clocks : 4;
        memory_operand(word, m.memory ? 1 : 0);
    } else if (op == 0xA4 || op == 0xA5) {  // MOVSB/MOVSW: read at DS:SI, write at ES:DI
        t.length = 1;
        t.repetitions = rep ? r.cx : 1;
        t.clocks = rep ? 9U + 17U * r.cx : 18;
        transfer(word, r.si);
        transfer(word, r.di);
    } else if (op == 0xAA || op == 0xAB) {  // STOSB/STOSW
        t.length = 1;
        t.repetitions = rep ? r.cx : 1;
        t.clocks = rep ? 9U + 10U * r.cx : 11;
        transfer(word, r.di);
    } else if (op == 0xAC || op == 0xAD) {  // LODSB/LODSW
        t.length = 1;
        t.repetitions = rep ? r.cx : 1;
        t.clocks = rep ? 9U + 13U * r.cx : 12;
        transfer(word, r.si);
    } else if (op == 0xD0 || op == 0xD1) {  // shift or rotate by 1
        t.length = modrm_length;
        t.clocks = m.memory ? 15 + m.ea_clocks : 2;
        memory_operand(word, m.memory ? 2 : 0);
    } else if (op == 0xD2 || op == 0xD3) {  // shift or rotate by CL
        t.length = modrm_length;
        t.clocks = (m.memory ? 20 + m.ea_clocks : 8) + 4U * (r.cx & 0xFFU);
        memory_operand(word, m.memory ? 2 : 0);
    } else if ((op == 0xF6 || op == 0xF7) && (reg_field == 2 || reg_field == 3)) {  // NOT, NEG
        t.length = modrm_length;
        t.clocks = m.memory ? 16 + m.ea_clocks : 3;
        memory_operand(word, m.memory ? 2 : 0);
    } else if ((op == 0xF6 || op == 0xF7) && reg_field == 6 && !m.memory) {  // DIV reg
        // The published range is 80..90 (144..162 for a word divisor); the top is taken.
        t.length = 2;
        t.clocks = word ? 162 : 90;
    } else if ((op == 0xFE || op == 0xFF) && reg_field < 2) {  // INC/DEC r/m
        t.length = modrm_length;
        t.clocks = m.memory ? 15 + m.ea_clocks : 3;
        memory_operand(word, m.memory ? 2 : 0);
    } else {
        t.known = false;
    }
    if (rep && !is_string_instruction(op)) {
        t.known = false;  // a REP prefix the table has no count for
    }
    t.length += at;
    t.clocks += prefix_clocks;
    if (t.taken_clocks != 0) {
        t.taken_clocks += prefix_clocks;
    }
    return t;
}

namespace {

// A word moved in two bus cycles: at an odd address, or over an 8-bit bus.
bool split_word(const processor& cpu, const operand_transfer& x)
{
    return x.word && (cpu.bus_bytes == 1 || (x.offset & 1U) != 0);
}

}  // namespace

unsigned execution_clocks(const processor& cpu, const instruction_timing& t, bool taken)
{
    unsigned clocks = taken && t.flow == control_flow::conditional ? t.taken_clocks : t.clocks;
    for (unsigned i = 0; i < t.transfer_count; ++i) {
        if (split_word(cpu, t.transfers[i])) {
            clocks += bus_cycle_clocks * t.repetitions;
        }
    }
    return clocks;
}

unsigned operand_bus_cycles(const processor& cpu, const instruction_timing& t)
{
    unsigned cycles = 0;
    for (unsigned i = 0; i < t.transfer_count; ++i) {
        cycles += (split_word(cpu, t.transfers[i]) ? 2U : 1U) * t.repetitions;
    }
    return cycles;
}

bus_model start_bus_model(const processor& cpu, std::uint16_t ip)
{
    bus_model m{};
    m.cpu = cpu;
    m.fetch_ip = ip;
    return m;
}

namespace {

// A cycle that ends at the model's clock delivers its bytes to the queue.
void deliver(bus_model& m)
{
    if (m.bus_until == m.now && m.in_flight != 0) {
        m.queued += m.in_flight;
        m.in_flight = 0;
    }
}

// An idle bus starts an operand transfer, else a code fetch when the queue has room.
void start_bus_cycle(bus_model& m)
{
    if (m.bus_until > m.now) {
        return;
    }
    if (m.data_pending != 0) {
        m.bus_until = m.now + bus_cycle_clocks * m.data_pending;
        m.data_pending = 0;
    } else if (m.queued + m.cpu.bus_bytes <= m.cpu.queue_bytes) {
        m.in_flight = m.cpu.bus_bytes - (m.fetch_ip % m.cpu.bus_bytes);
        m.fetch_ip = static_cast<std::uint16_t>(m.fetch_ip + m.in_flight);
        m.bus_until = m.now + bus_cycle_clocks;
    }
}

// Lets the bus run until clock t; at t itself a cycle only ends (the execution unit acts
// before the bus starts another).
void run_bus_until(bus_model& m, unsigned long long t)
{
    for (;;) {
        start_bus_cycle(m);
        if (m.bus_until <= m.now || m.bus_until > t) {
            break;  // idle with a full queue, or busy past t
        }
        m.now = m.bus_until;
        deliver(m);
        if (m.now == t) {
            return;
        }
    }
    m.now = t;
}

}  // namespace

void run_instruction(bus_model& m, const bus_instruction& i)
{
    // Its bytes, taken as they come.
    unsigned needed = i.length;
    for (;;) {
        const unsigned taken = std::min(needed, m.queued);
        m.queued -= taken;
        needed -= taken;
        if (needed == 0) {
            break;
        }
        start_bus_cycle(m);  // with the queue short of bytes there is room for a fetch
        m.now = m.bus_until;
        deliver(m);
    }
    // Its operands wait for the fetch in progress, then go first.
    const unsigned long long wait = i.data_cycles != 0 && m.bus_until > m.now ? m.bus_until - m.now : 0;
    m.data_pending = i.data_cycles;
    run_bus_until(m, m.now + wait + i.clocks);
    if (i.empties_queue) {
        m.queued = 0;
        m.in_flight = 0;  // the cycle in progress ends, and its bytes are dropped
        m.fetch_ip = i.next_ip;
    }
}
