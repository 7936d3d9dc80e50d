// The integer and truth readings on arbitrary stored texts: a reading that
// succeeds must agree with what the text says, and say it again when written back.
#include "core/settings/readings.h"

#include "check.h"

#include <string>

namespace {

bool onlyNumberCharacters(std::string_view text)
{
    return text.find_first_not_of(" \t+-.0123456789") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto integer = integerReading(text);
    if (integer) {
        FUZZ_CHECK(onlyNumberCharacters(text));
        FUZZ_CHECK(integerReading(std::to_string(*integer)) == integer);
        // Any number that reads as a non-zero integer is true.
        if (*integer != 0)
            FUZZ_CHECK(truthReading(text) == true);
    }
    const auto truth = truthReading(text);
    if (truth && !integer && onlyNumberCharacters(text))
        FUZZ_CHECK(*truth || text.find_first_of("123456789") == std::string_view::npos);
    if (isExactlyTrue(text))
        FUZZ_CHECK(truth == true);
    return 0;
}
