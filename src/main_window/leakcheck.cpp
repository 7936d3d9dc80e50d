/*
 * Runs LeakSanitizer's check on demand when either compiler's macro shows AddressSanitizer;
 * otherwise the function is empty.
 */
#include "main_window/leakcheck.h"

#if defined(__SANITIZE_ADDRESS__)
#define LUMITAP_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMITAP_LEAK_CHECK 1
#endif
#endif

#ifdef LUMITAP_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

void checkLeaksNow()
{
#ifdef LUMITAP_LEAK_CHECK
    __lsan_do_leak_check();
#endif
}
