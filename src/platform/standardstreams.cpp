#include "platform/standardstreams.h"

#ifdef _WIN32

namespace platform {

// A Windows process without a console has no streams to guard: writes to
// them go nowhere, and no handle of the program can take their place.
void openClosedStandardStreams() {}

// The Windows form of showOnParentConsole() is in win32/console.cpp.

} // namespace platform

#else

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void openClosedStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one, as the streams before it are open.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// A terminal's streams reach a program on Linux as they are.
void showOnParentConsole() {}

} // namespace platform

#endif
