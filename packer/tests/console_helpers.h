// What the programs print, for the tests: code page 866 bytes, the progress lines.
#pragma once

#include <string>

#include "pack_helpers.h"

// The console bytes of a text as a program prints it to a pipe.
std::string cp866(const std::string& utf8);

// The text of CP866 bytes as UTF-8, converted by the system's iconv (a reader of the console
// through `iconv -f CP866 -t UTF-8`).
std::string cp866_to_utf8(const std::string& cp866_bytes);

// A progress line as the packers print it to a pipe: "\rОбработано <value>%  " in CP866.
std::string progress_line(const char* value);

// The progress lines that packing bytes with the engine prints to a pipe.
std::string progress_text(packing_engine engine, const std::string& bytes);
