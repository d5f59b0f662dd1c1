// What the packer needs of a stream beyond C stdio.
#pragma once

#include <cstdio>

// Size of the file behind an open stream, in bytes; -1 when it cannot be told or does not
// fit in 32 bits. The read position is left where it was.
long stream_length(std::FILE* stream);
