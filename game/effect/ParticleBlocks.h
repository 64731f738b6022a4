#pragma once
// The particle blocks of an effect object: every particle child of every container, in
// container order. What places, counts or reads an object's emitters walks them here.
#include "engine/effect/data/EffectObject.h"

#include <cstdint>

namespace Effect {

template <typename Visit>
void ForEachParticleBlock(fzgl::CEffectObject& object, Visit visit) {
    for (std::uint32_t c = 0; c < object.GetContainerCount(); ++c) {
        fzgl::CEffectContainer& container = object.Container(c);
        for (std::uint32_t k = 0; k < container.m_childCount; ++k) {
            fzgl::CEffect* child = container.GetChild(k);
            if (child == nullptr || child->m_type != fzgl::kParticleEffectType) continue;
            visit(static_cast<fzgl::CParticleEffect*>(child)->m_block);
        }
    }
}

} // namespace Effect
