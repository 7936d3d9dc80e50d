/*
 * Loads the SDL2 shared library at run time and fills an SdlLibrary with one pointer for each
 * function listed in LUMITAP_SDL_FUNCTIONS. loadSdlFrom does the dlopen and dlsym work for a given
 * file. loadSdl runs it once for the whole program and gives every later caller the same table, or
 * the same failure text.
 */
#include "platform/audio/sdllibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

bool loadSdlFrom(const char* file, SdlLibrary& library, std::string* error)
{
    // RTLD_NOW binds all of SDL's own symbols now, so a broken dependency fails here instead of
    // inside a later call. RTLD_LOCAL keeps SDL's symbols out of the global namespace.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = dlerror();
        return false;
    }
// Expanded once per listed function, in list order; the first one missing names itself in error,
// unloads the file and ends the load.
#define LUMITAP_SDL_RESOLVE(name)                                                                                      \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));                                     \
    if (!library.name) {                                                                                               \
        if (error)                                                                                                     \
            *error = std::string(file) + " has no " #name;                                                             \
        dlclose(handle);                                                                                               \
        return false;                                                                                                  \
    }
    LUMITAP_SDL_FUNCTIONS(LUMITAP_SDL_RESOLVE)
#undef LUMITAP_SDL_RESOLVE
    // Loaded for the rest of the program: the audio thread may call into it until the end.
    return true;
}

const SdlLibrary* loadSdl(std::string* error)
{
    static std::once_flag once;
    static SdlLibrary library;
    static bool loaded = false;
    static std::string reason;
    // Concurrent first callers wait for the one load; a failure is kept and never tried again.
    std::call_once(once, [] { loaded = loadSdlFrom("libSDL2-2.0.so.0", library, &reason); });
    if (!loaded && error)
        *error = reason;
    return loaded ? &library : nullptr;
}

} // namespace platform
