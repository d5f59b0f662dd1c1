/* GLYZ's engine: the greedy match finder and the group writer of the packed stream. */
#ifndef GLYZ_PACK_H
#define GLYZ_PACK_H

#include "dos_io.h"

#define max_input_bytes 65520L

/* Packs input_length bytes from the handle's read position into output: the length of the
   stream, or -1 when a write failed, a read failed, or the input held other than
   input_length bytes. Prints the progress lines. */
long compress(int input, long input_length, struct out_stream* output);

#endif
