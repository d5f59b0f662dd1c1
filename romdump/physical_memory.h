// The PC's physical memory, read as a file: the bytes at linear address A are the bytes at
// offset A of the memory source, /dev/mem or a saved memory image named by ROMDUMP_MEM.
#pragma once

#include <cstddef>

inline constexpr const char* physical_memory_device = "/dev/mem";

// The memory source: the value of ROMDUMP_MEM when it is set and not empty, else /dev/mem.
const char* memory_source_path();

enum memory_read : int {
    memory_read_ok,
    memory_read_failed,  // errno says why
    memory_read_ends,    // the source ends before the last byte asked for
};

// Opens the source for reading; -1 with errno set when it cannot be opened.
int open_physical_memory(const char* source);
// Reads count bytes from linear address on into out.
memory_read read_physical_memory(int memory, unsigned long address, unsigned char* out, std::size_t count);
void close_physical_memory(int memory);
