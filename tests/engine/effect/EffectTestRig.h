#pragma once
// What the effect tests share: a heap of their own whose used blocks show a leak, a
// loader from bytes, and a probe family of force fields whose records count the calls
// they get (the record is the evidence: copies and clones carry their own counts).
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/EffectElementWriter.h"

#include <cstdint>
#include <vector>

namespace effecttest {

struct EffectHeap {
    explicit EffectHeap(std::size_t bytes = 4u << 20) : memory(bytes) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    }
    std::uint32_t Used() { return heap.CountUsedBlocks(); }
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

inline fzgl::CEffectData* LoadEffectData(const std::vector<std::uint8_t>& bytes, fzgl::IMemoryAllocator* heap) {
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.empty() ? reinterpret_cast<const std::uint8_t*>("") : bytes.data(), 0, bytes.size());
    return fzgl::CEffectData::CreateEffectData(&stream, heap);
}

inline fzgl::CEffectObject* LoadEffectObject(const std::vector<std::uint8_t>& bytes, fzgl::IMemoryAllocator* heap) {
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.empty() ? reinterpret_cast<const std::uint8_t*>("") : bytes.data(), 0, bytes.size());
    return fzgl::CEffectObject::CreateFromStream(&stream, heap, nullptr);
}

// An effect object loaded from bytes with the element, emitter and force field families
// installed, released with its test; the first container's first particle effect's block.
struct PlayedEffect {
    EffectHeap heap;
    fzgl::CEffectObject* object = nullptr;
    explicit PlayedEffect(const std::vector<std::uint8_t>& bytes) {
        fzgl::InstallParticleElementFamily();
        fzgl::InstallParticleEmitterFamilies();
        fzgl::InstallForceFieldFamily();
        object = LoadEffectObject(bytes, &heap.heap);
    }
    ~PlayedEffect() {
        if (object) fzgl::ReleaseEffectRef(object);
    }
    std::uint8_t* Block() { return static_cast<fzgl::CParticleEffect*>(object->Container(0).GetChild(0))->m_block; }
};

// One container whose particle effect holds a single atlas sprite of 64 particles marked
// for the GPU.
inline std::vector<std::uint8_t> GpuSpriteEffectData() {
    fixtures::ParticleElementDesc sprite = fixtures::MakeAtlasSpriteDesc(64);
    sprite.flags |= fzgl::element::kFlagGpu;
    fixtures::ParticleBlockDesc blockDesc;
    blockDesc.items[2].push_back(fixtures::MakeParticleElement(sprite));
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    desc.containers[0].children[0].block = blockDesc;
    return fixtures::WriteEffectData(desc);
}

// Probe record: {size, kind, element flags, capacity, commands, last word, step sum,
// alive, inits, last argument}; the two element words let it stand in any table.
namespace probe {
constexpr std::uint32_t kCommands = 16;
constexpr std::uint32_t kLastWord = 20;
constexpr std::uint32_t kStepSum = 24;
constexpr std::uint32_t kAlive = 28;
constexpr std::uint32_t kInits = 32;
constexpr std::uint32_t kLastArgument = 36;
constexpr std::uint32_t kBytes = 40;
} // namespace probe

inline fixtures::ParticleItemDesc ProbeItem(std::uint32_t alive = 0, std::int32_t kind = 0) {
    fixtures::ByteWriter body;
    body.U32(0).U32(0).U32(0).U32(0).F32(0).U32(alive).U32(0).U32(0);
    return {kind, body.Take()};
}

inline const fzgl::S_PARTICLE_ITEM_FAMILY& ProbeFamily() {
    static const fzgl::S_PARTICLE_ITEM_FAMILY family = [] {
        fzgl::S_PARTICLE_ITEM_FAMILY f{};
        f.minRecordSize = probe::kBytes;
        f.kindCount = 1;
        f.init = [](std::uint8_t* item, std::uint8_t*) {
            fzgl::SetEffectU32(item + probe::kInits, fzgl::EffectU32(item + probe::kInits) + 1);
        };
        f.command = [](std::uint8_t* item, std::uint32_t word, void* argument, std::uint8_t*) {
            fzgl::SetEffectU32(item + probe::kCommands, fzgl::EffectU32(item + probe::kCommands) + 1);
            fzgl::SetEffectU32(item + probe::kLastWord, word);
            fzgl::SetEffectU32(item + probe::kLastArgument, fzgl::EffectU32(static_cast<std::uint8_t*>(argument)));
        };
        f.step = [](std::uint8_t* item, float dt) {
            fzgl::SetEffectF32(item + probe::kStepSum, fzgl::EffectF32(item + probe::kStepSum) + dt);
        };
        f.isAlive = [](std::uint8_t* item, std::uint32_t) { return fzgl::EffectU32(item + probe::kAlive) != 0; };
        // The GPU fan-outs count into the inits word's upper half and answer the alive word.
        f.gpuPrepare = [](std::uint8_t* item, fzgl::CEffectCamera*, std::uint32_t) {
            fzgl::SetEffectU32(item + probe::kInits, fzgl::EffectU32(item + probe::kInits) + 0x10000u);
            return fzgl::EffectU32(item + probe::kAlive) != 0;
        };
        f.gpuDraw = [](std::uint8_t* item, fzgl::CEffectCamera*) {
            fzgl::SetEffectU32(item + probe::kInits, fzgl::EffectU32(item + probe::kInits) + 0x10000u);
        };
        return f;
    }();
    return family;
}

// Installs the probe family for one table while in scope.
class ProbeFamilyScope {
public:
    explicit ProbeFamilyScope(std::uint32_t table) : m_table(table) {
        fzgl::InstallParticleItemFamily(table, &ProbeFamily());
    }
    ~ProbeFamilyScope() { fzgl::InstallParticleItemFamily(m_table, nullptr); }

private:
    std::uint32_t m_table;
};

inline fzgl::CParticleEffect* ParticleChild(fzgl::CEffectObject* object, std::uint32_t container, std::uint32_t child) {
    return static_cast<fzgl::CParticleEffect*>(object->Container(container).GetChild(child));
}

inline std::uint8_t* ProbeRecord(fzgl::CEffectObject* object, std::uint32_t container, std::uint32_t child,
                                 std::uint32_t table, std::uint32_t item) {
    return fzgl::BlockItem(ParticleChild(object, container, child)->m_block, table, item);
}

} // namespace effecttest
