#pragma once

// One rule for "in CI" (CI=true): there nothing is skipped, and what a test
// needs and lacks is a failure with its reason.

#include <cstdlib>
#include <cstring>

inline bool inCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

// GoogleTest: skips the test with its reason, or fails it in CI.
#define LUMITAP_SKIP_OR_FAIL(reason)                                                                                   \
    do {                                                                                                               \
        if (inCi())                                                                                                    \
            FAIL() << (reason) << " (in CI nothing is skipped)";                                                       \
        GTEST_SKIP() << (reason);                                                                                      \
    } while (false)

// Qt Test: the same.
#define LUMITAP_QSKIP_OR_FAIL(reason)                                                                                  \
    do {                                                                                                               \
        if (inCi())                                                                                                    \
            QFAIL(reason " (in CI nothing is skipped)");                                                               \
        QSKIP(reason);                                                                                                 \
    } while (false)
