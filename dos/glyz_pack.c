#include "glyz_pack.h"

#include "glyz_texts.h"

#define buffer_bytes 17664U
#define window_bytes 8192U
#define slide_threshold 16384U
#define max_match_bytes 256U
#define near_distance 255
#define progress_step 18L

/* The group being filled: its control word and its data bytes, one record written whole. */
static struct {
    unsigned short control;
    unsigned char data[34];
} group;
static long total_written;
static unsigned char data_count;
static unsigned char bit_count;
static struct out_stream* sink;

unsigned char window[buffer_bytes];
int head[256];
int chain[buffer_bytes];

static int put_bit(unsigned bit)
{
    group.control = (unsigned short)(group.control >> 1 | (bit & 1 ? 0x8000U : 0));
    if (++bit_count == 16) {
        /* The next control word follows at once, before the token's data bytes. */
        if (stream_write(sink, &group, 2 + data_count) != 0) {
            return -1;
        }
        total_written += 2 + data_count;
        data_count = 0;
        bit_count = 0;
    }
    return 0;
}

static void put_byte(unsigned b)
{
    group.data[data_count++] = (unsigned char)b;
}

static int finish(void)
{
    /* The bits put since the last group, the first of them in bit 0. */
    group.control = (unsigned short)(bit_count == 0 ? 0 : group.control >> (16 - bit_count));
    if (stream_write(sink, &group, 2 + data_count) != 0) {
        return -1;
    }
    total_written += 2 + data_count;
    return 0;
}

static void insert(unsigned position)
{
    unsigned char b = window[position];
    chain[position] = head[b];
    head[b] = (int)position;
}

#ifdef GLYZ_C_SEARCH
/* The longest earlier match at position within the window, the nearest among equals. */
unsigned find_match(unsigned position, unsigned limit, int lowest, int* offset)
{
    unsigned best = 0;
    int candidate = chain[position];
    while (candidate >= lowest) {
        /* Only a candidate that agrees at the best length so far can be longer. */
        if (window[candidate + best] == window[position + best]) {
            unsigned i = 1;
            while (i < limit && window[candidate + i] == window[position + i]) {
                ++i;
            }
            if (i > best) {
                best = i;
                *offset = candidate - (int)position;
                if (i >= limit) {
                    break;
                }
            }
        }
        candidate = chain[candidate];
    }
    return best;
}
#else
unsigned find_match(unsigned position, unsigned limit, int lowest, int* offset);
#endif

/* Drops the oldest 8192 bytes; positions in the tables move down with them. */
static void slide(unsigned valid)
{
    unsigned k;
    for (k = 0; k < 256; ++k) {
        head[k] = head[k] >= (int)window_bytes ? head[k] - (int)window_bytes : -1;
    }
    for (k = window_bytes; k < valid; ++k) {
        window[k - window_bytes] = window[k];
        chain[k - window_bytes] = chain[k] >= (int)window_bytes ? chain[k] - (int)window_bytes : -1;
    }
}

long compress(int input, long input_length, struct out_stream* output)
{
    unsigned valid;
    unsigned position;
    long consumed = 0;
    long last_shown = -1;
    int got;
    unsigned k;

    sink = output;
    total_written = 0;
    data_count = 0;
    bit_count = 0;

    got = dos_read(input, window, buffer_bytes);
    if (got < 0) {
        return -1L;
    }
    valid = (unsigned)got;
    for (k = 0; k < 256; ++k) {
        head[k] = -1;
    }
    chain[0] = -1;
    head[window[0]] = 0;
    if (put_bit(1) != 0) {
        return -1L;
    }
    put_byte(window[0]);

    for (position = 1; position < valid; ++position) {
        unsigned limit;
        unsigned best;
        int offset = 0;
        int lowest;
        long shown = (consumed * 10000L + (long)position * 10000L) / input_length;
        if (shown - last_shown > progress_step) {
            say(glyz_progress, shown / 100, shown % 100);
            last_shown = shown;
        }
        insert(position);
        limit = valid - position;
        if (limit > max_match_bytes) {
            limit = max_match_bytes;
        }
        lowest = position > window_bytes ? (int)(position - window_bytes) : 0;
        best = find_match(position, limit, lowest, &offset);

        if (best >= 3 || (best == 2 && offset >= -near_distance)) {
            int near = offset >= -near_distance;
            unsigned last = position + best - 1;
            if (put_bit(0) != 0) {
                return -1L;
            }
            while (position < last) {
                insert(++position);
            }
            if (best > 5 || !near) {
                unsigned high = (unsigned)offset >> 5 & 0xF8;
                if (put_bit(1) != 0) {
                    return -1L;
                }
                put_byte((unsigned)offset & 0xFF);
                if (best <= 9) {
                    put_byte(high | (best - 2));
                } else {
                    put_byte(high);
                    put_byte(best - 1);
                }
            } else {
                unsigned code = best - 2;
                if (put_bit(0) != 0 || put_bit(code >> 1) != 0 || put_bit(code) != 0) {
                    return -1L;
                }
                put_byte((unsigned)offset & 0xFF);
            }
        } else {
            if (put_bit(1) != 0) {
                return -1L;
            }
            put_byte(window[position]);
        }

        if (position > slide_threshold) {
            slide(valid);
            position -= window_bytes;
            valid -= window_bytes;
            consumed += window_bytes;
            got = dos_read(input, window + valid, buffer_bytes - valid);
            if (got < 0) {
                return -1L;
            }
            valid += (unsigned)got;
        }
    }
    /* A file that held other bytes than its length said is not packed as either. */
    if (consumed + (long)valid != input_length) {
        return -1L;
    }

    if (put_bit(0) != 0 || put_bit(1) != 0) {
        return -1L;
    }
    put_byte(0x01);
    put_byte(0x00);
    put_byte(0x00);
    if (finish() != 0) {
        return -1L;
    }
    return total_written;
}
