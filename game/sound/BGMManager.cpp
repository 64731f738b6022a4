/*
 * Turns a music id into a playing stream: the id becomes a file path, Open builds a stream set for
 * it in the manager's arena, and Start or StartMovie hands that set to a player with its volume
 * worked out. On the service threads the request is copied under m_stateLock, the disk work runs
 * without the lock, and the request fields are updated under it again. m_opened and the release
 * queue hold the manager's own references to sets, which are given up once the library has let go
 * of them. Until Initialize has run to its end, requests are ignored.
 */
#include "game/sound/BGMManager.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/SimpleFileInputStream.h"
#include "engine/core/System.h"
#include "game/data/MusicFixData.h"
#include "game/main/DataArchive.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundSettings.h"
#include "source/system/SystemHeap.h"
#include "sound/SoundDevice.h"
#include "sound/SoundResourceLock.h"
#include "sound/SoundStreamPlayer.h"
#include "sound/SoundStreamset.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

CBGMManager* g_bgmManager = nullptr;

// Six sets at once (the opened one, four waiting for the library, one being made),
// each with its header and table and the arena's block header, past the bucket table.
constexpr std::uint64_t kBGMSetBytes = ((sizeof(fzgl::CSoundStreamset) + CBGMManager::kHeadBytes + 15) & ~15ull) + 32;
// A further set at once would need a larger factor here: the arena never grows, and Open fails
// when no set can be made.
constexpr std::uint64_t kBGMArenaBytes = 16 * 8 + 16 + 6 * kBGMSetBytes + 64;

// Bits 0, 1 and 3 of the stream state. Suspend waits on bits 0 and 1 alone, so a stream with only
// bit 3 set still counts as playing here but as stopped there.
constexpr std::uint32_t kBGMPlayingMask = 11;
// Opening a piece parses its stream headers on this thread, and the sanitizer builds
// thread-local storage alone outgrows a 16 KiB stack.
constexpr std::uint32_t kBGMStartThreadStack = 262144;
constexpr std::uint32_t kBGMStartThreadPriority = 2;

// -1: no file.
constexpr std::int8_t kSoundtrackFiles[53] = {-1, -1, -1, 0,  2,  3,  4,  5,  6,  1,  49, 7,  8,  12,
                                              13, 14, 9,  10, 11, 15, 16, 18, 20, 22, 24, 26, 28, 30,
                                              32, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
                                              47, 17, 19, 21, 23, 25, 27, 29, 31, 33, 48};

} // namespace

CBGMManager* GetBGMManager() { return g_bgmManager; }

const char* GetMusicFolderName() { return "bgm"; }

// Writes exactly count digits, padded with zeros, and drops higher ones: 7 with count 3 gives 007,
// 1234 gives 234. The buffer needs count + 1 bytes, at most 6.
void FormatDecimalDigits(char* buffer, std::uint32_t value, std::uint32_t count) {
    static const char kDigits[] = "0123456789";
    if (count > 5) count = 5;
    for (std::uint32_t i = count; i > 0; --i) {
        buffer[i - 1] = kDigits[value % 10];
        value /= 10;
    }
    buffer[count] = 0;
}

std::int32_t GetSoundtrackFileNumber(std::uint32_t index) { return index < 53 ? kSoundtrackFiles[index] : -1; }

// Ids 100..169 and 170..239 are two runs over the same soundtrack table, differing only in folder:
// 109 and 179 both take index 9, file 1, so bgm001. Indices 0..2 and those from 53 up have no file
// and answer false. Any other id is used as the file number itself.
bool GetMusicFilePath(std::uint32_t id, char* buffer, std::uint32_t size, std::uint64_t* option) {
    if (option) *option = 0;
    char digits[8];
    const char* format = nullptr;
    if (id >= 100 && id < 240) {
        const std::int32_t file = GetSoundtrackFileNumber(id < 170 ? id - 100 : id - 170);
        if (file < 0) return false;
        FormatDecimalDigits(digits, static_cast<std::uint32_t>(file), 3);
        format = id < 170 ? "./mdat/sound/bgm%s.g1l" : "./mdat/sound_WEST/bgm%s.g1l";
        std::snprintf(buffer, size, format, digits);
        return true;
    }
    FormatDecimalDigits(digits, id, 3);
    std::snprintf(buffer, size, "./%s/bgm%s.g1l", GetMusicFolderName(), digits);
    return true;
}

void GetMusicHeadFilePath(char* buffer, std::uint32_t size) {
    std::snprintf(buffer, size, "./%s/bgm%s.g1l", GetMusicFolderName(), "000");
}

CBGMManager::CBGMManager() {
    m_stateLock.Initialize();
    for (float& f : m_factors) f = 1.0f;
    ResetFades();
}

CBGMManager::~CBGMManager() {
    Terminate();
    m_stateLock.Delete();
}

// Without a sound device the answer is null, so callers of GetBGMManager have to expect null.
CBGMManager* CBGMManager::CreateObject() {
    if (g_bgmManager || !fzgl::CSoundDevice::Get(0)) return g_bgmManager;
    g_bgmManager = new (std::nothrow) CBGMManager();
    return g_bgmManager;
}

void CBGMManager::DestroyObject() {
    // The pointer is cleared only after the destructor has stopped the threads, because they find
    // the manager through it.
    delete g_bgmManager;
    g_bgmManager = nullptr;
}

// A duration of 0 marks a slot as idle, so AdvanceFades passes over it until SetFade is called.
void CBGMManager::ResetFades() {
    for (std::uint32_t i = 0; i < 3; ++i) {
        m_fades.present[i] = m_fades.start[i] = m_fades.target[i] = 1.0f;
        m_fades.duration[i] = m_fades.elapsed[i] = 0;
    }
}

// Sets the volume factors back to 1, so LoadVolumeTable has to come afterwards or its values are
// lost.
void CBGMManager::Initialize() {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    if (!device || m_initialized) return;
    m_current = 0;
    for (float& f : m_factors) f = 1.0f;
    m_currentRequest = m_nextRequest = BGMRequest{};
    m_suspended = 0;
    m_state = kNormal;
    m_hold = m_stopping = m_paused = 0;
    m_stopCountdown = 0;
    ResetFades();
    // A partial start-up leaves the members empty; every operation tests them.
    for (fzgl::CSoundStreamPlayer*& player : m_players)
        if (!(player = device->CreateStreamPlayer(nullptr))) return;
    if (!(m_moviePlayer = device->CreateStreamPlayer(nullptr))) return;
    fzgl::CDX11System* system = fzgl::GetSystem();
    m_arenaLock = system ? system->CreateCriticalSection() : nullptr;
    if (!m_arenaLock) return;
    m_headLoaded = 0;
    m_arena = new (std::nothrow) std::uint8_t[kBGMArenaBytes];
    m_allocator = new (std::nothrow) fzgl::CExclusiveSafeMemoryAllocator(m_arenaLock);
    if (!m_arena || !m_allocator) return;
    m_allocator->Initialize(m_arena, kBGMArenaBytes, 4, 4, 16);
    // The first run of each thread finds no start pending and ends without playing. The arena and
    // allocator are built before this because Open, which runs on these threads, needs them.
    m_startThread.Start(PlayStartMain, "PlayStartMain", 0, kBGMStartThreadPriority, kBGMStartThreadStack);
    m_movieThread.Start(PlayStartMainMovieSound, "PlayStartMainMovieSound", 0, kBGMStartThreadPriority,
                        kBGMStartThreadStack);
    m_startPending = m_movieStartPending = 0;
    m_queuedRequest = m_savedRequest = m_movieRequest = BGMRequest{};
    // Set last, so a start-up that returned early leaves it false and the control methods that
    // test it do nothing.
    m_initialized = true;
}

void CBGMManager::Terminate() {
    m_startThread.Stop();
    for (fzgl::CSoundStreamPlayer*& player : m_players) {
        if (player) fzgl::SoundReleaseRef(player);
        player = nullptr;
    }
    if (m_moviePlayer) fzgl::SoundReleaseRef(m_moviePlayer);
    m_moviePlayer = nullptr;
    m_startPending = 0;
    m_queuedRequest = m_savedRequest = BGMRequest{};
    m_movieThread.Stop();
    m_movieRequest = BGMRequest{};
    m_movieStartPending = 0;
    // The players are gone, so the library holds no set any more.
    if (m_opened) fzgl::ReleaseRefLocked(m_opened);
    m_opened = nullptr;
    for (fzgl::CSoundStreamset*& set : m_releaseQueue) {
        if (set) fzgl::ReleaseRefLocked(set);
        set = nullptr;
    }
    // The sets live in the arena, so their references go first, then the allocator, then its
    // memory, and last the lock the allocator was built on.
    if (m_allocator) {
        m_allocator->Terminate();
        delete m_allocator;
    }
    m_allocator = nullptr;
    delete[] m_arena;
    m_arena = nullptr;
    m_headLoaded = 0;
    if (m_arenaLock) fzgl::ReleaseRefLocked(m_arenaLock);
    m_arenaLock = nullptr;
    m_initialized = false;
}

// Each byte is a percentage for the id equal to its position: 80 becomes 0.8, 120 becomes 1.2. Ids
// past the end of the file keep the factor they had.
void CBGMManager::LoadVolumeTable() {
    const std::uint32_t size = GetArchiveFileSize(kVolumeFile);
    void* bytes = size ? ReadArchiveFile(kVolumeFile, nullptr, 0, 0, nullptr) : nullptr;
    if (!bytes) return;
    // A short file sets the factors it has.
    const auto* factors = static_cast<const std::uint8_t*>(bytes);
    for (std::uint32_t i = 0; i < kFactors && i < size; ++i) m_factors[i] = static_cast<float>(factors[i]) / 100.0f;
    SystemHeap::Free(bytes, true);
}

std::uint8_t CBGMManager::GetKind(std::uint32_t id) {
    if (id >= kBGMIdCount) return 0;
    const CAllBgmFixData* table = CAllBgmFixData::GetInstance();
    if (!table) return 0;
    // Ids from 100 up have no record of their own and share the kind of record 1.
    const CBgmFixData* record = table->GetById(id >= 100 ? 1 : static_cast<std::int32_t>(id));
    return record ? record->kind : 0;
}

float* CBGMManager::GetVolumeFactorPtr(std::uint32_t id) { return id < kFactors ? &m_factors[id] : nullptr; }

// Ids outside 0..99, the soundtrack ids among them, play at factor 1.
float CBGMManager::FactorOf(std::int32_t id) const {
    return id >= 0 && static_cast<std::uint32_t>(id) < kFactors ? m_factors[id] : 1.0f;
}

bool CBGMManager::IsPlayerPlaying(fzgl::CSoundStreamPlayer* player) const {
    return player && (fzsl::FzslStreamGetState(player->GetHandle()) & kBGMPlayingMask) != 0;
}

void CBGMManager::Commit() { CommitSound(); }

// Gives up the opened set, or moves it to the release queue while the library still holds a
// reference. With the queue full m_opened stays set, which is how Open learns that it must refuse.
// The caller holds m_stateLock.
void CBGMManager::ReleaseOpened() {
    if (!m_opened) return;
    for (fzgl::CSoundStreamset* queued : m_releaseQueue)
        if (queued == m_opened) {
            // The queue entry already owns the manager's reference, so releasing here as well
            // would drop it twice.
            m_opened = nullptr;
            return;
        }
    std::uint32_t count;
    {
        plat::CriticalSection& lock = fzgl::SoundResourceLock();
        lock.Enter();
        count = fzgl::ReadRefCount(m_opened);
        lock.Leave();
    }
    // A count of 1 is the manager's own reference, so no player uses the set any more.
    if (count < 2) {
        fzgl::ReleaseRefLocked(m_opened);
        m_opened = nullptr;
        return;
    }
    for (fzgl::CSoundStreamset*& queued : m_releaseQueue)
        if (!queued) {
            queued = m_opened;
            m_opened = nullptr;
            return;
        }
}

// Frees the queued sets whose only reference left is the queue's. Update calls this each frame it
// runs through, so a slot comes free soon after its stream ends.
void CBGMManager::ReleaseQueued() {
    for (fzgl::CSoundStreamset*& set : m_releaseQueue) {
        if (!set) continue;
        plat::CriticalSection& lock = fzgl::SoundResourceLock();
        lock.Enter();
        const std::uint32_t count = fzgl::ReadRefCount(set);
        lock.Leave();
        if (count == 1) fzgl::ReleaseRefLocked(set);
        if (count <= 1) set = nullptr;
    }
}

// Leaves the new set in m_opened. The lock is dropped before the file work so that other threads'
// calls need not wait for the disk; a caller that already holds it, as a cross-fading Request
// does, keeps it throughout.
bool CBGMManager::Open(std::int32_t id) {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    if (!device || !m_allocator || id < 0) return false;
    m_stateLock.Enter();
    ReleaseOpened();
    // With the queue full the opened set would be overwritten and leak; reap the
    // queue first, and refuse while it stays full.
    if (m_opened) ReleaseQueued();
    ReleaseOpened();
    const bool refused = m_opened != nullptr;
    m_stateLock.Leave();
    if (refused) return false;
    char path[64];
    std::uint64_t option = 0;
    if (!GetMusicFilePath(static_cast<std::uint32_t>(id), path, sizeof path, &option)) return false;
    // The header is read once, from piece 000, and kept. A failed read leaves the flag at 0, so
    // the next Open tries again.
    if (!m_headLoaded) {
        char headPath[64];
        GetMusicHeadFilePath(headPath, sizeof headPath);
        fzgl::CSimpleFileInputStream head;
        if (head.Open(headPath, 0, 2, 0)) {
            if (head.Read(m_head, 0, kHeadBytes) == kHeadBytes) m_headLoaded = 1;
            head.Close();
        }
    }
    if (!m_headLoaded) return false;
    // Every music file has one stream right after the 28-byte header, so the head's
    // header describes them all.
    m_head[8] = kHeadBytes;
    m_head[9] = m_head[10] = m_head[11] = 0;
    fzgl::CByteArrayInputStream stream;
    stream.Attach(m_head, 0, kHeadBytes);
    fzgl::CSoundStreamset* set = device->CreateStreamsetFromFile(&stream, path, option, m_allocator);
    m_stateLock.Enter();
    m_opened = set;
    m_stateLock.Leave();
    return set != nullptr;
}

// Runs on the start thread for ordinary requests, but on the caller's thread for a cross-fade.
// playerIndex must be 0 or 1, as it is not checked.
void CBGMManager::Start(std::uint32_t playerIndex, const BGMRequest& request) {
    fzgl::CSoundStreamPlayer* player = m_players[playerIndex];
    if (!player || request.id < 0 || !Open(request.id)) return;
    m_stateLock.Enter();
    m_kind[playerIndex] = GetKind(static_cast<std::uint32_t>(request.id));
    // Needs m_kind set just above, since the kind chooses between the music and the special gain.
    ApplyVolumes(0);
    fzsl::SFzslStreamShortPlay play;
    play.flags = 0x8018;
    play.route = 1;
    play.position = request.startPosition;
    play.fadeInMs = request.fadeInMs;
    play.fadeInCurve = 0;
    // With music volume 0.4975, scale 1 and factor 0.8 the piece plays at 0.398.
    play.volume = request.musicVolume * request.volumeScale * FactorOf(request.id);
    play.pitch = request.pitch;
    play.loopCount = request.loop ? -1 : 0;
    player->Play(m_opened, 0, &play);
    Commit();
    // ResetFades has to come before SetFade, as it would wipe the new fades. A duration of 1 makes
    // the next AdvanceFades bring slot 0 to the volume scale and slot 1 to channel 0's volume.
    ResetFades();
    SetFade(0, 1.0f, request.volumeScale, 1);
    SetFade(1, -1.0f, request.channel0, 1);
    m_stateLock.Leave();
}

void CBGMManager::StartMovie(const BGMRequest& request) {
    if (!m_moviePlayer || request.id < 0 || !Open(request.id)) return;
    const std::uint32_t id = static_cast<std::uint32_t>(request.id);
    float volume = request.musicVolume * request.volumeScale * FactorOf(request.id);
    // Soundtrack ids follow the voice setting instead of scale and factor: setting 8 with music
    // volume 0.4975 gives 8 * 0.4975 / 10 = 0.398.
    if (id >= 100 && id < 240) volume = static_cast<float>(GetVoiceVolumeSetting()) * request.musicVolume / 10.0f;
    fzsl::SFzslStreamShortPlay play;
    play.flags = 0x8018;
    play.route = 1;
    play.position = request.startPosition;
    play.fadeInMs = request.fadeInMs;
    play.volume = volume;
    play.pitch = request.pitch;
    play.loopCount = request.loop ? -1 : 0;
    m_stateLock.Enter();
    m_moviePlayer->Play(m_opened, 0, &play);
    Commit();
    m_stateLock.Leave();
}

// The threads run once as they start, before an argument could be handed to them:
// they find the manager through the singleton, which exists before they start and
// after they end.
std::uint32_t CBGMManager::PlayStartMain(void*) {
    CBGMManager* manager = g_bgmManager;
    if (!manager) return 0;
    manager->m_stateLock.Enter();
    // The thread is also run without work, when it first starts, so both the flag and a real id
    // are required.
    const bool run = manager->m_startPending && manager->m_nextRequest.id != -1;
    const BGMRequest request = manager->m_nextRequest;
    const std::uint32_t player = static_cast<std::uint32_t>(manager->m_current);
    manager->m_stateLock.Leave();
    if (run) manager->Start(player, request);
    manager->m_stateLock.Enter();
    if (run) {
        // Recorded even if the file could not be opened; an Update that then finds nothing playing
        // marks the request as ended and moves on.
        manager->m_currentRequest = request;
        manager->m_currentRequest.ended = 0;
        manager->m_nextRequest = BGMRequest{};
    }
    // Cleared under the same lock as the requests, so whoever sees 0 also sees the finished
    // requests.
    manager->m_startPending = 0;
    manager->m_stateLock.Leave();
    return 0;
}

std::uint32_t CBGMManager::PlayStartMainMovieSound(void*) {
    CBGMManager* manager = g_bgmManager;
    if (!manager) return 0;
    manager->m_stateLock.Enter();
    const bool run = manager->m_movieStartPending && manager->m_movieRequest.id != -1;
    const BGMRequest request = manager->m_movieRequest;
    manager->m_stateLock.Leave();
    if (run) manager->StartMovie(request);
    manager->m_stateLock.Enter();
    // Emptied so that Update does not kick the same movie piece again on a later frame.
    if (run) manager->m_movieRequest = BGMRequest{};
    manager->m_movieStartPending = 0;
    manager->m_stateLock.Leave();
    return 0;
}
