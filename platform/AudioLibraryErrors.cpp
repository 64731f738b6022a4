/*
 * Loads the ALSA library once per process and swaps its error printer for one that discards every
 * message.
 */
#include "platform/AudioLibraryErrors.h"

#include <dlfcn.h>

#include <mutex>

namespace plat {

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void QuietAudioLibraryErrors() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        // A missing library still counts as the one run of call_once, so later calls do not look
        // again.
        if (!alsa) return;
        using ErrorPrinter = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetErrorPrinter = int (*)(ErrorPrinter);
        if (auto set = reinterpret_cast<SetErrorPrinter>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaError);
    });
}

} // namespace plat
