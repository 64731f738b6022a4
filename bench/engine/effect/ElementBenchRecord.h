#pragma once
// A particle element record for the benchmarks, built from a description, checked,
// reset and given its pools from `heap`; false when any step refuses.
#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/ParticleElement.h"
#include "tools/fixtures/EffectElementWriter.h"

#include <cstring>
#include <vector>

namespace benchelement {

inline bool BuildElement(const fixtures::ParticleElementDesc& desc, std::vector<std::uint8_t>& record,
                         fzgl::IMemoryAllocator* heap) {
    const fixtures::ParticleItemDesc item = fixtures::MakeParticleElement(desc);
    record.resize(8 + item.body.size());
    fzgl::SetEffectU32(record.data(), static_cast<std::uint32_t>(record.size()));
    fzgl::SetEffectU32(record.data() + 4, static_cast<std::uint32_t>(item.kind));
    std::memcpy(record.data() + 8, item.body.data(), item.body.size());
    std::uint8_t* e = record.data();
    if (!fzgl::VerifyParticleElement(e, e, e + record.size())) return false;
    fzgl::ResetElement(e);
    return fzgl::ElementOps(e).createResources(e, heap) != 0;
}

} // namespace benchelement
