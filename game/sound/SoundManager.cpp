/*
 * Keeps the listener record sent to the sound library and runs the life of the game's sound
 * managers. InitSoundManagers comes first, then LoadSoundData, which sets the ready flag that
 * UpdateSoundManagers waits for; TermSoundManagers takes the managers down in an order that
 * respects who still uses whose memory. The listener setters store their values and then send only
 * the changed part through Send. The allocation helpers take memory from the allocator of sound
 * device 0.
 */
#include "game/sound/SoundManager.h"

#include "engine/core/MemoryAllocator.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SEManager.h"
#include "game/sound/SoundPlay.h"
#include "game/sound/VoicePlay.h"
#include "sound/SoundDevice.h"
#include "sound/SoundResourceLock.h"
#include "sound/SoundStreamPlayer.h"
#include "sound/fzsl/device/FzslDevice.h"

#include <cmath>
#include <new>

namespace {

CSoundManager* g_soundManager = nullptr;

constexpr std::uint32_t kSoundAllocTag44 = 44;
constexpr std::uint32_t kListenerAll = 127;
// Mask for the four vectors that SetListener writes; the three scalar settings are sent with masks
// of their own.
constexpr std::uint32_t kListenerVectors = 15;
constexpr float kAudibleBehind = 300.0f;

fzsl::CFzslDeviceCore* ListenerLibraryDevice() {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    return device ? device->GetLibraryDevice() : nullptr;
}

} // namespace

CSoundManager* GetSoundManager() { return g_soundManager; }

CSoundManager::CSoundManager()
    : m_listener{{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, 0.02f, 1.0f, 1.0f} {}

CSoundManager::~CSoundManager() { Terminate(); }

CSoundManager* CSoundManager::CreateObject() {
    // Answers the existing object if there is one, and null when the device is missing or the
    // allocation fails.
    if (g_soundManager || !fzgl::CSoundDevice::Get(0)) return g_soundManager;
    g_soundManager = new (std::nothrow) CSoundManager();
    return g_soundManager;
}

void CSoundManager::DestroyObject() {
    if (!g_soundManager) return;
    // The destructor calls Terminate again; that does nothing more, because this call has cleared
    // m_voicePlayer.
    g_soundManager->Terminate();
    delete g_soundManager;
    g_soundManager = nullptr;
}

void CSoundManager::Initialize() {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    if (!device) return;
    fzsl::CFzslDeviceCore* core = device->GetLibraryDevice();
    // The limiter takes five values and its switch; the detector reads four values,
    // of which only the first two are set.
    static const float kLimiter[5] = {0.02f, -6.0f, 0.01f, 0.1f, 0.8f};
    static const float kAux[6] = {0.1f, -24.0f, 0.1f, 1.0f, 1.0f, 1.0f};
    static const float kDetector[4] = {-12.0f, 0.1f, 0.0f, 0.0f};
    fzsl::FzslDeviceSetLimiter(core, kLimiter, true);
    fzsl::FzslDeviceSetAuxParams(core, 0, kAux);
    fzsl::FzslDeviceSetDetector(core, kDetector);
    fzsl::FzslDeviceSetListenerOffset(core, 250.0f, 1.0f);
    // Kept if it already exists, so a second Initialize neither leaks nor replaces the player.
    if (!m_voicePlayer) m_voicePlayer = device->CreateInMemoryStreamPlayer(2, nullptr);
    m_listener = fzsl::SFzslListenerRecord{{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, 0.02f, 1.0f, 1.0f};
    Send(kListenerAll);
}

void CSoundManager::Terminate() {
    if (m_voicePlayer) fzgl::SoundReleaseRef(m_voicePlayer);
    m_voicePlayer = nullptr;
}

void CSoundManager::Send(std::uint32_t mask) {
    // Without the library device the stored record still holds the new values, but nothing is
    // sent.
    if (fzsl::CFzslDeviceCore* core = ListenerLibraryDevice()) fzsl::FzslDeviceSetListener(core, &m_listener, mask);
}

void CSoundManager::SetListener(const Vector4& position, const Vector4& velocity, const Vector4& front,
                                const Vector4& top) {
    m_listener.position = position;
    m_listener.velocity = velocity;
    m_listener.front = front;
    m_listener.top = top;
    Send(kListenerVectors);
}

void CSoundManager::SetUnitScale(float v) {
    m_listener.unitScale = v;
    Send(fzsl::kFzslListenerUnitScale);
}
void CSoundManager::SetRolloff(float v) {
    m_listener.rolloffFactor = v;
    Send(fzsl::kFzslListenerRolloff);
}
void CSoundManager::SetDopplerFactor(float v) {
    m_listener.dopplerFactor = v;
    Send(fzsl::kFzslListenerDoppler);
}

bool CSoundManager::IsPositionAudible(const Vector4& p) const {
    // The third axis of the listener frame is the normalised back direction, so the
    // third coordinate of p in that frame is its distance behind the listener.
    const Vector4& f = m_listener.front;
    const float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    // A zero front vector gives no length to divide by, so the position counts as audible. Written
    // as a negation, the test catches NaN too.
    if (!(length > 0.0f)) return true;
    const Vector4& l = m_listener.position;
    // With the listener at the origin and front (0, 0, 2), a point at z = -400 gives -(-800) / 2 =
    // 400 and is not audible. In front of the listener the value is negative and passes at any
    // distance. Exactly 300 does not pass.
    const float behind = -((p.x - l.x) * f.x + (p.y - l.y) * f.y + (p.z - l.z) * f.z) / length;
    return behind < kAudibleBehind;
}

bool InitSoundManagers() {
    // A missing device is not an error: the answer is true and no manager is created.
    if (!fzgl::CSoundDevice::Get(0)) return true;
    if (!g_soundManager && CSoundManager::CreateObject()) g_soundManager->Initialize();
    CreateBGMManager();
    // The hooks go in only once the effects manager they call exists.
    if (CreateSEManager()) InstallSoundEffectHooks();
    CreateVoiceManager();
    return true;
}

bool LoadSoundData() {
    LoadBGMVolumeTable();
    LoadCommonSEBanks();
    OpenVoiceArchives();
    // Last, so no frame update runs over half-loaded data.
    if (g_soundManager) g_soundManager->SetReady();
    return true;
}

void UpdateSoundManagers() {
    if (!g_soundManager || !g_soundManager->IsReady()) return;
    UpdateBGMManager();
    UpdateSEManager();
    UpdateVoiceManager();
}

void CommitSound() {
    // Runs regardless of the ready flag; it needs only the device.
    if (fzsl::CFzslDeviceCore* core = ListenerLibraryDevice()) fzsl::FzslDeviceUpdate(core, 0);
}

void TermSoundManagers() {
    // Taken out before the effects manager goes, because the hooks lead into it.
    RemoveSoundEffectHooks();
    // A battle scene left standing still holds sound-allocator memory and voice lines.
    DestroyBattleSoundManager();
    // Voices first: the sound manager's in-memory player reads their buffers.
    DestroyVoiceManager();
    DestroySEManager();
    DestroyBGMManager();
    CSoundManager::DestroyObject();
}

void GetListenerPosition(Vector4* out) {
    *out = g_soundManager ? g_soundManager->GetListener().position : Vector4{0, 0, 0, 1};
}

bool IsPositionAudible(const Vector4& position) {
    // Without a manager no position is audible, unlike the member's answer for a zero front
    // vector.
    return g_soundManager && g_soundManager->IsPositionAudible(position);
}

void SetListenerDopplerFactor(float v) {
    if (g_soundManager) g_soundManager->SetDopplerFactor(v);
}

fzgl::IMemoryAllocator* GetSoundAllocator() {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    return device ? device->GetAllocator() : nullptr;
}

void* SoundAlloc(std::uint64_t size) {
    fzgl::IMemoryAllocator* allocator = GetSoundAllocator();
    // Null when there is no device or allocator, so callers must test the result.
    return allocator ? allocator->Alloc(size, fzgl::S_ALLOC_INFO{kSoundAllocTag44, 0, 0}) : nullptr;
}

void* SoundAllocAligned(std::uint64_t size, std::uint64_t alignment) {
    fzgl::IMemoryAllocator* allocator = GetSoundAllocator();
    return allocator ? allocator->AllocAligned(size, alignment, fzgl::S_ALLOC_INFO{kSoundAllocTag44, 0, 0}) : nullptr;
}
