/*
 * Decodes an area's gimmick packs and applies them to the battle's flags and area links. Load
 * reads the archive file and hands the bytes to LoadBytes, which fills m_packs; the remaining
 * methods work from that table. They reach the gimmicks through m_stage or, while none is set,
 * through a neutral stage that does nothing. ApplyPack triggers a single pack, while ApplyAllLinks
 * and RestoreFlags run over the whole table. A load overwrites only the packs the file holds, so
 * Clear must come first if older ones are not to remain.
 */
#include "game/battle/scene/GimmickPack.h"

#include "game/battle/AreaRouteTable.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/FieldAreas.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "source/system/SystemHeap.h"

namespace {

// The link values of the five kinds, one per mover class.
constexpr std::uint32_t kLinkRows[5][4] = {{2, 2, 2, 2}, {0, 0, 0, 0}, {3, 0, 2, 3}, {2, 2, 2, 3}, {0, 0, 0, 3}};

// Stands in when no stage is set, so the methods need no null checks on each call; it has no state
// to share.
IGimmickPackStage g_neutralGimmickStage;

} // namespace

void CGimmickPack::Clear() {
    // The default values mark a pack as empty: gimmick 200, flag bit 255 and area 160 are each
    // just what the checks in the methods below reject.
    for (SGimmickPackEntry& pack : m_packs) pack = SGimmickPackEntry{};
}

// Every field is copied out of the buffer, so the caller keeps ownership and may free it
// afterwards, as Load does.
bool CGimmickPack::LoadBytes(const std::uint8_t* bytes, std::uint64_t size) {
    if (bytes == nullptr) return false;
    CPackedContainer container;
    (void)container.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    if (container.GetCount() < 1 || container.GetCountHeld() != container.GetCount()) return false;
    const std::uint8_t* item = container.GetItem(0);
    if (item == nullptr || item < bytes || item > bytes + size) return false;
    // The item's stated size, within the bytes there are.
    const std::uint64_t room = static_cast<std::uint64_t>(bytes + size - item);
    // The smaller size wins: a stated 8600 bytes with 4300 left gives 100 packs and not 200.
    const std::uint64_t itemSize = container.GetItemSize(0) < room ? container.GetItemSize(0) : room;
    // Whole packs only, 43 bytes each with no padding.
    const auto packs = static_cast<std::uint32_t>(itemSize / SGimmickPackEntry::kBytes);
    for (std::uint32_t p = 0; p < packs && p < kPacks; ++p) {
        const std::uint8_t* b = item + p * SGimmickPackEntry::kBytes;
        SGimmickPackEntry& pack = m_packs[p];
        pack.gimmick = b[0];
        pack.flagBit = b[1];
        pack.flagValue = b[2];
        // The ten links of four bytes follow three leading bytes: link 0 starts at byte 3, and
        // link 9 takes bytes 39 to 42, the end of the 43.
        for (std::uint32_t l = 0; l < SGimmickPackEntry::kLinks; ++l)
            pack.links[l] = SGimmickPackLink{b[3 + 4 * l], b[4 + 4 * l], b[5 + 4 * l], b[6 + 4 * l]};
    }
    return true;
}

bool CGimmickPack::Load() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t area = env != nullptr ? env->GetStageId() : -1;
    if (area < 0 || area >= 150) return false;
    const std::int32_t fileId = kFileBase + area;
    const std::uint32_t size = GetArchiveFileSize(fileId);
    if (size == 0) return false;
    auto* block = static_cast<std::uint8_t*>(ReadArchiveFile(fileId, nullptr, 0, 0, nullptr));
    if (block == nullptr) return false;
    const bool ok = LoadBytes(block, size);
    // The block is released whether or not the bytes could be decoded.
    SystemHeapFree(block);
    return ok;
}

bool CGimmickPack::ApplyLink(const SGimmickPackLink& link, bool atLoad) {
    CBattle* battle = CBattle::GetInstance();
    // An unused link holds area 160 and is turned away here.
    if (battle == nullptr || link.areaA >= 160 || link.areaB >= 160) return false;
    std::uint32_t ab = link.kindAB, ba = link.kindBA;
    // At load a closed kind stands for kind 1.
    if (atLoad) {
        ab = ab == 0 ? 1 : ab;
        ba = ba == 0 ? 1 : ba;
    }
    // Keeps both kinds inside the five rows of kLinkRows; the default kind 255 fails too.
    if (ab > 4 || ba > 4) return false;
    return SetAreaLinkGates(battle->GetArea(0), link.areaA, link.areaB, kLinkRows[ab], kLinkRows[ba]);
}

bool CGimmickPack::ApplyPack(std::uint32_t index) {
    if (index >= kPacks) return false;
    const SGimmickPackEntry& pack = m_packs[index];
    IGimmickPackStage& stage = m_stage != nullptr ? *m_stage : g_neutralGimmickStage;
    // A gimmick of 200 or more starts nothing, but the pack's flag and links still take effect.
    if (pack.gimmick < 200) stage.Activate(pack.gimmick);
    CBattle* battle = CBattle::GetInstance();
    if (pack.flagBit != 255 && battle != nullptr) battle->SetGimmickFlag(pack.flagBit, pack.flagValue != 0);
    bool changed = false;
    // The |= calls ApplyLink for every link; a short-circuiting "or" would stop at the first
    // change.
    for (const SGimmickPackLink& link : pack.links) changed |= ApplyLink(link, false);
    // Routes are dropped only if a passage really changed, which spares working them out again for
    // nothing.
    if (changed) {
        if (AreaRouteTable* routes = GetAreaRouteTable()) routes->Invalidate();
    }
    return true;
}

void CGimmickPack::ApplyAllLinks() {
    for (const SGimmickPackEntry& pack : m_packs) {
        if (pack.gimmick >= 200) continue;
        for (const SGimmickPackLink& link : pack.links) (void)ApplyLink(link, true);
    }
}

void CGimmickPack::RestoreFlags() {
    const IGimmickPackStage& stage = m_stage != nullptr ? *m_stage : g_neutralGimmickStage;
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    // Where several triggered packs name the same bit, the last in the table decides its value.
    for (const SGimmickPackEntry& pack : m_packs) {
        if (pack.flagBit == 255 || pack.gimmick >= 200 || !stage.IsTriggered(pack.gimmick)) continue;
        battle->SetGimmickFlag(pack.flagBit, pack.flagValue != 0);
    }
}

Vector4 CGimmickPack::GetGimmickPosition(std::uint32_t index) const {
    if (index >= kPacks) return Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    const IGimmickPackStage& stage = m_stage != nullptr ? *m_stage : g_neutralGimmickStage;
    Vector4 p = stage.GetPosition(m_packs[index].gimmick);
    // Forces a point's w, whatever the stage returned.
    p.w = 1.0f;
    return p;
}

bool CGimmickPack::IsPackTriggered(std::uint32_t index) const {
    const IGimmickPackStage& stage = m_stage != nullptr ? *m_stage : g_neutralGimmickStage;
    // The index is tested first, so m_packs is not read beyond its end.
    return index < kPacks && m_packs[index].gimmick < 200 && stage.IsTriggered(m_packs[index].gimmick);
}

void CGimmickPack::SetGimmickVector(std::uint32_t index, const Vector4& vector) {
    if (index >= kPacks) return;
    IGimmickPackStage& stage = m_stage != nullptr ? *m_stage : g_neutralGimmickStage;
    stage.SetVector(m_packs[index].gimmick, vector);
}
