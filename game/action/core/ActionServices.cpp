/*
 * Implements the lifecycle and step calls of the actors' shared services, most of which report
 * themselves to an optional trace callback. Real state sits in three places: the damage exclusion
 * and filter tables, the loader that wraps a CVeskRscLoader and registers it globally, and the
 * reference-counted model and texture pairs. These tables have fixed sizes and drop additions once
 * full, without telling the caller. Only the trace pointer is atomic; the tables have no locking
 * of their own.
 */
#include "game/action/core/ActionServices.h"

#include "engine/model/ik/FbIkModule.h"
#include "game/action/actions/ActionTimeState.h"
#include "source/system/SystemHeap.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<ActionServiceTrace> g_actionServiceTrace{nullptr};
} // namespace

void SetActionServiceTrace(ActionServiceTrace trace) { g_actionServiceTrace.store(trace); }
// The pointer is loaded once, so removing the trace between the test and the call cannot lead to a
// call through null.
void TraceActionService(const char* call) {
    if (ActionServiceTrace trace = g_actionServiceTrace.load()) trace(call);
}

// Only the pointer is kept and the destructor reports it again, so the string has to outlive the
// cache; a literal does.
CVeskModelResourceCache::CVeskModelResourceCache(const char* name) : m_name(name) { TraceActionService(m_name); }
CVeskModelResourceCache::~CVeskModelResourceCache() { TraceActionService(m_name); }

CVeskDamageCollisionList::CVeskDamageCollisionList() { TraceActionService("CVeskDamageCollisionList"); }
CVeskDamageCollisionList::~CVeskDamageCollisionList() { TraceActionService("~CVeskDamageCollisionList"); }
// Dropping the count is enough: old pairs stay in the array, but IsExcluded reads only below the
// count.
void CVeskDamageCollisionList::Reset() {
    m_exclusionCount = 0;
    TraceActionService("CVeskDamageCollisionList::Reset");
}
void CVeskDamageCollisionList::Step() { TraceActionService("CVeskDamageCollisionList::Step"); }
// Pairs are not checked for repeats, so adding the same one twice uses two of the 64 entries. A
// 65th pair is ignored.
void CVeskDamageCollisionList::AddExclusion(std::int32_t a, std::int32_t b) {
    if (m_exclusionCount >= kExclusionCapacity) return;
    m_exclusions[m_exclusionCount][0] = a;
    m_exclusions[m_exclusionCount][1] = b;
    ++m_exclusionCount;
}
// The order of the two ids does not matter: a stored (3, 7) also answers true for (7, 3).
bool CVeskDamageCollisionList::IsExcluded(std::int32_t a, std::int32_t b) const {
    if (a == b) return true;
    for (std::uint32_t i = 0; i < m_exclusionCount; ++i) {
        const std::int32_t x = m_exclusions[i][0];
        const std::int32_t y = m_exclusions[i][1];
        if ((x == a && y == b) || (x == b && y == a)) return true;
    }
    return false;
}

CVeskCollideDamageManager::CVeskCollideDamageManager() {
    ClearStepTables();
    TraceActionService("CVeskCollideDamageManager");
}
CVeskCollideDamageManager::~CVeskCollideDamageManager() { TraceActionService("~CVeskCollideDamageManager"); }
void CVeskCollideDamageManager::Init() { TraceActionService("CVeskCollideDamageManager::Init"); }
void CVeskCollideDamageManager::Update() { TraceActionService("CVeskCollideDamageManager::Update"); }
void CVeskCollideDamageManager::RequestImpact(const void*, const float*, std::int32_t) {
    TraceActionService("CVeskCollideDamageManager::RequestImpact");
}
void CVeskCollideDamageManager::AddFilterValue(std::int32_t value) {
    if (m_filterCount < kFilterCapacity) m_filter[m_filterCount++] = value;
}
// The entries are rewritten as well as the count, because GetFilterValue checks an index against
// the capacity and not the count; a free entry must read -1.
void CVeskCollideDamageManager::ClearFilterValues() {
    for (std::int32_t& value : m_filter) value = -1;
    m_filterCount = 0;
}

// Makes the wrapped loader the one GetRscLoader answers, so constructing a second
// CVeskResourceLoader takes that place over.
CVeskResourceLoader::CVeskResourceLoader() {
    SetRscLoader(&m_loader);
    TraceActionService("CVeskResourceLoader");
}
// Term runs while the loader may still be registered. The registration is cleared only if it is
// still this one, so a loader registered later keeps its place.
CVeskResourceLoader::~CVeskResourceLoader() {
    m_loader.Term();
    if (GetRscLoader() == &m_loader) SetRscLoader(nullptr);
    TraceActionService("~CVeskResourceLoader");
}
void CVeskResourceLoader::DestroyMembers() { TraceActionService("CVeskResourceLoader::DestroyMembers"); }
// Clears the wrapper's own words only; m_loader and whatever it has loaded are not touched. With
// the busy word at 0, IsQuiet and IsIdle answer true.
void CVeskResourceLoader::Reset() {
    m_busy = 0;
    m_phase = 0;
    m_hold = 0;
    for (std::uint32_t& flags : m_groupFlags) flags = 0;
    TraceActionService("CVeskResourceLoader::Reset");
}
void CVeskResourceLoader::Step() {
    m_loader.Step();
    TraceActionService("CVeskResourceLoader::Step");
}
// Steps are picked by comparing text, so the name must not be null and must match exactly. Any
// other name is traced and does nothing more.
void CVeskResourceLoader::RunStep(const char* step) {
    TraceActionService(step);
    // A battle's set-up loads the scene's own sub-resources at once, its tear-down
    // releases everything the same way.
    if (std::strcmp(step, "LoaderBeginStage") == 0) {
        m_loader.LoadBaseInfos();
        m_loader.SetPass(1);
    } else if (std::strcmp(step, "LoaderRequestStage") == 0) {
        m_loader.LoadSceneInfos();
    } else if (std::strcmp(step, "LoaderEndStage") == 0) {
        m_loader.ReleaseSceneInfos();
    } else if (std::strcmp(step, "LoadCommonSet1130") == 0) {
        // The common item model (the world map's marker wears it) is read at once.
        (void)m_loader.LoadCommonModel();
    } else if (std::strcmp(step, "ReleaseCommonSet1130") == 0) {
        m_loader.ReleaseCommonModel();
    }
}

CVeskFamilyModelRscMgr::CVeskFamilyModelRscMgr() { TraceActionService("CVeskFamilyModelRscMgr"); }
CVeskFamilyModelRscMgr::~CVeskFamilyModelRscMgr() { TraceActionService("~CVeskFamilyModelRscMgr"); }
void CVeskFamilyModelRscMgr::Reset() { TraceActionService("CVeskFamilyModelRscMgr::Reset"); }
// State flag bit 1 selects the larger shared size, 1484800 instead of 1024000. The stream set
// argument is not used.
void CVeskFamilyModelRscMgr::Setup(std::uint32_t modelCount, std::uint32_t readSetCount, const void*) {
    SetupShared(modelCount, readSetCount, TestStateFlags(1u << 1) ? 1484800 : 1024000);
}

CVeskModelTextureRscInfoMgr::CVeskModelTextureRscInfoMgr() { TraceActionService("CVeskModelTextureRscInfoMgr"); }
CVeskModelTextureRscInfoMgr::~CVeskModelTextureRscInfoMgr() {
    TraceActionService("~CVeskModelTextureRscInfoMgr");
}
void CVeskModelTextureRscInfoMgr::Setup() {
    Reset();
    TraceActionService("CVeskModelTextureRscInfoMgr::Setup");
}
void CVeskModelTextureRscInfoMgr::SceneSetup() { TraceActionService("CVeskModelTextureRscInfoMgr::SceneSetup"); }

// This is the one place where m_used goes down; removing pairs leaves it at its highest value.
void CVeskModelTextureRscInfoMgr::Reset() {
    for (std::uint32_t list = 0; list < kListCount; ++list) {
        for (SPair& pair : m_pairs[list]) pair = SPair{};
        m_used[list] = m_count[list] = 0;
    }
}

// Scans the filled entries in order. Ids have to fit in 16 bits, since entries store them that way
// while the comparison uses the full 32-bit arguments. A list out of range answers -1, which
// callers rely on before indexing.
std::int32_t CVeskModelTextureRscInfoMgr::FindPair(std::uint32_t list, std::uint32_t model,
                                                   std::uint32_t texture) const {
    if (list >= kListCount) return -1;
    for (std::int32_t i = 0; i < m_count[list]; ++i)
        if (m_pairs[list][i].model == model && m_pairs[list][i].texture == texture) return i;
    return -1;
}

// The search comes before the capacity test, so a pair already held still counts up in a list of
// 100; only a new pair is dropped there.
void CVeskModelTextureRscInfoMgr::AddReference(std::uint32_t list, std::uint32_t model, std::uint32_t texture) {
    if (list >= kListCount) return;
    const std::int32_t at = FindPair(list, model, texture);
    if (at >= 0) {
        ++m_pairs[list][at].count;
        if (m_used[list] < at + 1) m_used[list] = at + 1;
        return;
    }
    if (m_count[list] == kListCapacity) return;
    m_pairs[list][m_count[list]++] = {static_cast<std::uint16_t>(model), static_cast<std::uint16_t>(texture), 1};
    if (m_used[list] < m_count[list]) m_used[list] = m_count[list];
}

// Later entries move down one place to keep the filled part gapless and in order: removing
// position 1 of 4 moves entries 2 and 3 to 1 and 2 and blanks 3. Positions found earlier may
// therefore be stale after a removal.
bool CVeskModelTextureRscInfoMgr::RemoveAt(std::uint32_t list, std::int32_t position) {
    if (list >= kListCount || position < 0 || position >= m_count[list]) return false;
    for (std::int32_t i = position; i + 1 < m_count[list]; ++i) m_pairs[list][i] = m_pairs[list][i + 1];
    m_pairs[list][--m_count[list]] = SPair{};
    return true;
}

// Answers 0 for a list out of range and 0xFFFFFFFF for a pair not held. A pair at index 2 with
// count 3 drops to 2 and answers 3; with count 1 it is removed and answers 1. A pair that stays at
// index 0 answers 1 too, so Contains is what tells the two apart.
std::uint32_t CVeskModelTextureRscInfoMgr::RemoveReference(std::uint32_t list, std::uint32_t model,
                                                           std::uint32_t texture) {
    if (list >= kListCount) return 0;
    const std::int32_t at = FindPair(list, model, texture);
    if (at < 0) return 0xFFFFFFFFu;
    if (m_pairs[list][at].count <= 1) return RemoveAt(list, at) ? 1u : 0u;
    --m_pairs[list][at].count;
    return static_cast<std::uint32_t>(at) + 1;
}

bool CVeskModelTextureRscInfoMgr::Contains(std::uint32_t list, std::uint32_t model, std::uint32_t texture) const {
    return FindPair(list, model, texture) >= 0;
}

// Needs no range check of its own: for a bad list FindPair answers -1 and m_pairs is not indexed.
std::uint32_t CVeskModelTextureRscInfoMgr::GetPairCount(std::uint32_t list, std::uint32_t model,
                                                        std::uint32_t texture) const {
    const std::int32_t at = FindPair(list, model, texture);
    return at >= 0 ? m_pairs[list][at].count : 0;
}

// Lists are tried from 0 upwards, so a pair held in both 1 and 3 answers 1.
std::int32_t CVeskModelTextureRscInfoMgr::FindList(std::uint32_t model, std::uint32_t texture) const {
    for (std::uint32_t list = 0; list < kListCount; ++list)
        if (Contains(list, model, texture)) return static_cast<std::int32_t>(list);
    return -1;
}

// Matches the model with any texture. The scan stops at m_count, not m_used, because entries
// between the two are blank and would match id 0.
bool CVeskModelTextureRscInfoMgr::IsModelInCategory(std::uint32_t list, std::uint32_t model) const {
    if (list >= kListCount) return false;
    for (std::int32_t i = 0; i < m_count[list]; ++i)
        if (m_pairs[list][i].model == model) return true;
    return false;
}

bool CVeskModelTextureRscInfoMgr::IsTextureInCategory(std::uint32_t list, std::uint32_t texture) const {
    if (list >= kListCount) return false;
    for (std::int32_t i = 0; i < m_count[list]; ++i)
        if (m_pairs[list][i].texture == texture) return true;
    return false;
}
