// Writes the benchmark inputs into a folder: the hard shapes for a match search, each
// 65520 bytes, the largest input the packers accept.
#include <cstdio>
#include <string>

#include "sample_inputs.h"

namespace {

bool write(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: make_bench_inputs <folder>\n");
        return 1;
    }
    const std::string dir = argv[1];
    constexpr std::size_t n = 65520;
    const struct {
        const char* name;
        std::string bytes;
    } inputs[] = {
        {"random.bin", random_bytes(n, 1)},
        {"one_value.bin", std::string(n, 'A')},
        {"every_other.bin", every_other_same(n, 2)},
        {"zero_runs.bin", zero_runs(n)},
    };
    for (const auto& input : inputs) {
        if (!write(dir + "/" + input.name, input.bytes)) {
            std::printf("cannot write %s/%s\n", dir.c_str(), input.name);
            return 1;
        }
    }
    return 0;
}
