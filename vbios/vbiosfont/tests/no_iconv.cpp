// Loaded before the C library (LD_PRELOAD), it makes every iconv_open fail as it does on a
// system without the code page's converter.
#include <cerrno>
#include <iconv.h>

extern "C" iconv_t iconv_open(const char* /*to*/, const char* /*from*/)
{
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr): the failure's value
}
