/*
 * Plays float sound through SDL's queue instead of a callback: opening starts a device at the
 * movie's format, blocks are then queued, and closing stops it. A successful open holds one
 * reference on SDL's audio subsystem, which the close gives back. Built without SDL, opening
 * yields null and the other functions do nothing.
 */
#include "platform/movie/MovieAudioDevice.h"

#include "platform/AudioLibraryErrors.h"

#if OVT_HAVE_SDL2
#include <SDL.h>
#endif

#include <new>

namespace plat {

#if OVT_HAVE_SDL2

// Holds the format that was asked for, so that MovieAudioDeviceMatches can tell when a movie needs
// another device.
struct MovieAudioDevice {
    SDL_AudioDeviceID id = 0;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
};

MovieAudioDevice* OpenMovieAudioDevice(std::int32_t sampleRate, std::int32_t channels) {
    // The upper limit also keeps the count within SDL's 8-bit channel field.
    if (sampleRate <= 0 || channels <= 0 || channels > 8) return nullptr;
    QuietAudioLibraryErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = nullptr; // queued from the decode thread
    SDL_AudioSpec have{};
    // With no changes allowed (the last 0), SDL converts to whatever the hardware uses, so queued
    // blocks can stay in the wanted format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto* device = new (std::nothrow) MovieAudioDevice{id, sampleRate, channels};
    if (!device) {
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; without this the queue would fill and nothing would be heard.
    SDL_PauseAudioDevice(id, 0);
    return device;
}

bool MovieAudioDeviceMatches(const MovieAudioDevice* device, std::int32_t sampleRate, std::int32_t channels) {
    return device && device->sampleRate == sampleRate && device->channels == channels;
}

bool QueueMovieAudio(MovieAudioDevice* device, const float* samples, std::uint32_t count) {
    if (!device || !samples || count == 0) return false;
    // `count` is samples over all channels, not frames: 1024 stereo frames are 2048 samples, or
    // 8192 bytes.
    return SDL_QueueAudio(device->id, samples, count * static_cast<Uint32>(sizeof(float))) == 0;
}

void ClearMovieAudio(MovieAudioDevice* device) {
    if (device) SDL_ClearQueuedAudio(device->id);
}

void CloseMovieAudioDevice(MovieAudioDevice* device) {
    if (!device) return;
    // The device is closed before the reference on the subsystem that runs it is given back.
    SDL_CloseAudioDevice(device->id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete device;
}

#else

MovieAudioDevice* OpenMovieAudioDevice(std::int32_t, std::int32_t) { return nullptr; }
bool MovieAudioDeviceMatches(const MovieAudioDevice*, std::int32_t, std::int32_t) { return false; }
bool QueueMovieAudio(MovieAudioDevice*, const float*, std::uint32_t) { return false; }
void ClearMovieAudio(MovieAudioDevice*) {}
void CloseMovieAudioDevice(MovieAudioDevice*) {}

#endif

} // namespace plat
