/*
 * Keeps a model object's cloth objects in per-kind lists and walks them to exchange output buffers
 * or drop driving poses. Slots may hold null, so both walks test each entry.
 */
#include "engine/model/ClothObjectSet.h"

#include "engine/core/Resource.h"

#include <utility>

namespace fzgl {

bool CClothObjectSet::AddObject(std::uint32_t kind, CClothObject* object) {
    // The kind is tested first, so m_counts is not read out of range.
    if (kind >= kKinds || m_counts[kind] == kMaxPerKind) return false;
    m_lists[kind][m_counts[kind]++] = object;
    return true;
}

void CClothObjectSet::SwapOutputBuffers(std::uint32_t value) {
    for (std::uint32_t kind : {0u, 2u})
        for (std::uint32_t i = 0; i < m_counts[kind]; ++i)
            if (CClothObject* object = m_lists[kind][i]) {
                object->outputWord = value;
                std::swap(object->outputBuffers[0], object->outputBuffers[1]);
            }
}

void CClothObjectSet::RegisterWithChannel(CClothObject* object) const {
    // Channel 3 adds the value 8; bits of other channels stay set.
    if (object != nullptr) object->channelMask |= 1u << m_channel;
}

void CClothObjectSet::UnbindPose() {
    for (std::uint32_t kind = 0; kind < kKinds; ++kind)
        for (std::uint32_t i = 0; i < m_counts[kind]; ++i)
            if (CClothObject* object = m_lists[kind][i]) {
                if (object->driving != nullptr) ReleaseRefLocked(object->driving);
                object->driving = nullptr;
                object->posed = false;
            }
}

} // namespace fzgl
