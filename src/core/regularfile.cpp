#include "core/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Fd
{
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

FileStatus fileStatus(const std::string& path)
{
    struct stat st
    {
    };
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {FileKind::Missing, 0};
    if (S_ISREG(st.st_mode))
        return {FileKind::Regular, static_cast<uint64_t>(st.st_size)};
    if (S_ISDIR(st.st_mode))
        return {FileKind::Folder, 0};
    if (S_ISFIFO(st.st_mode))
        return {FileKind::Fifo, 0};
    if (S_ISSOCK(st.st_mode))
        return {FileKind::Socket, 0};
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return {FileKind::Device, 0};
    return {FileKind::Other, 0};
}

std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t maxBytes)
{
    // Asking first spares devices the side effects of being opened at all; the
    // non-blocking open covers a file swapped for a FIFO in between.
    struct stat st
    {
    };
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<uint64_t>(st.st_size) > maxBytes)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // A file that grows while we read is cut at the size it had; one that shrinks ends early.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}
