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

/* Positions are chained by their first byte and three bits folded from the second: every
   earlier position with the same two bytes is on the position's chain, newest first, and
   so is every candidate that can give a match (a length of 2 or more); the others there
   share the first byte and are passed over by the search at once. */
#define head_count 2048U
unsigned char window[buffer_bytes + 1]; /* and the byte that the last position's key reads */
int head[head_count];                   /* by first byte + 256 x head_fold[second byte] */
int chain[buffer_bytes];
unsigned char head_fold[256];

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

/* Chains positions first..last, in order (match_search.asm). */
void insert_positions(unsigned first, unsigned last);

/* The longest earlier match at position (match_search.asm); below 2 when there is none of
   2 bytes or more. */
unsigned find_match(unsigned position, unsigned limit, int lowest, int* offset);

/* The first count of bytes done (at most 65520) at which the progress reaches hundredths:
   the least n with n x 10000 >= hundredths x input_length; 65535 when none is. */
static unsigned first_position_showing(long hundredths, long input_length)
{
    long n = (hundredths * input_length + 9999L) / 10000L;
    return n > 65535L ? 65535U : (unsigned)n;
}

/* Drops the oldest 8192 bytes; positions in the tables move down with them. */
static void slide(unsigned valid)
{
    unsigned k;
    for (k = 0; k < head_count; ++k) {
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
    unsigned consumed = 0;
    unsigned next_shown;
    int got;
    unsigned k;

    next_shown = first_position_showing(progress_step, input_length);
    sink = output;
    total_written = 0;
    data_count = 0;
    bit_count = 0;

    got = dos_read(input, window, buffer_bytes);
    if (got < 0) {
        return -1L;
    }
    valid = (unsigned)got;
    for (k = 0; k < head_count; ++k) {
        head[k] = -1;
    }
    for (k = 0; k < 256; ++k) {
        head_fold[k] = (unsigned char)((k ^ k >> 3 ^ k >> 6) & 7);
    }
    insert_positions(0, 0);
    if (put_bit(1) != 0) {
        return -1L;
    }
    put_byte(window[0]);

    for (position = 1; position < valid; ++position) {
        unsigned limit;
        unsigned best;
        int offset = 0;
        int lowest;
        /* The next line is due when (consumed + position) x 10000 / input_length has grown by
           more than 18: the first position where it has is worked out once per line. */
        if (consumed + position >= next_shown) {
            long shown = ((long)consumed * 10000L + (long)position * 10000L) / input_length;
            say(glyz_progress, shown / 100, shown % 100);
            next_shown = first_position_showing(shown + progress_step + 1, input_length);
        }
        insert_positions(position, position);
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
            insert_positions(position + 1, last);
            position = last;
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
    if ((long)consumed + (long)valid != input_length) {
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
