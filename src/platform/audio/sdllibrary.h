#pragma once

#include <SDL.h>

#include <string>

namespace platform {

// The SDL2 functions the program calls. SDL2 is loaded when audio is first
// needed instead of when the program starts: its audio back ends bring some
// thirty libraries with them, and mapping and linking those before main()
// delayed the window by several milliseconds.
struct SdlLibrary
{
#define LUMITAP_SDL_FUNCTIONS(X)                                                                                       \
    X(SDL_GetError)                                                                                                    \
    X(SDL_SetHint)                                                                                                     \
    X(SDL_GetHint)                                                                                                     \
    X(SDL_SetHintWithPriority)                                                                                         \
    X(SDL_GetCurrentAudioDriver)                                                                                       \
    X(SDL_InitSubSystem)                                                                                               \
    X(SDL_QuitSubSystem)                                                                                               \
    X(SDL_TLSCleanup)                                                                                                  \
    X(SDL_OpenAudioDevice)                                                                                             \
    X(SDL_PauseAudioDevice)                                                                                            \
    X(SDL_GetAudioDeviceStatus)                                                                                        \
    X(SDL_CloseAudioDevice)                                                                                            \
    X(SDL_NewAudioStream)                                                                                              \
    X(SDL_AudioStreamPut)                                                                                              \
    X(SDL_AudioStreamGet)                                                                                              \
    X(SDL_AudioStreamAvailable)                                                                                        \
    X(SDL_AudioStreamFlush)                                                                                            \
    X(SDL_FreeAudioStream)                                                                                             \
    X(SDL_RWFromConstMem)                                                                                              \
    X(SDL_LoadWAV_RW)                                                                                                  \
    X(SDL_FreeWAV)
#define LUMITAP_SDL_POINTER(name) decltype(&::name) name = nullptr;
    LUMITAP_SDL_FUNCTIONS(LUMITAP_SDL_POINTER)
#undef LUMITAP_SDL_POINTER
};

// Loads SDL2 on the first call, from any thread; later calls return the same
// result. Null when the library or one of its functions is missing; error
// (when given) then says why.
const SdlLibrary* loadSdl(std::string* error = nullptr);

// Loads the named library file into library; false (and why, in error) when
// the file or one of the functions is missing.
bool loadSdlFrom(const char* file, SdlLibrary& library, std::string* error);

} // namespace platform
