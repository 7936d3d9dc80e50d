/*
 * Declares the table of PulseAudio client functions and the loader that fills it. One list macro
 * names every function once. It is expanded here to declare a pointer field per function, and in
 * the loader to look each one up by the same name, so adding a name to the list both declares and
 * resolves it. Callers reach the fields only through the pointer loadPulse returns, which is
 * non-null only when every listed function resolved.
 */
#pragma once

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <string>

namespace platform {

// The PulseAudio client functions the program calls, loaded at run time as
// SDL2 is (see sdllibrary.h). PipeWire's pipewire-pulse answers them too.
struct PulseLibrary
{
// X is applied to each function name in turn. Each entry must name a function declared by the
// pulse headers included above, since its pointer type is taken from that declaration. The list
// stays defined after this header so the loader can expand it a second time.
#define LUMITAP_PULSE_FUNCTIONS(X)                                                                                     \
    X(pa_strerror)                                                                                                     \
    X(pa_threaded_mainloop_new)                                                                                        \
    X(pa_threaded_mainloop_free)                                                                                       \
    X(pa_threaded_mainloop_start)                                                                                      \
    X(pa_threaded_mainloop_stop)                                                                                       \
    X(pa_threaded_mainloop_lock)                                                                                       \
    X(pa_threaded_mainloop_unlock)                                                                                     \
    X(pa_threaded_mainloop_get_api)                                                                                    \
    X(pa_context_new)                                                                                                  \
    X(pa_context_unref)                                                                                                \
    X(pa_context_set_state_callback)                                                                                   \
    X(pa_context_connect)                                                                                              \
    X(pa_context_disconnect)                                                                                           \
    X(pa_context_get_state)                                                                                            \
    X(pa_context_errno)                                                                                                \
    X(pa_stream_new)                                                                                                   \
    X(pa_stream_unref)                                                                                                 \
    X(pa_stream_set_state_callback)                                                                                    \
    X(pa_stream_set_write_callback)                                                                                    \
    X(pa_stream_connect_playback)                                                                                      \
    X(pa_stream_disconnect)                                                                                            \
    X(pa_stream_get_state)                                                                                             \
    X(pa_stream_write)                                                                                                 \
    X(pa_stream_flush)                                                                                                 \
    X(pa_stream_trigger)                                                                                               \
    X(pa_stream_update_timing_info)                                                                                    \
    X(pa_operation_unref)
// For pa_stream_write, say, this yields a field named pa_stream_write, typed as a pointer to the
// header's pa_stream_write and starting null. The :: prefix picks the global function over the
// same-named field being declared.
#define LUMITAP_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    // Expands the list into one such field per function. The helper macro is undefined right
    // after, so it does not leak into files that include this header.
    LUMITAP_PULSE_FUNCTIONS(LUMITAP_PULSE_POINTER)
#undef LUMITAP_PULSE_POINTER
};

// Loads the PulseAudio client library on the first call, from any thread;
// later calls return the same result. Null when it or one of its functions is
// missing; error (when given) then says why.
const PulseLibrary* loadPulse(std::string* error = nullptr);

} // namespace platform
