#pragma once

#include <string>
#include <string_view>

// Text of bytes that need not be UTF-8, and back, without loss. Valid UTF-8
// reads as usual; each byte that is not part of a valid sequence stands as the
// lone surrogate U+DC80 + byte, which no valid text holds, and turns back into
// that byte. A path the file system holds thus survives the settings dialog
// and the store whatever its encoding.
std::u16string textOfBytes(std::string_view bytes);
std::string bytesOfText(std::u16string_view text);
