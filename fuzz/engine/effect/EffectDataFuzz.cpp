// Untrusted bytes as an effect data file, with the particle element family in the
// element table and a stand-in family in the others, so that the verifier's item links
// and the element checks are explored too; every element that loads spawns particles. Whatever loads is
// built into an effect object by both paths, cloned, stepped, commanded and released;
// nothing may stay allocated.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/ParticleElement.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/EffectElementWriter.h"

#include <vector>

namespace {

// Items of 16 bytes or more, two kinds; a command counts into the record's last word.
const fzgl::S_PARTICLE_ITEM_FAMILY& FuzzItemFamily() {
    static const fzgl::S_PARTICLE_ITEM_FAMILY family = [] {
        fzgl::S_PARTICLE_ITEM_FAMILY f{};
        f.minRecordSize = 16;
        f.kindCount = 2;
        f.command = [](std::uint8_t* item, std::uint32_t, void*, std::uint8_t*) {
            fzgl::SetEffectU32(item + 12, fzgl::EffectU32(item + 12) + 1);
        };
        f.isAlive = [](std::uint8_t* item, std::uint32_t) { return fzgl::EffectI32(item + 4) == 1; };
        return f;
    }();
    return family;
}

struct SEffectFuzzRig {
    SEffectFuzzRig() : memory(8u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        for (std::uint32_t t = 0; t < fzgl::kParticleItemTableCount; ++t)
            fzgl::InstallParticleItemFamily(t, &FuzzItemFamily());
        fzgl::InstallParticleElementFamily();
    }
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

SEffectFuzzRig& EffectFuzzRig() {
    static SEffectFuzzRig rig;
    return rig;
}

// Fills each element's pool part way (and past it once), so the steps run programs,
// patterns and the shrink rule.
void SpawnFuzzedParticles(fzgl::CEffectContainer& c) {
    for (std::uint32_t k = 0; k < c.m_childCount; ++k) {
        fzgl::CEffect* child = c.GetChild(k);
        if (!child || child->m_type != fzgl::kParticleEffectType) continue;
        std::uint8_t* block = static_cast<fzgl::CParticleEffect*>(child)->m_block;
        for (std::uint32_t e = 0; e < fzgl::BlockItemCount(block, fzgl::kElementTable); ++e) {
            std::uint8_t* element = fzgl::BlockItem(block, fzgl::kElementTable, e);
            for (int n = 0; n < 20; ++n) fzgl::SpawnParticle(element, nullptr, nullptr, nullptr, nullptr, 0.01f * n);
        }
    }
}

void PlayFuzzedObject(fzgl::CEffectObject* object) {
    const std::uint64_t on = 1;
    for (std::uint32_t i = 0; i < object->GetContainerCount(); ++i) {
        fzgl::CEffectContainer& c = object->Container(i);
        SpawnFuzzedParticles(c);
        c.SendCommand(0x00000004u, &on);
        c.SendCommand(0xFFFF9401u, &on);
        c.SendCommand(0x00FF8000u, &on);
        c.SendCommand(0x01009301u, &on);
        c.WarmUp();
        c.BeginFadeOut();
        for (int step = 0; step < 10; ++step) {
            c.Step(1.0f / 60.0f);
            object->PushStep(1.0f / 60.0f);
        }
        (void)fzgl::IsEffectInstanceFinished(c);
        std::uint32_t live = 0, capacity = 0;
        c.GetParticleCounts(&live, &capacity);
        c.SendCommand(0x00000001u, &on);
    }
    object->CommitSteps();
    object->ConsumeSteps();
    if (object->GetStepCount() > 4) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SEffectFuzzRig& rig = EffectFuzzRig();
    const std::uint8_t* bytes = data ? data : reinterpret_cast<const std::uint8_t*>("");
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes, 0, size);
    fzgl::CEffectData* effect = fzgl::CEffectData::CreateEffectData(&stream, &rig.heap);
    stream.Attach(bytes, 0, size);
    fzgl::CEffectObject* streamed = fzgl::CEffectObject::CreateFromStream(&stream, &rig.heap, nullptr);
    // Both paths see the same verifier: one may fail only where the other cannot build.
    if (streamed && !effect) __builtin_trap();
    fzgl::CEffectObject* object = effect ? fzgl::CEffectObject::CreateFromData(effect, &rig.heap, nullptr) : nullptr;
    if (effect) effect->Destroy();
    if (object) {
        fzgl::CEffectObject* clone = fzgl::CEffectObject::Clone(*object, &rig.heap, nullptr);
        PlayFuzzedObject(object);
        fzgl::ReleaseEffectRef(object);
        if (clone) {
            PlayFuzzedObject(clone);
            fzgl::ReleaseEffectRef(clone);
        }
    }
    if (streamed) {
        PlayFuzzedObject(streamed);
        fzgl::ReleaseEffectRef(streamed);
    }
    if (rig.heap.CountUsedBlocks() != 0) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::EffectDataDesc desc;
    desc.effectFlags = 3;
    desc.containers.push_back(fixtures::MakeEffectContainer(2, {0.0f, 0.1f, 1.0f, 1}));
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    auto& block = desc.containers[0].children[1].block;
    block.fadeMode = 2;
    block.fadeDuration = 0.5f;
    block.warmUpSteps = 3;
    block.warmUpStepTime = 0.25f;
    fixtures::ByteWriter body;
    body.U32(0x200).U32(4);
    block.items[fzgl::kElementTable] = {{0, body.View()}, {1, body.View()}};
    block.items[fzgl::kForceFieldTable] = {{1, body.View()}};
    desc.containers[1].children[0].block.items[fzgl::kEmitterTable] = {{0, body.View()}};
    seeds.push_back(fixtures::WriteEffectData(desc));
    seeds.push_back(fixtures::WriteEffectData({0x30303235u, 0, {fixtures::MakeEffectContainer(1)}}));
    seeds.push_back(fixtures::WriteEffectData({}));

    // Sprite elements that load, and one seed for each refusal of the element checks.
    auto spriteFile = [](const fixtures::ParticleElementDesc& sprite) {
        fixtures::EffectDataDesc file;
        file.containers.push_back(fixtures::MakeEffectContainer(1));
        file.containers[0].children[0].block.items[fzgl::kElementTable] = {fixtures::MakeParticleElement(sprite)};
        return fixtures::WriteEffectData(file);
    };
    const fixtures::ParticleElementDesc atlas = fixtures::MakeAtlasSpriteDesc(16);
    seeds.push_back(spriteFile(atlas));
    auto vary = [&](void (*edit)(fixtures::ParticleElementDesc&)) {
        fixtures::ParticleElementDesc d = atlas;
        edit(d);
        seeds.push_back(spriteFile(d));
    };
    vary([](fixtures::ParticleElementDesc& d) { d.flags |= 0x180; d.lifeFlags = 1; d.blockCount = 0; });
    vary([](fixtures::ParticleElementDesc& d) { d.pattern.mode = 3; d.pattern.rate = 2.0f; });
    vary([](fixtures::ParticleElementDesc& d) { d.pattern.mode = 3; d.pattern.rate = 0.0f; });
    vary([](fixtures::ParticleElementDesc& d) { d.pattern.frames.clear(); });
    vary([](fixtures::ParticleElementDesc& d) { d.kind = 1; });
    vary([](fixtures::ParticleElementDesc& d) { d.flags |= 0x200; });
    vary([](fixtures::ParticleElementDesc& d) { d.capacity = 0x10000; });
    vary([](fixtures::ParticleElementDesc& d) { d.blockCount = 0x1000; });
    vary([](fixtures::ParticleElementDesc& d) { d.particleSize = 63; });
    vary([](fixtures::ParticleElementDesc& d) { d.attributes.push_back({9, 16}); });
    vary([](fixtures::ParticleElementDesc& d) { d.attributes.push_back({36, 126}); });
    vary([](fixtures::ParticleElementDesc& d) { d.program.push_back({19, 0}); });
    vary([](fixtures::ParticleElementDesc& d) { d.program.push_back({10, 0}); });
    vary([](fixtures::ParticleElementDesc& d) { d.program = {{0, 2}}; });
    vary([](fixtures::ParticleElementDesc& d) {
        d.attributes = {{1, 48}, {36, 116}, {37, 120}, {27, 124}};
        d.program = {{0, 0}, {10, 0}, {10, 1}, {4, 0}, {6, 0}};
    });
}
