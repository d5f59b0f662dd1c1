#include "fifo_reader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Without blocking, so that a writer that never comes cannot hold the test; close-on-exec, so
// that the program run meanwhile holds no reader of its own.
int open_reader(const std::string& path)
{
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

fifo_reader::fifo_reader(const std::string& path, fifo_plan plan) : path_(path), plan_(plan)
{
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot make the FIFO " + path);
    }
    if (plan_.open_after_ms <= 0) {
        fd_ = open_reader(path_);
        if (fd_ < 0 || (plan_.stop_after >= 0 && fcntl(fd_, F_SETPIPE_SZ, 4096) < 0)) {
            throw std::runtime_error("cannot shrink the FIFO " + path);
        }
    }
    thread_ = std::thread([this] { read_all(); });
}

fifo_reader::~fifo_reader()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string fifo_reader::bytes()
{
    if (thread_.joinable()) {
        thread_.join();
    }
    return got_;
}

void fifo_reader::read_all()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(plan_.time_limit_seconds);
    if (fd_ < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(plan_.open_after_ms));
        fd_ = open_reader(path_);
        if (fd_ < 0) {
            return;  // nothing read: the test sees it
        }
    }
    char chunk[4096];
    // Until the writer has come and gone: before a writer opens, poll reports nothing.
    while (std::chrono::steady_clock::now() < deadline) {
        if (plan_.stop_after >= 0 && got_.size() >= static_cast<std::size_t>(plan_.stop_after)) {
            break;
        }
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        std::size_t wanted = sizeof chunk;
        if (plan_.stop_after >= 0) {
            wanted = std::min(wanted, static_cast<std::size_t>(plan_.stop_after) - got_.size());
        }
        const ssize_t n = read(fd_, chunk, wanted);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            break;
        }
        if (n > 0) {
            got_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    close(fd_);
}
