// The render manager's display-list categories: 76 a view, each a display list of its
// category's model kind, made in the shadow arena; model sets committed into the write
// buffer and drawn from the draw buffer.
#include "game/render/RenderManager.h"

#include "engine/core/MemoryHeap.h"
#include "game/render/ModelSceneCoordinators.h"

#include <atomic>
#include <new>

namespace {

// Stays null until a factory is set. CreateCategoryLists treats null as "no stage lists" and not
// as a failure.
std::atomic<StageDisplayListFactory> g_stageListFactory{nullptr};

} // namespace

// The release store pairs with the acquire load in CreateCategoryLists. Setting a factory doesn't
// touch lists that already exist, so it has to be set before the shadow set is created.
void SetStageDisplayListFactory(StageDisplayListFactory factory) {
    g_stageListFactory.store(factory, std::memory_order_release);
}

// The tests run in ascending order and each relies on the ones before it having failed. Category
// 12 fails the test against 11, passes the one against 13 and is a stage model. Category 75, like
// any larger number, ends as a stage model.
ECategoryKind CRenderManager::GetCategoryKind(std::uint32_t category) {
    if (category <= 4) return ECategoryKind::kMainModel;
    if (category <= 7) return ECategoryKind::kStageModel;
    if (category == 8) return ECategoryKind::kStageCloth;
    if (category <= 11) return ECategoryKind::kClothHair;
    if (category <= 13) return ECategoryKind::kStageModel;
    if (category <= 43) return ECategoryKind::kClothHair;
    if (category <= 73) return ECategoryKind::kStageModel;
    return category == 74 ? ECategoryKind::kClothHair : ECategoryKind::kStageModel;
}

bool CRenderManager::CreateCategoryLists() {
    fzgl::IMemoryAllocator* arena = m_shadowArena;
    if (arena == nullptr) return false;
    // Read once, so that a factory set during the loop can't serve only part of the categories.
    const StageDisplayListFactory stage = g_stageListFactory.load(std::memory_order_acquire);
    // Category by category, view 0 then view 1.
    for (std::uint32_t c = 0; c < kCategories; ++c) {
        for (std::uint32_t v = 0; v < kViews; ++v) {
            const ECategoryKind kind = GetCategoryKind(c);
            CDisplayListMgr::SDisplayListBase* list = nullptr;
            if (kind == ECategoryKind::kMainModel) list = MakeDisplayListIn<CVeskMainModelObject>(arena);
            else if (kind == ECategoryKind::kClothHair) list = MakeDisplayListIn<fzgl::CClothHairModelObject>(arena);
            else if (stage != nullptr) list = stage(kind, arena);
            else continue;
            // Lists made before a failure stay in m_categoryLists, where ReleaseCategoryLists
            // finds them.
            if (list == nullptr) return false;
            m_categoryLists[v][c] = list;
        }
    }
    return true;
}

// Walks in the reverse of the creation order. The lists live in the shadow arena, so this has to
// run while the arena still exists.
void CRenderManager::ReleaseCategoryLists() {
    for (std::uint32_t c = kCategories; c-- > 0;) {
        for (std::uint32_t v = kViews; v-- > 0;) {
            CDisplayListMgr::SDisplayListBase* list = m_categoryLists[v][c];
            if (list == nullptr) continue;
            list->ClearAll();
            // The list was made in arena memory, so it is destroyed by hand and its memory given
            // back to the arena; a plain delete would go to the wrong heap.
            list->~SDisplayListBase();
            m_shadowArena->Free(list);
            m_categoryLists[v][c] = nullptr;
        }
    }
}

bool CRenderManager::DrawCategory(std::uint32_t view, std::uint32_t category, ECategoryDraw draw,
                                  SPrimSetScene& scene) {
    CDisplayListMgr::SDisplayListBase* list = GetCategoryList(view, category);
    const std::int32_t b = ListDrawBuffer();
    if (list == nullptr || b < 0) return false;
    const auto d = static_cast<std::uint32_t>(b);
    // The scene is lent for this one call and taken back below, so the list keeps no pointer to an
    // object of the caller's.
    list->scene = &scene;
    switch (draw) {
    case ECategoryDraw::kOpaque: list->DrawOpaque(d); break;
    case ECategoryDraw::kOpaqueAlphaTest: list->DrawOpaqueAlphaTest(d); break;
    case ECategoryDraw::kBlended: list->DrawBlended(d); break;
    case ECategoryDraw::kBlendedNoBlend: list->DrawBlendedNoBlend(d); break;
    case ECategoryDraw::kOpaqueAlternate: list->DrawOpaqueAlternate(d); break;
    case ECategoryDraw::kExtraAlternate: list->DrawExtraAlternate(d); break;
    case ECategoryDraw::kOpaqueThenBlended: list->DrawOpaqueThenBlended(d); break;
    }
    list->scene = nullptr;
    return true;
}

bool CRenderManager::CategoryHasEntries(std::uint32_t view, std::uint32_t category) const {
    const CDisplayListMgr::SDisplayListBase* list = GetCategoryList(view, category);
    const std::int32_t b = ListDrawBuffer();
    // Asks about the same buffer that DrawCategory would draw from, and answers false when there
    // is no list or no draw buffer.
    return list != nullptr && b >= 0 && list->HasEntries(static_cast<std::uint32_t>(b));
}
