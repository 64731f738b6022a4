/*
 * Keeps a fixed table of shaders, each registered under a slot id, and moves them in and out of
 * the scene's named slots. Initialize attaches the scene and gives its slots their names from the
 * run list. After that, Register only stores a shader, and Bind is what makes the scene use it.
 * Binding and unbinding an entry go through BindSlot, which ignores ids outside the scene's range,
 * so empty entries need no special case. The table holds one reference per registered shader until
 * Unregister or Terminate.
 */
#include "game/render/GlobalTextureTable.h"

#include "engine/core/Resource.h"
#include "engine/model/Scene.h"
#include "engine/shader/Shader.h"

#include <cstring>

namespace {

// Each name occupies as many consecutive slots as its count: the three-slot groups
// carry a character's shader variants, the shadow passes use slots 129-134.
struct SGlobalSlotRun {
    const char* name;
    std::uint32_t count;
};
// The position in this list is the slot numbering: the 30 groups of three fill slots 0 to 89,
// "PBB" starts at 92, "SWATER" is 128 and "SHADOW" starts at 129. Inserting or resizing a run
// shifts every slot after it, so code that uses fixed slot ids would have to follow.
constexpr SGlobalSlotRun kGlobalSlotRuns[] = {
    {"PBAS-AN", 3},         {"PBAS-AIriN", 3},      {"PBAS-ACN", 3},        {"PBAS-ACIriN", 3},
    {"PBB-ADsmN", 3},       {"PBB-ADsmIriN", 3},    {"PBB-ACN", 3},         {"PBB-ACIriN", 3},
    {"PBB-ACIriNQn", 3},    {"PBB-AN", 3},          {"PBB-AIriN", 3},       {"PBB-AEmN", 3},
    {"PBB-AEmIriN", 3},     {"PBB-ANb", 3},         {"PBB-AIriNb", 3},      {"PBB-ANQn", 3},
    {"PBB-AIriNQn", 3},     {"PBB-AEmNQn", 3},      {"PBB-AEmIriNQn", 3},   {"PBB-AIriNT", 3},
    {"PBB-AEmIriNT0To", 3}, {"PBB-ANSss", 3},       {"PBB-AIriNSss", 3},    {"PBB-ANQnSss", 3},
    {"PBB-AIriNQnSss", 3},  {"PBB-ANbSss", 3},      {"PBB-AIriNbSss", 3},   {"PBB-B1NT0TgTnTo", 3},
    {"THAIR", 3},           {"EYET", 3},            {"PBB-ANT0T2Tn", 1},    {"PBB-Gf", 1},
    {"PBB", 2},             {"PBB-N", 2},           {"PBB-NT0Tn", 2},       {"PBB-Em", 2},
    {"PBB-EmN", 2},         {"PBB-EmT0", 2},        {"PBB-EmNT0Tn", 2},     {"PBB-C", 2},
    {"PBB-CN", 2},          {"PBBTRCP-N", 2},       {"PBB-Lm", 2},          {"PBB-LmN", 2},
    {"PBB-EmLm", 2},        {"PBB-EmLmN", 2},       {"PBB-EmLmNT0Tn", 2},   {"PBBTRCP-LmN", 2},
    {"PBB-IN", 2},          {"PBBTRCP-IN", 2},      {"SWATER", 1},          {"SHADOW", 2},
    {"SDCTH", 2},           {"SMTRCP", 1},          {"SMTHAIR", 1},         {"G1E", 2},
    {"G1ED", 1},
};

// Evaluated while compiling, so a changed list that no longer adds up to kSlotCount stops the
// build.
constexpr std::uint32_t GlobalSlotRunTotal() {
    std::uint32_t n = 0;
    for (const SGlobalSlotRun& run : kGlobalSlotRuns) n += run.count;
    return n;
}
static_assert(GlobalSlotRunTotal() == CGlobalTextureTable::kSlotCount, "the scene has 138 named slots");

} // namespace

// The ids have no initialiser in the class. This value lies past the last slot, so a Bind before
// Initialize does nothing.
CGlobalTextureTable::CGlobalTextureTable() {
    for (std::uint32_t& id : m_slotIds) id = kUninitialized;
}

const char* CGlobalTextureTable::SlotName(std::uint32_t slot) {
    // The slot is reduced by each run passed until it falls inside one. Slot 4, for example, is
    // not below 3, becomes 1, and lands in the second run, "PBAS-AIriN".
    for (const SGlobalSlotRun& run : kGlobalSlotRuns) {
        if (slot < run.count) return run.name;
        slot -= run.count;
    }
    return nullptr;
}

// Only the first slot of a run is found by name: "SHADOW" gives 129, and its second slot is 129 +
// 1. The comparison is exact and case-sensitive.
std::uint32_t CGlobalTextureTable::FindSlot(const char* name) {
    if (name == nullptr) return kNoSlot;
    std::uint32_t slot = 0;
    for (const SGlobalSlotRun& run : kGlobalSlotRuns) {
        if (std::strcmp(run.name, name) == 0) return slot;
        slot += run.count;
    }
    return kNoSlot;
}

// Entries are overwritten without releasing what they held, so a table with registered shaders
// goes through Terminate before it is initialised again.
void CGlobalTextureTable::Initialize(fzgl::CScene* scene) {
    m_scene = scene;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        m_slotIds[i] = kNoSlot;
        m_objects[i] = nullptr;
    }
    if (scene == nullptr) return;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot) scene->SetSlotName(slot, SlotName(slot));
}

void CGlobalTextureTable::Terminate() {
    if (m_scene != nullptr) {
        // All the named slots are emptied, including those that were bound to without this table.
        for (std::uint32_t slot = 0; slot < kSlotCount; ++slot) m_scene->SetSlotObject(slot, nullptr);
    }
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        fzgl::CShader* object = m_objects[i];
        if (object == nullptr) continue;
        // The slot is unbound and the entry emptied before the reference goes, so neither still
        // points at the shader when it may be destroyed. m_scene is cleared last because BindSlot
        // needs it.
        BindSlot(m_slotIds[i], nullptr);
        m_slotIds[i] = kNoSlot;
        m_objects[i] = nullptr;
        fzgl::ReleaseRefLocked(object);
    }
    m_scene = nullptr;
}

// Takes over the caller's reference without adding one. The slot id is neither checked nor
// required to be unique: two shaders under one id get two entries, and the one bound last is the
// one in the slot.
std::uint32_t CGlobalTextureTable::Register(std::uint32_t slotId, fzgl::CShader* object) {
    if (object == nullptr) return kNoObject;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        if (m_objects[i] != nullptr) continue;
        m_slotIds[i] = slotId;
        m_objects[i] = object;
        return i;
    }
    return kFull;
}

void CGlobalTextureTable::Unregister(std::uint32_t entry, bool release) {
    if (entry >= kEntries) return;
    BindSlot(m_slotIds[entry], nullptr);
    // Read before the entry is cleared, since the release below needs it. With `release` false the
    // table's reference is left to the caller, who must already have the pointer.
    fzgl::CShader* object = m_objects[entry];
    m_objects[entry] = nullptr;
    m_slotIds[entry] = kNoSlot;
    if (release && object != nullptr) fzgl::ReleaseRefLocked(object);
}

void CGlobalTextureTable::Bind(std::uint32_t entry) {
    if (entry >= kEntries) return;
    // An emptied entry has kNoSlot as its id, so binding it changes nothing.
    BindSlot(m_slotIds[entry], m_objects[entry]);
}

std::uint32_t CGlobalTextureTable::Find(std::uint32_t slotId) const {
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        // The null test keeps empty entries out, so a search for kNoSlot does not match them. With
        // duplicates the lowest entry wins.
        if (m_objects[i] != nullptr && m_slotIds[i] == slotId) return i;
    }
    return kFull;
}

void CGlobalTextureTable::BindSlot(std::uint32_t slotId, fzgl::CShader* object) {
    // Ids at or past 138 (and the uninitialised one) name no slot of the scene.
    if (m_scene == nullptr || slotId >= kSlotCount) return;
    m_scene->SetSlotObject(slotId, object);
}
