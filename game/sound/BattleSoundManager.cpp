/*
 * Holds the battle scene's sound state and answers questions about it: which area sound belongs to
 * a field cell, whether the stage's time and weather allow it, and where a sound lies for the
 * single listener in split screen. The area table is loaded into m_areas and read back by sound
 * id, with ids starting at kAreaFirst. UpdateListener rebuilds the split-screen matrix that
 * TransformForSplitScreen then applies, so it has to run first in a frame for positions to match
 * the current views. One global instance lives between CreateBattleSoundManager and
 * DestroyBattleSoundManager.
 */
#include "game/sound/BattleSoundManager.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "game/main/DataArchive.h"
#include "game/main/XLSBinary.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SoundListener.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/sound/SoundWorld.h"
#include "game/sound/VoiceManager.h"
#include "source/system/SystemHeap.h"
#include "sound/MusicRequests.h"

#include <cmath>
#include <new>

namespace {

CBattleSoundManager* g_battleSound = nullptr;

// Indexed by area code. The ids are not contiguous: main code 4 is 260 but code 5 is 269, because
// 261 to 268 belong to the neighbour codes.
constexpr std::uint32_t kBattleMainAreaIds[9] = {256, 257, 258, 259, 260, 269, 270, 271, 272};
constexpr std::uint32_t kBattleNeighbourAreaIds[8] = {261, 262, 263, 264, 265, 266, 267, 268};

// Starting from 0 means that no flag counts as set if the world writes nothing.
std::uint64_t BattleFlags() {
    std::uint64_t flags = 0;
    GetSoundWorld().GetBattleFlags(&flags);
    return flags;
}

float BattleDistance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// Reset covers just part of the state, so the voice lines, sound slots, delayed voices and
// cooldowns get their free values here. A later Reset leaves those as they are, along with the
// split-screen matrix.
CBattleSoundManager::CBattleSoundManager() {
    Matrix44Identity(&m_splitScreen);
    Reset();
    for (BattleVoiceLine& line : m_lines) line = {kNone, 0, 0, {0, 0, 0, 1}, kNone};
    for (RandomAmbientSound& r : m_random) r = {kFreePoint, 0};
    for (auto& player : m_points)
        for (PointSound& p : player) p = {{0, 0, 0, 1}, 0};
    for (DelayedUnitVoice& d : m_delayed) d = {0, kNone, 1.0f, kNone};
    m_cooldown[0] = m_cooldown[1] = 0;
    for (TrackedSound& t : m_tracked) t = {kNone, 0, {0, 0, 0, 1}};
}

void CBattleSoundManager::Reset() {
    m_muted = m_stopped = 0;
    m_battleMusic = m_currentMusic = kNone;
    m_reverbPreset = -1;
    m_voiceChannel = -1;
    m_musicTimer = 0;
    m_spareHandle = 0;
    // Flags of 0 keep an area silent at times of day 0 to 3 until the table is loaded.
    for (AreaSoundInfo& a : m_areas) a = {255, 0};
    for (std::uint32_t& h : m_loopHandles) h = 0;
    for (bool& wanted : m_loopsWanted) wanted = false;
}

// Row n describes sound id 256 + n, so row 3 is area 259. Column 0 is the reverb preset, and a
// nonzero value in columns 1 to 5 sets bits 0 to 4: columns 1 and 3 alone give flags 0x05. Rows
// past kAreaCount are ignored, and a shorter table leaves the remaining entries unchanged.
bool CBattleSoundManager::LoadAreaTableFrom(const void* bytes, std::uint32_t size) {
    CXLSBinary table;
    if (!bytes || !table.Attach(bytes, size)) return false;
    const std::uint32_t rows = table.GetRowCount() < kAreaCount ? table.GetRowCount() : kAreaCount;
    for (std::uint32_t row = 0; row < rows; ++row) {
        AreaSoundInfo& a = m_areas[row];
        a.reverbPreset = table.GetUInt8(row, 0);
        a.flags = 0;
        for (std::uint32_t bit = 0; bit < 5; ++bit)
            if (table.GetUInt8(row, 1 + bit) != 0) a.flags |= static_cast<std::uint8_t>(1u << bit);
    }
    table.Detach(false);
    return true;
}

void CBattleSoundManager::LoadAreaTable() {
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(kAreaTableFile));
    void* bytes = size ? ReadArchiveFile(static_cast<std::int32_t>(kAreaTableFile), nullptr, 0, 0, nullptr) : nullptr;
    if (!bytes) return;
    LoadAreaTableFrom(bytes, size);
    // The rows have been copied into m_areas by now, so the file's bytes are no longer needed.
    SystemHeap::Free(bytes, true);
}

std::uint32_t CBattleSoundManager::MainAreaSoundId(std::uint8_t code) {
    return code < 9 ? kBattleMainAreaIds[code] : kNone;
}

std::uint32_t CBattleSoundManager::NeighbourAreaSoundId(std::uint8_t code) {
    return code < 8 ? kBattleNeighbourAreaIds[code] : kNone;
}

std::int32_t CBattleSoundManager::GetAreaReverbPreset(std::uint32_t id) const {
    if (id < kAreaFirst || id >= kAreaFirst + kAreaCount) return -1;
    return m_areas[id - kAreaFirst].reverbPreset;
}

// Ids outside the area range are not restricted. For an area, the bit of the current time must be
// set: flags 0x05 pass times 0 and 2 but not 1 or 3. While the weather holds, bit 4 is required as
// well. A time of 4 or more skips the time test.
bool CBattleSoundManager::IsAreaSoundEnabled(std::uint32_t id) const {
    if (id < kAreaFirst || id >= kAreaFirst + kAreaCount) return true;
    const std::uint8_t flags = m_areas[id - kAreaFirst].flags;
    ISoundWorld& world = GetSoundWorld();
    const std::uint32_t time = world.GetStageTimeOfDay();
    if (time < 4 && !(flags & (1u << time))) return false;
    if (world.IsStageWeatherHolding() && !(flags & 0x10)) return false;
    return true;
}

std::uint32_t CBattleSoundManager::GetAmbientLoopHandle(std::uint32_t id) const {
    return id >= kAreaFirst && id < kAreaFirst + kAreaCount ? m_loopHandles[id - kAreaFirst] : 0;
}

std::uint32_t CBattleSoundManager::MainAreaIdAt(const Vector4& position) const {
    std::uint8_t main = 255, neighbours[4];
    // Converts world units to a cell index by dropping the fraction: x = 1250 is cell 2.
    const auto cx = static_cast<std::int32_t>(position.x / kCellSize);
    const auto cz = static_cast<std::int32_t>(position.z / kCellSize);
    if (!GetSoundWorld().GetFieldAreaCodes(cx, cz, &main, neighbours)) return kNone;
    return MainAreaSoundId(main);
}

bool CBattleSoundManager::IsListenerInArea259Or260() const {
    Vector4 listener;
    GetListenerPosition(&listener);
    const std::uint32_t id = MainAreaIdAt(listener);
    return id == 259 || id == 260;
}

void CBattleSoundManager::ClearAmbientHandles() {
    for (std::uint32_t& h : m_loopHandles) h = 0;
}

// Players without a position are skipped. When the result is false, *distance has not been
// written.
bool CBattleSoundManager::NearestPlayerDistance(const Vector4& position, float* distance) const {
    ISoundWorld& world = GetSoundWorld();
    bool found = false;
    for (std::uint32_t player = 0; player < 2; ++player) {
        Vector4 at, ref;
        if (!world.GetPlayerPosition(player, &at, &ref)) continue;
        const float d = BattleDistance(at, position);
        if (!found || d < *distance) *distance = d;
        found = true;
    }
    return found;
}

// Positions nearer to player 1 are moved into player 0's surroundings, as there is one listener
// for both views. With one player, or if either player has no position, the input comes back
// unchanged.
Vector4 CBattleSoundManager::TransformForSplitScreen(const Vector4& position) const {
    ISoundWorld& world = GetSoundWorld();
    if (!world.IsTwoPlayer()) return position;
    Vector4 p0, p1, ref;
    if (!world.GetPlayerPosition(0, &p0, &ref) || !world.GetPlayerPosition(1, &p1, &ref)) return position;
    // Player 0 keeps ties.
    if (BattleDistance(position, p1) >= BattleDistance(position, p0)) return position;
    Vector4 out;
    Vector4Transform(&out, &m_splitScreen, &position);
    return out;
}

void CBattleSoundManager::UpdateListener() {
    ISoundWorld& world = GetSoundWorld();
    // Back to identity on every call, so a matrix from an earlier split-screen frame does not
    // linger once a condition below fails.
    Matrix44Identity(&m_splitScreen);
    std::uint64_t flags = 0;
    SoundViewAngles v0{}, v1{};
    Vector4 p0, p1, ref;
    if (world.GetBattleFlags(&flags) && world.IsTwoPlayer() && world.GetPlayerPosition(0, &p0, &ref) &&
        world.GetPlayerPosition(1, &p1, &ref) && world.GetViewAngles(0, &v0) && world.GetViewAngles(1, &v1)) {
        // Row vectors: into player 1's frame, turned by its view, out of player 0's
        // turn, onto player 0.
        Matrix44 to0, m;
        // With row vectors the translation sits in row 3. The finished product takes p1 exactly
        // onto p0. If both yaws are equal the turns cancel, and a sound 5 units along x from p1
        // ends up 5 units along x from p0.
        Matrix44Identity(&to0);
        to0.m[3][0] = p0.x;
        to0.m[3][1] = p0.y;
        to0.m[3][2] = p0.z;
        Matrix44PreRotateY(&m, &to0, -v0.yaw);
        Matrix44PreRotateY(&m, &m, v1.yaw);
        Matrix44 from1;
        Matrix44Identity(&from1);
        from1.m[3][0] = -p1.x;
        from1.m[3][1] = -p1.y;
        from1.m[3][2] = -p1.z;
        Matrix44Product(&m_splitScreen, &from1, &m);
    }
    UpdateSoundListener();
}

// Tracks sounds in two-player battles only. The first slot whose id is kNone is taken; false means
// that the sound is not tracked, which also happens when all kTrackedSounds slots are in use.
bool CBattleSoundManager::TrackSound(std::uint32_t id, std::uint32_t handle, const Vector4& position) {
    if (!GetSoundWorld().IsTwoPlayer()) return false;
    for (TrackedSound& t : m_tracked) {
        if (t.id != kNone) continue;
        t = {id, handle, position};
        return true;
    }
    return false;
}

void CBattleSoundManager::SetBattleBGM(std::uint32_t id) {
    m_battleMusic = id;
    m_musicTimer = 0;
}

void CBattleSoundManager::SetCurrentBGM(std::uint32_t id) {
    m_currentMusic = id;
    m_musicTimer = 0;
}

// Values of 2 and above are ignored and keep the previous channel. Negative ones are accepted, -1
// being the value Reset sets.
void CBattleSoundManager::SetVoiceChannel(std::int32_t channel) {
    if (channel < 2) m_voiceChannel = channel;
}

// kBarredFlags combines bits 10 and 51, the same bits as kFlagField and kFlagCamera, and either
// one refuses every sound. kFlagBlocked refuses positioned sounds only. The mute state is not part
// of this test.
bool CBattleSoundManager::IsRefused(bool positioned) const {
    const std::uint64_t flags = BattleFlags();
    return m_stopped || (flags & kBarredFlags) || (positioned && (flags & kFlagBlocked));
}

CBattleSoundManager* GetBattleSoundManager() { return g_battleSound; }

// Calling it again keeps the existing manager and returns true. The object is built in memory from
// the sound allocator, so it must be released through DestroyBattleSoundManager and not with
// delete.
bool CreateBattleSoundManager() {
    if (g_battleSound) return true;
    void* memory = SoundAllocAligned(sizeof(CBattleSoundManager), alignof(CBattleSoundManager));
    if (!memory) return false;
    g_battleSound = new (memory) CBattleSoundManager();
    return true;
}

void DestroyBattleSoundManager() {
    if (!g_battleSound) return;
    // Has to run while the global is still set, because the free functions do nothing without the
    // manager. The global is then cleared before the destructor runs, so lookups no longer find
    // the dying object.
    StopBattleSounds();
    CBattleSoundManager* manager = g_battleSound;
    g_battleSound = nullptr;
    manager->~CBattleSoundManager();
    // The sound allocator outlives every battle scene: the managers go after it.
    if (fzgl::IMemoryAllocator* allocator = GetSoundAllocator()) allocator->Free(manager);
}
