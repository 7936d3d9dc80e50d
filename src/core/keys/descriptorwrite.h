#pragma once

#include <string_view>

// Writes the first piece of text to a file descriptor once it takes it,
// waiting at most timeoutMs. Returns the bytes written, 0 when the descriptor
// was not ready in time, -1 when it refused, with errno saying why (EPIPE:
// the reader has gone). POSIX here;
// the Windows form is in platform/win32/.
long writeWhenReady(int fd, std::string_view text, int timeoutMs);
