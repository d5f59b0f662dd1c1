// The reader on arbitrary bytes: it stays inside its buffers, ends with a fault or with at
// most 65520 bytes, and each fault shows where its kind says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "packed_stream.h"

using namespace glyz;

namespace {

unsigned char unpacked[max_input_bytes];

void count_bytes(void* context, long length, long /*distance*/)
{
    *static_cast<long*>(context) += length;
}

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto n = static_cast<long>(size);
    long traced = 0;
    unpack_result r = unpack(data, n, unpacked, count_bytes, &traced);
    check(r.unpacked_bytes >= 0 && r.unpacked_bytes <= max_input_bytes);
    check(traced == r.unpacked_bytes);
    switch (r.fault) {
    case unpack_fault::none:
        // A whole stream: one byte less of it ends too early.
        check(n >= 5);
        r = unpack(data, n - 1, unpacked);
        check(r.fault == unpack_fault::truncated && r.offset == n - 1);
        break;
    case unpack_fault::truncated: check(r.offset == n); break;
    case unpack_fault::trailing_bytes: check(r.offset >= 5 && r.offset < n); break;
    case unpack_fault::before_start:
    case unpack_fault::zero_short_distance:
    case unpack_fault::too_long: check(r.offset >= 2 && r.offset < n); break;
    }
    return 0;
}
