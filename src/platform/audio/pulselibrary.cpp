/*
 * Opens the PulseAudio client library at run time once per process, and gives every caller the
 * same function table, or the same failure and its reason.
 */
#include "platform/audio/pulselibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

const PulseLibrary* loadPulse(std::string* error)
{
    static std::once_flag once;
    static PulseLibrary library;
    static bool loaded = false;
    static std::string reason;
    // call_once makes concurrent first callers wait for one single load. After that the statics
    // are only read, so a failed load is never tried again.
    std::call_once(once, [] {
        constexpr const char* file = "libpulse.so.0";
        // Kept loaded for the rest of the program: its threads may call back into it until the end.
        void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reason = dlerror();
            return;
        }
#define LUMITAP_PULSE_RESOLVE(name)                                                                                    \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));                                     \
    if (!library.name) {                                                                                               \
        reason = std::string(file) + " has no " #name;                                                                 \
        return;                                                                                                        \
    }
        // Does one lookup per listed function. The first missing one returns early with loaded
        // still false, so the partly filled table is never handed out.
        LUMITAP_PULSE_FUNCTIONS(LUMITAP_PULSE_RESOLVE)
#undef LUMITAP_PULSE_RESOLVE
        loaded = true;
    });
    if (!loaded && error)
        *error = reason;
    return loaded ? &library : nullptr;
}

} // namespace platform
