/*
 * Builds the answers that the file dialogs and the font chooser give. fillFileRecord writes a
 * confirmed path into a FileDialogRecord through writeOver, which writes only when the text and
 * its NUL fit both the stated capacity and the buffer's real length. faceNameField makes a
 * fixed-length LogicalFont face name.
 */
#include "core/dialogs/systemdialogs.h"

#include <algorithm>

namespace platform {

namespace {

// Writes `text` and a NUL over the start of `buffer`; false when they do not fit.
bool writeOver(std::string& buffer, uint32_t capacity, const std::string& text)
{
    if (text.size() + 1 > capacity || text.size() + 1 > buffer.size())
        return false;
    buffer.replace(0, text.size() + 1, text + '\0');
    return true;
}

} // namespace

bool fillFileRecord(FileDialogRecord& record, const std::string& path, bool readOnly)
{
    if (!writeOver(record.file, record.maxFile, path))
        return false;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = path.substr(nameStart);
    // A leading dot marks a hidden file, not an extension.
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    record.fileOffset = static_cast<uint32_t>(nameStart);
    // For "/home/a/notes.txt", nameStart is 8 and dot is 5, so fileExtension is 14. For ".bashrc"
    // the dot is at 0, so fileExtension points at the path's end.
    record.fileExtension = static_cast<uint32_t>(hasExtension ? nameStart + dot + 1 : path.size());
    writeOver(record.fileTitle, record.maxFileTitle, name);
    record.flags = readOnly ? record.flags | fileflag::readOnly : record.flags & ~fileflag::readOnly;
    return true;
}

std::string faceNameField(const std::string& name, char pad)
{
    std::size_t length = std::min(name.size(), static_cast<std::size_t>(faceNameSize - 1));
    // Steps back over UTF-8 continuation bytes, so the cut falls before a lead byte.
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    std::string field = name.substr(0, length) + '\0';
    field.resize(faceNameSize, pad);
    return field;
}

} // namespace platform
