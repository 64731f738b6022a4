#include "game/ui/menu/CollectionShowcase.h"

#include "source/system/FrameStep.h"

namespace {
const CollectionShowcaseOps* g_collectionShowcase = nullptr;
} // namespace

void SetCollectionShowcaseOps(const CollectionShowcaseOps* ops) { g_collectionShowcase = ops; }

void BeginCollectionShowcase(std::int32_t kind, std::int32_t id) {
    if (g_collectionShowcase != nullptr && g_collectionShowcase->begin != nullptr) g_collectionShowcase->begin(kind, id);
}
void EndCollectionShowcase() {
    if (g_collectionShowcase != nullptr && g_collectionShowcase->end != nullptr) g_collectionShowcase->end();
}
void ResetCollectionShowcase() {
    if (g_collectionShowcase != nullptr && g_collectionShowcase->reset != nullptr) g_collectionShowcase->reset();
}
bool IsCollectionShowcaseBusy() {
    return g_collectionShowcase != nullptr && g_collectionShowcase->isBusy != nullptr && g_collectionShowcase->isBusy();
}
std::uint32_t GetCollectionShowcaseMode() {
    return g_collectionShowcase != nullptr && g_collectionShowcase->mode != nullptr ? g_collectionShowcase->mode()
                                                                                     : 0xFFFFFFFFu;
}
std::int32_t GetCollectionShowcaseState() {
    return g_collectionShowcase != nullptr && g_collectionShowcase->state != nullptr ? g_collectionShowcase->state() : 3;
}

bool CollectionShowcaseSteps::TakeRequest() {
    if (requested == state) return false;
    state = requested;
    frames = 0;
    if (state == 2 && GetCollectionShowcaseState() <= 2) EndCollectionShowcase();
    return true;
}

void CollectionShowcaseSteps::Leave(bool cursorMoved, bool hasFocus) {
    if (IsCollectionShowcaseBusy()) return;
    if (cursorMoved) {
        exitAfterEnd = 0;
        requested = 2;
    } else if (!hasFocus) {
        exitAfterEnd = 1;
        requested = 2;
    }
}

bool CollectionShowcaseSteps::StepEnding() {
    if (GetCollectionShowcaseState() <= 2 && GetCollectionShowcaseMode() != 3) return false;
    ResetCollectionShowcase();
    requested = -1;
    return exitAfterEnd != 0;
}

void CollectionShowcaseSteps::Advance() { frames += GetFrameStep(); }
