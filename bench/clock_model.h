// Clocks of real-mode code on the 8086 and the 8088, as the benchmark of the unpack routines
// counts them: each executed instruction is decoded into its published clock count and its
// memory operands (instruction_timing), and then costed two ways for each processor:
//
// - execution clocks: the published count of each instruction, which assumes its bytes are
//   already in the prefetch queue, plus 4 clocks for each word operand that the bus moves in
//   two cycles: at an odd address on the 8086, every word on the 8088;
// - the queue model (bus_model): the same counts, with the bus unit that fetches the code
//   beside them, so that time spent waiting for code or for the bus is counted too.
//
// docs/bios.md gives the table of counts and the model's rules with their sources.
#pragma once

#include <cstdint>

// What decides an instruction's clocks besides its bytes: the registers before it runs.
struct timing_registers {
    std::uint16_t cx;  // the count of a REP prefix and of a shift by CL
    std::uint16_t bx;
    std::uint16_t bp;
    std::uint16_t si;
    std::uint16_t di;
    std::uint16_t sp;
};

// How an instruction may go on elsewhere than at the next one.
enum class control_flow {
    next,         // never
    conditional,  // Jcc, LOOP, JCXZ: when taken
    always,       // JMP, CALL, RET
};

// One memory operand moved over the bus: a byte or a word, and its offset, whose parity is
// that of the physical address (a segment base is a multiple of 16).
struct operand_transfer {
    bool word;
    std::uint16_t offset;
};

// An instruction as its bytes and the registers give it, before it runs.
struct instruction_timing {
    bool known;  // the table has its form; when false, opcode names it
    unsigned char opcode;
    unsigned length;        // bytes of code, prefixes included
    unsigned clocks;        // 8086 clocks, a conditional jump's not taken; EA and prefixes included
    unsigned taken_clocks;  // a conditional jump's clocks when taken
    control_flow flow;
    operand_transfer transfers[2];  // in bus order; a string instruction's for its first repetition
    unsigned transfer_count;
    unsigned repetitions;  // 1, or CX under a REP prefix: the transfers happen this many times
};

// Decodes the instruction whose bytes start at code[0] (at least 8 bytes readable: the
// longest form the table knows is 6 bytes with a prefix).
instruction_timing decode_timing(const unsigned char* code, const timing_registers& registers);

// The two processors: their bus width in bytes (a word at an odd address, or any word on the
// 8-bit bus, takes two bus cycles) and the size of their prefetch queue.
struct processor {
    const char* name;
    unsigned bus_bytes;    // 2 on the 8086, 1 on the 8088
    unsigned queue_bytes;  // 6 on the 8086, 4 on the 8088
};
constexpr processor intel_8086{"8086", 2, 6};
constexpr processor intel_8088{"8088", 1, 4};
constexpr unsigned bus_cycle_clocks = 4;  // no wait states

// The execution clocks of an instruction on the processor, taken or not.
unsigned execution_clocks(const processor& cpu, const instruction_timing& t, bool taken);

// The bus cycles its memory operands take on the processor.
unsigned operand_bus_cycles(const processor& cpu, const instruction_timing& t);

// One executed instruction, as the queue model takes it.
struct bus_instruction {
    unsigned length;        // its bytes, all of which must be in the queue before it starts
    unsigned clocks;        // its execution clocks on this processor
    unsigned data_cycles;   // bus cycles for its memory operands
    bool empties_queue;     // a taken jump, CALL, RET: fetching goes on at next_ip
    std::uint16_t next_ip;  // where the next instruction starts
};

// The bus unit and the execution unit of one processor, clock by clock. Each clock, in this
// order: a bus cycle that ends delivers its code bytes; the execution unit ends an instruction
// (emptying the queue after a taken jump), takes bytes of the next instruction from the queue
// and starts it once all its bytes are there; then an idle bus starts a cycle: an operand
// transfer the started instruction asked for, else a code fetch when the queue has room for a
// whole bus width (the aligned word at the fetch address on the 8086, one byte if that address
// is odd; a byte on the 8088). A started instruction's operand transfers run back to back
// when the fetch cycle in progress has ended; the instruction ends its execution clocks after
// it started, plus that wait. An emptied queue drops the bytes of the fetch in progress.
struct bus_model {
    processor cpu;
    unsigned long long now;        // the clock at which the last instruction ended
    unsigned long long bus_until;  // the end of the bus cycle in progress (or the last one)
    unsigned queued;               // code bytes in the queue
    unsigned in_flight;            // code bytes the fetch in progress brings; 0: none or dropped
    unsigned data_pending;         // operand cycles asked for and not yet started
    std::uint16_t fetch_ip;        // the next code byte to fetch
};

// A model at clock 0 with an empty queue, about to fetch at ip.
bus_model start_bus_model(const processor& cpu, std::uint16_t ip);

// Runs one instruction; the model's clock is then at its end.
void run_instruction(bus_model& m, const bus_instruction& i);
