// The settings file's text on arbitrary input: whatever is read from it, once
// written, must read back as the same entries, every value must survive its
// own encoding and any save into the text, and any bytes their text form.
#include "core/settings/bytetext.h"
#include "core/settings/conffile.h"

#include "check.h"

#include <optional>

namespace {

bool sameEntries(const std::vector<ConfEntry>& a, const std::vector<ConfEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].group != b[i].group || a[i].key != b[i].key || a[i].value != b[i].value)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(decodeConfValue(encodeConfValue(text)) == text);
    FUZZ_CHECK(decodeConfValue(quoteConfValue(text)) == text);

    // Writing groups the entries, so compare from the first written form on.
    const std::string written = serializeConf(parseConf(text));
    const auto entries = parseConf(written);
    FUZZ_CHECK(sameEntries(entries, parseConf(serializeConf(entries))));
    FUZZ_CHECK(serializeConf(entries) == written);

    const std::string value(text);
    std::optional<std::string> stored;
    for (const ConfEntry& e : parseConf(updateConf(text, {{"Settings", "Sound", value}}))) {
        if (e.group == "Settings" && e.key == "Sound")
            stored = e.value;
    }
    FUZZ_CHECK(stored == value);
    FUZZ_CHECK(bytesOfText(textOfBytes(text)) == text);
    return 0;
}
