// A round trip: up to 65520 arbitrary bytes packed by each engine into memory,
// then read back: the same bytes, from a stream exactly as long as the engine said; and the
// optimal parse never longer than the greedy one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "match_finder.h"
#include "optimal_parser.h"
#include "packed_stream.h"

using namespace glyz;

namespace {

using engine = long (*)(const unsigned char* input, long length, const byte_sink& output, progress_sink progress);

unsigned char unpacked[max_input_bytes];
unsigned char packed[packed_bound(max_input_bytes)];  // the longest stream of max_input_bytes

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// Packs, unpacks and compares; the packed length.
long round_trip(engine pack, const std::uint8_t* data, std::size_t size)
{
    // The input is libFuzzer's own buffer of exactly size bytes: a read past it is seen.
    long packed_length = pack(data, static_cast<long>(size), memory_sink(packed, sizeof packed), {});
    check(packed_length >= 0 && packed_length <= packed_bound(static_cast<long>(size)));
    auto stream_size = static_cast<std::size_t>(packed_length);

    // The reader gets exactly the stream's bytes, so a read past its end is seen.
    auto* exact = static_cast<unsigned char*>(std::malloc(stream_size));
    check(exact != nullptr);
    std::memcpy(exact, packed, stream_size);
    unpack_result r = unpack(exact, packed_length, unpacked);
    std::free(exact);
    check(r.fault == unpack_fault::none);
    check(r.unpacked_bytes == static_cast<long>(size));
    check(size == 0 || std::memcmp(unpacked, data, size) == 0);
    return packed_length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(max_input_bytes)) {
        return -1;  // no packer takes more
    }
    long greedy = round_trip(compress, data, size);
    long optimal = round_trip(compress_optimal, data, size);
    // The greedy parse is among the optimal parser's candidates.
    check(optimal <= greedy);
    return 0;
}
