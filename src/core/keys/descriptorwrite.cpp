#include "core/keys/descriptorwrite.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

// A piece of at most PIPE_BUF bytes, written once poll says the descriptor
// takes it, never blocks on a pipe.
long writeWhenReady(int fd, std::string_view text, int timeoutMs)
{
    pollfd ready{fd, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, timeoutMs);
    if (polled < 0)
        return errno == EINTR ? 0 : -1;
    if (polled == 0)
        return 0;
    if ((ready.revents & POLLNVAL) != 0) {
        errno = EBADF;
        return -1;
    }
    const ssize_t written = ::write(fd, text.data(), std::min<size_t>(text.size(), PIPE_BUF));
    if (written < 0)
        return errno == EINTR || errno == EAGAIN ? 0 : -1;
    return static_cast<long>(written);
}
