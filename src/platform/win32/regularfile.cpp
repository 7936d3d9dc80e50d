// The regular-file reader and the file check on Windows.
#include "core/regularfile.h"

#include <windows.h>

namespace {

// Paths are UTF-8 in the program on Windows, and UTF-16 to the system: the
// system's code page cannot name every file.
std::wstring widePath(const std::string& path)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}

class Handle
{
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

} // namespace

FileStatus fileStatus(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &data))
        return {FileKind::Missing, 0};
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return {FileKind::Folder, 0};
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return {FileKind::Device, 0};
    return {FileKind::Regular, (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
}

std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t maxBytes)
{
    // Asking first spares devices the side effects of being opened at all.
    if (fileStatus(path).kind != FileKind::Regular)
        return std::nullopt;
    const Handle file(CreateFileW(widePath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (file.get() == INVALID_HANDLE_VALUE || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > maxBytes)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    size_t got = 0;
    // A file that grows while we read is cut at the size it had; one that shrinks ends early.
    while (got < bytes.size()) {
        DWORD n = 0;
        if (!ReadFile(file.get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr))
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}
