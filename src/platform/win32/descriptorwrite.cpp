// The key log's writes on Windows.
#include "core/keys/descriptorwrite.h"

#include <algorithm>
#include <cerrno>

#include <io.h>

#include <windows.h>

// Windows cannot ask a pipe whether it has room: the write blocks until the
// reader takes it. It runs on the writer's own thread, so the window never
// waits; only the end of the program may, for as long as a stalled reader
// stalls. The bytes go out as they are, without a carriage return added.
long writeWhenReady(int fd, std::string_view text, int)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        errno = EBADF;
        return -1;
    }
    constexpr size_t kPiece = 4096;
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(std::min(text.size(), kPiece)), &written, nullptr)) {
        const DWORD error = GetLastError();
        errno = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA          ? EPIPE
                : error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
                                                                              : EIO;
        return -1;
    }
    return static_cast<long>(written);
}
