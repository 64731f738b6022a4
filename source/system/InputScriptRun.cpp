#include "source/system/InputScriptRun.h"

#include "platform/InputScript.h"
#include "platform/UserFolders.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameHooks.h"
#include "source/system/LogFile.h"

#if OVT_GPU_GL
#include "platform/gpu/gl/GlBackend.h"
#include "platform/gpu/gl/GlThread.h"
#endif

#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtimes answer it (their allocator stands in the C library's place);
// the compiler ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A scripted run's memory line every 300 frame steps, at the first present at or after
// each: by steps, not presents, so that a stretch drawn sparsely is read as often as one
// drawn in full, and a reading's frame number tells the run's time.
constexpr std::int32_t kMemoryLineFrames = 300;
std::int32_t g_nextMemoryLine = kMemoryLineFrames;

// Whether the present just made was asked to be read back.
bool g_presentReadBack = false;
bool g_onlyCapturedReadBack = false;

// The resident set of this process in KB from /proc/self/status; -1 when unreadable.
long long ResidentKilobytes() {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::strtoll(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return kb;
}

// What the program's allocations hold now, in KB (-1 when the allocator cannot tell):
// beside the resident set, which the driver's mappings and the allocator's own pages
// fill as well, it tells a growth of the program's own memory from theirs.
long long AllocatedKilobytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes() / 1024);
#elif defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

bool WriteRgbz(const char* path, const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height) {
    const uLong size = static_cast<uLong>(std::size_t{width} * height * 3);
    std::vector<std::uint8_t> packed(compressBound(size));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedSize, rgb, size, 9) != Z_OK) return false;
    std::uint8_t header[12] = {'R', 'G', 'B', 'Z'};
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = static_cast<std::uint8_t>(width >> (8 * i));
        header[8 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                         std::fwrite(packed.data(), 1, packedSize, file) == packedSize;
    return std::fclose(file) == 0 && written;
}

// `step`: the world step the picture drew, for a capture that waited for one (else -1).
void WriteCapture(const char* name, long long step) {
    char path[1024];
    if (!plat::GetDocumentsFolder(path, sizeof path)) return;
    const std::size_t used = std::strlen(path);
    std::snprintf(path + used, sizeof path - used, "/Brenmoor/Orvanthe/%s.rgbz", name);
#if OVT_GPU_GL
    if (plat::GlBackend* backend = GameGlBackend()) {
        // The present just queued must be shown before its pixels can be read.
        backend->Drain();
        const plat::GlBackend::Presented shown = backend->LastPresent();
        if (shown.width > 0 && shown.height > 0 && shown.image.size() >= std::size_t{shown.rowPitch} * shown.height) {
            // Rows from the top either way: the off-screen back buffer is BGRA, the
            // window's pixels RGBA.
            const bool bgra = !backend->Thread().HasWindow();
            const int red = bgra ? 2 : 0, blue = bgra ? 0 : 2;
            std::vector<std::uint8_t> rgb(std::size_t{shown.width} * shown.height * 3);
            for (std::uint32_t y = 0; y < shown.height; ++y) {
                const std::uint8_t* row = shown.image.data() + std::size_t{y} * shown.rowPitch;
                std::uint8_t* out = rgb.data() + std::size_t{y} * shown.width * 3;
                for (std::uint32_t x = 0; x < shown.width; ++x) {
                    out[x * 3] = row[x * 4 + red];
                    out[x * 3 + 1] = row[x * 4 + 1];
                    out[x * 3 + 2] = row[x * 4 + blue];
                }
            }
            if (!WriteRgbz(path, rgb.data(), shown.width, shown.height))
                LogPrintf(GetLog(), "Input Script : capture %s cannot be written to %s\n", name, path);
            else if (step >= 0)
                LogPrintf(GetLog(), "Input Script : captured %s (%u x %u) at world step %lld\n", name, shown.width,
                          shown.height, step);
            else
                LogPrintf(GetLog(), "Input Script : captured %s (%u x %u)\n", name, shown.width, shown.height);
            return;
        }
    }
#endif
    // A recorded run still tells the step its picture would have shown.
    if (step >= 0)
        LogPrintf(GetLog(), "Input Script : capture %s has no picture (the device records) at world step %lld\n", name,
                  step);
    else
        LogPrintf(GetLog(), "Input Script : capture %s has no picture (the device records)\n", name);
}

} // namespace

void StartInputScriptFromEnvironment() {
    const char* path = std::getenv("OVT_INPUT_SCRIPT");
    if (!path || !*path) return;
    std::unique_ptr<plat::InputScript> script(new plat::InputScript());
    plat::InputScriptError error;
    if (!plat::LoadInputScriptFile(path, script.get(), &error)) {
        if (error.line > 0)
            LogPrintf(GetLog(), "Input Script Failed : %s line %d: %s; the run goes on without input\n", path,
                      error.line, error.reason);
        else
            LogPrintf(GetLog(), "Input Script Failed : %s %s; the run goes on without input\n", path, error.reason);
        return;
    }
    plat::SetInputScriptQuitHandler(RequestGameQuit);
    plat::StartInputScript(*script);
    LogPrintf(GetLog(), "Input Script : %d commands from %s\n", script->count, path);
}

void ReadBackOnlyCapturedPresents(bool on) { g_onlyCapturedReadBack = on; }

void BeforeInputScriptPresent() {
    g_presentReadBack = false;
#if OVT_GPU_GL
    // A player's window frames are never read back, nor a scripted run's but the one a
    // capture waits for.
    if (plat::GlBackend* backend = GameGlBackend()) {
        const bool window = backend->Thread().HasWindow();
        g_presentReadBack = plat::IsInputScriptCapturePending() || (!window && !g_onlyCapturedReadBack);
        backend->CaptureWindowPresents(g_presentReadBack && window);
        if (!window) backend->ReadBackOffscreenPresents(g_presentReadBack);
    }
#endif
}

void AfterInputScriptPresent() {
    if (!plat::IsInputScriptPlaying()) return;
    char name[plat::kInputScriptTextChars];
    // A capture asked for after the present began waits for the next one: a window's
    // present read back before it holds an older picture.
    bool readBack = true;
#if OVT_GPU_GL
    if (GameGlBackend() != nullptr) readBack = g_presentReadBack;
#endif
    std::int64_t step = -1;
    if (readBack && plat::TakeInputScriptCapture(name, sizeof name, &step)) WriteCapture(name, step);
    const std::int32_t frame = plat::InputScriptFrame();
    if (frame >= g_nextMemoryLine) {
        LogPrintf(GetLog(), "Memory : resident %lld KB after %d frames, %lld KB allocated\n", ResidentKilobytes(),
                  static_cast<int>(frame), AllocatedKilobytes());
        g_nextMemoryLine = (frame / kMemoryLineFrames + 1) * kMemoryLineFrames;
    }
}
