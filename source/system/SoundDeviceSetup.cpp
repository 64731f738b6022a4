/*
 * Brings up sound device 0 over a private heap taken from the engine system's allocator, and takes
 * both down again. CreateSoundDevice has MakeSoundHeap build the heap, then passes its allocator
 * to the device, trying once more on the paced null sink when the audio device cannot be had. The
 * heap's state sits in g_soundHeap, shared by both directions. ReleaseSoundDevice drops the device
 * before FreeSoundHeap, because the device was created over that heap's allocator.
 */
#include "source/system/SoundDeviceSetup.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/System.h"
#include "platform/WindowHeadless.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/SoundDevice.h"
#include "source/system/LogFile.h"

#include <new>

namespace {

struct SoundHeap {
    void* region = nullptr;
    fzgl::CDX11CriticalSection* lock = nullptr;
    alignas(fzgl::CExclusiveSafeMemoryAllocator) unsigned char allocatorMemory[sizeof(fzgl::CExclusiveSafeMemoryAllocator)];
    fzgl::CExclusiveSafeMemoryAllocator* allocator = nullptr;
};

SoundHeap g_soundHeap;

// Works backwards through MakeSoundHeap: the allocator was built on the lock and the region, so it
// ends before either goes. Each member is tested and then nulled, so a partly built heap or a
// second call does no harm.
void FreeSoundHeap() {
    fzgl::CDX11System* system = fzgl::GetSystem();
    if (g_soundHeap.allocator) {
        g_soundHeap.allocator->Terminate();
        // The object was placed in allocatorMemory, so its destructor is called by hand; delete
        // would try to free static storage.
        g_soundHeap.allocator->~CExclusiveSafeMemoryAllocator();
        g_soundHeap.allocator = nullptr;
    }
    if (g_soundHeap.lock) {
        fzgl::ReleaseRefLocked(g_soundHeap.lock);
        g_soundHeap.lock = nullptr;
    }
    if (g_soundHeap.region && system) system->m_allocator->Free(g_soundHeap.region);
    g_soundHeap.region = nullptr;
}

bool MakeSoundHeap() {
    fzgl::CDX11System* system = fzgl::GetSystem();
    if (!system || !system->m_allocator) return false;
    g_soundHeap.region = system->m_allocator->AllocAligned(fzgl::kSoundHeapBytes, 16,
                                                           fzgl::S_ALLOC_INFO{fzgl::kSoundAllocTag, 0, 0});
    g_soundHeap.lock = system->CreateCriticalSection();
    if (!g_soundHeap.region || !g_soundHeap.lock) return false;
    g_soundHeap.allocator = new (g_soundHeap.allocatorMemory) fzgl::CExclusiveSafeMemoryAllocator(g_soundHeap.lock);
    g_soundHeap.allocator->Initialize(g_soundHeap.region, fzgl::kSoundHeapBytes, 4, 4, 16);
    return true;
}

} // namespace

bool CreateSoundDevice() {
    // A repeated call must stop here: MakeSoundHeap would overwrite the pointers to the heap the
    // live device uses.
    if (fzgl::CSoundDevice::Get(0)) return true;
    // Without a display the mix goes to the paced null sink, so a headless run still
    // drives the whole sound path.
    if (plat::IsHeadlessWindows()) {
        // Reads the current knobs first so that changing the sink leaves the other settings as
        // they were.
        plat::snd::MixerKnobs knobs = plat::snd::GetMixerKnobs();
        knobs.sink = plat::snd::SinkKind::kNullPaced;
        plat::snd::SetMixerKnobs(knobs);
    }
    fzgl::SoundDeviceDesc desc;
    desc.flags = fzgl::kSoundDeviceFlags;
    desc.outputChannels = 2;
    desc.auxCount = 1;
    if (!MakeSoundHeap()) {
        OpenLogFile();
        LogPrintf(GetLog(), "Create Sound Device Failed\n");
        return true;
    }
    if (fzgl::CSoundDevice::Create(0, desc, g_soundHeap.allocator)) return true;
    // No audio device (none plugged in, or the sound server refused): the managers
    // still run, over the paced null sink, so the game plays on silently.
    plat::snd::MixerKnobs knobs = plat::snd::GetMixerKnobs();
    // A second try makes sense only if the first aimed at the audio device; a headless run is
    // already on the null sink.
    if (knobs.sink == plat::snd::SinkKind::kAudioDevice) {
        knobs.sink = plat::snd::SinkKind::kNullPaced;
        plat::snd::SetMixerKnobs(knobs);
        if (fzgl::CSoundDevice::Create(0, desc, g_soundHeap.allocator)) {
            OpenLogFile();
            LogPrintf(GetLog(), "Create Sound Device : no audio device; sound goes to the null sink\n");
            return true;
        }
    }
    OpenLogFile();
    LogPrintf(GetLog(), "Create Sound Device Failed\n");
    // No device was made over the heap, so its memory goes back at once.
    FreeSoundHeap();
    return true;
}

void ReleaseSoundDevice() {
    if (fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0)) fzgl::ReleaseRefLocked(device);
    FreeSoundHeap();
}
