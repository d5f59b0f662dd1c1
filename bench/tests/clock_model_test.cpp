// The clock table against the published 8086 and 8088 counts, and the queue model on short
// sequences whose clocks were worked out by hand, cycle by cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clock_model.h"

namespace {

struct table_case {
    const char* what;
    std::vector<unsigned char> bytes;
    timing_registers registers;
    unsigned length;
    unsigned clocks_8086;  // not taken
    unsigned taken_8086;   // 0: not a conditional jump
    unsigned clocks_8088;
    unsigned cycles_8086;
    unsigned cycles_8088;
};

// Registers: CX, BX, BP, SI, DI, SP.
constexpr timing_registers even{3, 0x0100, 0x0200, 0x0400, 0x0600, 0xFFF0};
constexpr timing_registers odd_si{10, 0x0100, 0x0200, 0x0401, 0x0600, 0xFFF0};
constexpr timing_registers odd_stack{3, 0x0101, 0x0200, 0x0400, 0x0600, 0xFFF1};

const table_case table_cases[] = {
    {"RET near", {0xC3}, even, 1, 16, 0, 20, 1, 2},
    {"RET near, odd SP", {0xC3}, odd_stack, 1, 20, 0, 20, 2, 2},
    {"CALL near", {0xE8, 0x10, 0x00}, even, 3, 19, 0, 23, 1, 2},
    {"PUSH AX", {0x50}, even, 1, 11, 0, 15, 1, 2},
    {"POP AX", {0x58}, even, 1, 8, 0, 12, 1, 2},
    {"PUSH ES", {0x06}, even, 1, 10, 0, 14, 1, 2},
    {"POP DS", {0x1F}, even, 1, 8, 0, 12, 1, 2},
    {"LODSB", {0xAC}, odd_si, 1, 12, 0, 12, 1, 1},
    {"LODSW, even SI", {0xAD}, even, 1, 12, 0, 16, 1, 2},
    {"LODSW, odd SI", {0xAD}, odd_si, 1, 16, 0, 16, 2, 2},
    {"STOSB", {0xAA}, even, 1, 11, 0, 11, 1, 1},
    {"MOVSB", {0xA4}, even, 1, 18, 0, 18, 2, 2},
    {"MOVSW, both even", {0xA5}, even, 1, 18, 0, 26, 2, 4},
    {"REP MOVSB, CX = 3", {0xF3, 0xA4}, even, 2, 9 + 3 * 17, 0, 9 + 3 * 17, 6, 6},
    {"REP MOVSW, CX = 10, odd SI", {0xF3, 0xA5}, odd_si, 2, 9 + 10 * 21, 0, 9 + 10 * 25, 30, 40},
    {"REP STOSB, CX = 3", {0xF3, 0xAA}, even, 2, 9 + 3 * 10, 0, 9 + 3 * 10, 3, 3},
    {"REP STOSW, CX = 3", {0xF3, 0xAB}, even, 2, 9 + 3 * 10, 0, 9 + 3 * 14, 3, 6},
    {"MOV AL, ES:[DI-1]", {0x26, 0x8A, 0x45, 0xFF}, even, 4, 8 + 9 + 2, 0, 8 + 9 + 2, 1, 1},
    {"MOV AX, [BX], odd BX", {0x8B, 0x07}, odd_stack, 2, 8 + 5 + 4, 0, 8 + 5 + 4, 2, 2},
    {"MOV CL, [SI]", {0x8A, 0x0C}, even, 2, 8 + 5, 0, 8 + 5, 1, 1},
    {"ADD [BX], AX", {0x01, 0x07}, even, 2, 16 + 5, 0, 16 + 5 + 8, 2, 4},
    {"CMP [BX+SI+1234h], AL", {0x38, 0x80, 0x34, 0x12}, even, 4, 9 + 11, 0, 9 + 11, 1, 1},
    {"MOV AX, [1234h]", {0x8B, 0x06, 0x34, 0x12}, even, 4, 8 + 6, 0, 8 + 6 + 4, 1, 2},
    {"ADC CX, CX", {0x11, 0xC9}, even, 2, 3, 0, 3, 0, 0},
    {"AND CL, 7", {0x80, 0xE1, 0x07}, even, 3, 4, 0, 4, 0, 0},
    {"CMP AX, -1", {0x83, 0xF8, 0xFF}, even, 3, 4, 0, 4, 0, 0},
    {"OR AH, 7", {0x80, 0xCC, 0x07}, even, 3, 4, 0, 4, 0, 0},
    {"ADD AL, 5", {0x04, 0x05}, even, 2, 4, 0, 4, 0, 0},
    {"SHR BP, 1", {0xD1, 0xED}, even, 2, 2, 0, 2, 0, 0},
    {"SHR AX, CL with CL = 3", {0xD3, 0xE8}, even, 2, 8 + 3 * 4, 0, 8 + 3 * 4, 0, 0},
    {"DIV DH", {0xF6, 0xF6}, even, 2, 90, 0, 90, 0, 0},
    {"DEC DL", {0xFE, 0xCA}, even, 2, 3, 0, 3, 0, 0},
    {"INC CX", {0x41}, even, 1, 2, 0, 2, 0, 0},
    {"XCHG AX, BP", {0x95}, even, 1, 3, 0, 3, 0, 0},
    {"XCHG AL, BL", {0x86, 0xC3}, even, 2, 4, 0, 4, 0, 0},
    {"MOV DX, DS", {0x8C, 0xDA}, even, 2, 2, 0, 2, 0, 0},
    {"MOV DS, DX", {0x8E, 0xDA}, even, 2, 2, 0, 2, 0, 0},
    {"MOV BH, AL", {0x88, 0xC7}, even, 2, 2, 0, 2, 0, 0},
    {"MOV BL, 16", {0xB3, 0x10}, even, 2, 4, 0, 4, 0, 0},
    {"MOV DX, 0810h", {0xBA, 0x10, 0x08}, even, 3, 4, 0, 4, 0, 0},
    {"TEST AL, imm8", {0xA8, 0xA4}, even, 2, 4, 0, 4, 0, 0},
    {"LEA SI, [BX+DI]", {0x8D, 0x31}, even, 2, 2 + 8, 0, 2 + 8, 0, 0},
    {"CLD", {0xFC}, even, 1, 2, 0, 2, 0, 0},
    {"CBW", {0x98}, even, 1, 2, 0, 2, 0, 0},
    {"JNZ", {0x75, 0xF0}, even, 2, 4, 16, 4, 0, 0},
    {"LOOP", {0xE2, 0xF0}, even, 2, 5, 17, 5, 0, 0},
    {"JCXZ", {0xE3, 0x10}, even, 2, 6, 18, 6, 0, 0},
    {"JMP short", {0xEB, 0x10}, even, 2, 15, 0, 15, 0, 0},
    {"JMP near", {0xE9, 0x10, 0x00}, even, 3, 15, 0, 15, 0, 0},
};

TEST(clock_table, gives_the_published_counts_with_the_word_transfer_rules)
{
    for (const table_case& c : table_cases) {
        unsigned char code[8] = {};
        std::memcpy(code, c.bytes.data(), c.bytes.size());
        const instruction_timing t = decode_timing(code, c.registers);
        ASSERT_TRUE(t.known) << c.what;
        EXPECT_EQ(t.length, c.length) << c.what;
        EXPECT_EQ(execution_clocks(intel_8086, t, false), c.clocks_8086) << c.what;
        EXPECT_EQ(execution_clocks(intel_8088, t, false), c.clocks_8088) << c.what;
        if (c.taken_8086 != 0) {
            EXPECT_EQ(t.flow, control_flow::conditional) << c.what;
            EXPECT_EQ(execution_clocks(intel_8086, t, true), c.taken_8086) << c.what;
            EXPECT_EQ(execution_clocks(intel_8088, t, true), c.taken_8086) << c.what;
        }
        EXPECT_EQ(operand_bus_cycles(intel_8086, t), c.cycles_8086) << c.what;
        EXPECT_EQ(operand_bus_cycles(intel_8088, t), c.cycles_8088) << c.what;
    }
}

TEST(clock_table, tells_which_instructions_go_on_elsewhere)
{
    const struct {
        unsigned char op;
        control_flow flow;
    } cases[] = {{0xC3, control_flow::always},      {0xE8, control_flow::always},
                 {0xEB, control_flow::always},      {0x72, control_flow::conditional},
                 {0xE2, control_flow::conditional}, {0xE3, control_flow::conditional},
                 {0xAC, control_flow::next}};
    for (const auto& c : cases) {
        const unsigned char code[8] = {c.op};
        EXPECT_EQ(decode_timing(code, even).flow, c.flow) << int{c.op};
    }
}

TEST(clock_table, knows_no_form_it_has_no_count_for)
{
    const std::vector<unsigned char> unknown[] = {
        {0x0F, 0x00}, {0xD4, 0x08}, {0xF6, 0xE0}, {0xF3, 0x90}, {0xCD, 0x10}, {0xC2, 0x02, 0x00}, {0x9C},
    };
    for (const auto& bytes : unknown) {
        unsigned char code[8] = {};
        std::memcpy(code, bytes.data(), bytes.size());
        EXPECT_FALSE(decode_timing(code, even).known) << int{bytes[0]};
    }
}

// An instruction of a hand-worked sequence, the same on both processors.
struct step {
    unsigned length;
    unsigned clocks;
    unsigned data_cycles;
    bool empties_queue;
    std::uint16_t next_ip;
};

unsigned long long run_steps(const processor& cpu, std::uint16_t ip, const std::vector<step>& steps)
{
    bus_model m = start_bus_model(cpu, ip);
    for (const step& s : steps) {
        run_instruction(m, {s.length, s.clocks, s.data_cycles, s.empties_queue, s.next_ip});
    }
    return m.now;
}

// At 0: DEC BX (2 clocks); at 1: JNZ 0 (16 taken, 4 not), three times round.
const std::vector<step> short_loop = {
    {1, 2, 0, false, 1}, {2, 16, 0, true, 0}, {1, 2, 0, false, 1},
    {2, 16, 0, true, 0}, {1, 2, 0, false, 1}, {2, 4, 0, false, 3},
};

TEST(queue_model, a_short_loop_waits_for_its_code_after_every_jump)
{
    // 8086: DEC at 4..6 (the word 0-1 fetched at 0..4), JNZ at 8..24 (its second byte in the
    // word 2-3, fetched 4..8), then the same 24 clocks later: 28..30, 32..48; 52..54, 56..60.
    EXPECT_EQ(run_steps(intel_8086, 0, short_loop), 60U);
    // 8088, a byte per cycle: DEC at 4..6, JNZ at 12..28 (its bytes at 8 and 12), then 32..34,
    // 40..56; 60..62, 68..72. The execution clocks alone: 3 x 2 + 16 + 16 + 4 = 42.
    EXPECT_EQ(run_steps(intel_8088, 0, short_loop), 72U);
}

TEST(queue_model, an_operand_transfer_waits_for_the_fetch_in_progress)
{
    // 8088, STOSB twice (11 clocks, one bus cycle each): the first starts at 4, its write
    // takes the bus 4..8, fetches run 8..12 and 12..16; the second starts at 15, its write
    // waits for the fetch to end at 16, so it ends at 15 + 1 + 11 = 27.
    const std::vector<step> stores = {{1, 11, 1, false, 1}, {1, 11, 1, false, 2}};
    EXPECT_EQ(run_steps(intel_8088, 0, stores), 27U);
}

TEST(queue_model, code_at_an_odd_address_comes_a_byte_first_on_the_8086)
{
    // MOV BL, 16 (2 bytes, 4 clocks): at 0 the word 0-1 brings both in one cycle; at 1 the
    // byte 1 comes alone (0..4), the word 2-3 after it (4..8).
    const std::vector<step> move = {{2, 4, 0, false, 2}};
    EXPECT_EQ(run_steps(intel_8086, 0, move), 8U);
    EXPECT_EQ(run_steps(intel_8086, 1, move), 12U);
}

TEST(queue_model, operand_cycles_hold_the_fetches_back)
{
    // 8086, LODSW at an odd SI (16 clocks, two bus cycles 4..12), then five INC of 2 clocks:
    // the fetches at 12 and 16 bring bytes 2..5, so the INCs run back to back from 20 to 30.
    std::vector<step> loads = {{1, 16, 2, false, 1}};
    for (std::uint16_t ip = 1; ip <= 5; ++ip) {
        loads.push_back({1, 2, 0, false, static_cast<std::uint16_t>(ip + 1)});
    }
    EXPECT_EQ(run_steps(intel_8086, 0, loads), 30U);
}

}  // namespace
