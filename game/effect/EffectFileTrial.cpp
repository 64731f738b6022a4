/*
 * Plays through the packed effect data once and reports whether its items inflate, load and run,
 * then checks that the mesh file and the noise buffers can be made. RunEffectFileTrial sets up the
 * element families and a display list, and then each item goes through TrialEffectItem to
 * PlayTrialEffect. There an object is built, fired, stepped, recorded into a frame, sent commands
 * and released. One SEffectFileTrialCounts passes through all of it by reference and ends up in
 * the log. The two watch structs hold raw pointers into the object, so they are good only while it
 * lives.
 */
#include "game/effect/EffectFileTrial.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/GroupElement.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/NoiseBuffers.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/effect/expr/ValueOperator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "source/system/LogFile.h"

#include <cstring>

namespace Effect {

namespace {

// The variants without GPU particles: the trial builds no GPU element.
constexpr std::int32_t kTrialEffectDataFileId = 4369;
constexpr std::int32_t kTrialEffectMeshFileId = 4386;
constexpr int kTrialSteps = 120;
// The start of every item's own random sequence.
constexpr std::uint32_t kTrialRandomSeed = 0x2F6B1D35u;

// One view's display list, into which every trial object records one frame of what it
// shows after its steps, as the battle's effect frame will (issue 178 draws them).
struct STrialFrame {
    // May stay null when no list could be made; RecordTrialFrame then returns at once and the
    // frame counts stay 0.
    fzgl::CDX11EffectDisplayList* list = nullptr;
    fzgl::CCamera camera;
    fzgl::EffectPrimitiveRecorder recorder;
};
constexpr std::uint32_t kTrialBuckets = 256;
constexpr std::uint32_t kTrialEntries = 1024;
constexpr std::uint32_t kTrialVertices = 8192;

// Records the object into one frame of the shared list and adds up what the list took. A null
// frame, a null list or a refused BeginFrame returns without counting a frame.
void RecordTrialFrame(STrialFrame* frame, fzgl::CEffectObject* object, SEffectFileTrialCounts& counts) {
    if (frame == nullptr || frame->list == nullptr) return;
    fzgl::CDX11EffectDisplayList& list = *frame->list;
    if (!list.BeginFrame(1, &frame->camera, nullptr, nullptr)) return;
    object->SetVisible(true); // as the game shows an effect it plays
    list.RegisterEffectObject(object);
    // Both counts are taken between registering the object and EndFrame, so they describe what
    // registration filed.
    const std::uint32_t items = list.m_usedEntries, dropped = list.m_droppedEntries;
    list.EndFrame(&frame->recorder);
    const fzgl::S_EFFECT_FRAME& f = list.CurrentFrame();
    ++counts.framesRecorded;
    counts.frameItems += items;
    counts.frameDropped += dropped;
    counts.frameEntries += f.list.totalCount;
    // Refused vertices are taken out of the used count here, and go into frameRefused together
    // with the refused entries.
    counts.frameVertices += f.list.verticesUsed - f.list.verticesRefused;
    counts.frameRefused += f.list.verticesRefused + f.list.entriesRefused;
    list.Draw();
}

// The value operators of one object's emitters and elements, watched while it steps:
// an emitter's operator moved when its value changed from one step to the next, a
// particle operator when a live particle's value differs from the template's.
struct SValueWatch {
    // Operators past this limit still count in valueOperators, curves and expressions, but are not
    // watched, so movedValues can be at most 256 per object.
    static constexpr std::uint32_t kMax = 256;
    struct Entry {
        std::uint8_t* op;
        // For an emitter's operator this is the record that holds the value. For a particle
        // operator it is the element, whose template and particles hold the values.
        std::uint8_t* owner;
        bool element;
        bool moved;
        // Wide enough for the largest width that Width returns. Only emitter entries use it.
        std::uint8_t last[4];
    };
    Entry entries[kMax];
    std::uint32_t count = 0;

    // Gives the bytes an operator's value is compared over: one for the three byte kinds, four for
    // the rest. A wider compare on a byte kind would report a change in its neighbours as a move.
    static std::uint32_t Width(const std::uint8_t* op) {
        const std::int32_t kind = fzgl::GetValueOperatorKind(op);
        return kind == fzgl::ChildToByteA || kind == fzgl::ChildToByteB || kind == fzgl::FadedAlphaByte ? 1u : 4u;
    }
    // The destination is a byte offset into a record, so the same operator reads its value from an
    // emitter, a template or any particle, depending on the record passed.
    static const std::uint8_t* Value(const std::uint8_t* record, const std::uint8_t* op) {
        return record + fzgl::EffectI32(op + fzgl::valueop::kDestination);
    }
    // Counts the operator once, then follows its child chain and counts every curve and expression
    // node on it. A curve operator whose child is an expression adds one operator, one curve and
    // one expression.
    void Add(std::uint8_t* op, std::uint8_t* owner, bool element, SEffectFileTrialCounts& counts) {
        ++counts.valueOperators;
        for (std::uint8_t* node = op; node; node = fzgl::GetValueOperatorChild(node)) {
            const fzgl::ValueOperatorFamily family = fzgl::GetValueOperatorFamily(fzgl::GetValueOperatorKind(node));
            if (family == fzgl::ValueOperatorFamily::Curve) ++counts.curves;
            if (family == fzgl::ValueOperatorFamily::Expression) ++counts.expressions;
        }
        if (count == kMax) return;
        Entry& e = entries[count++];
        e = Entry{op, owner, element, false, {}};
        // Emitter values need a starting copy, because Check compares them with the step before.
        // Particle values are compared with the template and need none.
        if (!element) std::memcpy(e.last, Value(owner, op), Width(op));
    }
    void Watch(std::uint8_t* block, SEffectFileTrialCounts& counts) {
        for (std::uint32_t i = 0; i < fzgl::BlockItemCount(block, fzgl::kEmitterTable); ++i) {
            std::uint8_t* emitter = fzgl::BlockItem(block, fzgl::kEmitterTable, i);
            const std::uint32_t n = fzgl::EffectU32(emitter + fzgl::emitter::kOperatorCount);
            for (std::uint32_t k = 0; k < n; ++k) Add(fzgl::GetEmitterOperator(emitter, k), emitter, false, counts);
        }
        for (std::uint32_t i = 0; i < fzgl::BlockItemCount(block, fzgl::kElementTable); ++i) {
            std::uint8_t* element = fzgl::BlockItem(block, fzgl::kElementTable, i);
            const std::int32_t kind = fzgl::ElementKind(element);
            if (kind == 3 || kind == 8) continue; // the group tail keeps its operators elsewhere
            const std::uint32_t n = fzgl::EffectU32(element + fzgl::element::kOperatorCount);
            for (std::uint32_t k = 0; k < n; ++k) Add(fzgl::GetElementOperator(element, k), element, true, counts);
        }
    }
    // Has to run after every step, as a value that changes and returns between two calls would go
    // unseen. Once an entry has moved it stays moved and is skipped.
    void Check() {
        for (std::uint32_t k = 0; k < count; ++k) {
            Entry& e = entries[k];
            if (e.moved) continue;
            const std::uint32_t width = Width(e.op);
            if (!e.element) {
                const std::uint8_t* now = Value(e.owner, e.op);
                e.moved = std::memcmp(now, e.last, width) != 0;
                // The copy is refreshed each time, so the comparison is with the previous step and
                // not with the first value.
                std::memcpy(e.last, now, width);
                continue;
            }
            // The template holds the value that particles are measured against. The search over
            // the element's blocks and live particles stops at the first one that differs, and an
            // element without live particles never counts as moved.
            const std::uint8_t* authored = Value(fzgl::ElementTemplate(e.owner), e.op);
            for (fzgl::SPoolBlock* b = fzgl::ElementFirstBlock(e.owner); b && !e.moved; b = b->next)
                for (std::uint8_t* q = b->firstLive; q && !e.moved; q = fzgl::ParticleLinks(q)->next)
                    e.moved = std::memcmp(Value(q, e.op), authored, width) != 0;
        }
    }
    std::uint32_t Moved() const {
        std::uint32_t n = 0;
        for (std::uint32_t k = 0; k < count; ++k) n += entries[k].moved ? 1u : 0u;
        return n;
    }
};

// The colour and material commands the game's effect management sends into a running
// effect: red to a fixed value, then a material index, to every element of every
// particle effect (command 6, class 0x95, every child and item). Every live particle of
// an element with colour bytes must follow: its red byte scaled from the element's old
// base red to the new (at most 255; the new value itself when the base was 0), its
// material index moved by as much as the element's.
constexpr std::uint32_t kTrialCommandWord = 6u | (0x95u << 8) | (0xFFu << 16) | (0xFFu << 24);
constexpr std::uint8_t kTrialRed = 100;
constexpr std::uint16_t kTrialMaterial = 3;

// Remembers red and material of elements and particles before the commands and judges the
// particles after them. Take must therefore run before SendCommand and Check after it, with no
// step between that could retire a particle. Elements past 64 are left out, and so are particles
// past 1024.
struct SCommandWatch {
    static constexpr std::uint32_t kMaxElements = 64;
    static constexpr std::uint32_t kMaxParticles = 1024;
    struct Element {
        std::uint8_t* element;
        std::uint8_t red;
        std::uint16_t material;
    };
    struct Particle {
        std::uint8_t* particle;
        // Index into elements, giving Check the old base values this particle is measured against.
        std::uint32_t element;
        std::uint8_t red;
        std::uint16_t material;
    };
    Element elements[kMaxElements];
    Particle particles[kMaxParticles];
    std::uint32_t elementCount = 0;
    std::uint32_t particleCount = 0;

    // Rules out group kinds 3 and 8, kinds from 10 up and GPU elements, so Take asks no such
    // element for its colour bytes.
    static bool CarriesColour(const std::uint8_t* element) {
        const std::int32_t kind = fzgl::ElementKind(element);
        return kind != 3 && kind != 8 && kind < 10 && !(fzgl::ElementFlags(element) & fzgl::element::kFlagGpu);
    }
    void Take(std::uint8_t* element) {
        if (!CarriesColour(element) || elementCount == kMaxElements) return;
        std::uint8_t* tpl = fzgl::ElementTemplate(element);
        const fzgl::S_PARTICLE_ELEMENT_OPS& ops = fzgl::ElementOps(element);
        // Old base values come from the element's template. Index 2 of the colour bytes is red,
        // and the 16-bit material index sits at byte 44 in template and particle alike.
        elements[elementCount] = {element, ops.getColorBytes(element, tpl)[2], fzgl::EffectU16(tpl + 44)};
        for (fzgl::SPoolBlock* b = fzgl::ElementFirstBlock(element); b; b = b->next)
            for (std::uint8_t* q = b->firstLive; q && particleCount < kMaxParticles; q = fzgl::ParticleLinks(q)->next)
                particles[particleCount++] = {q, elementCount, ops.getColorBytes(element, q)[2], fzgl::EffectU16(q + 44)};
        // Raised after the particle loop, since the particles store the current count as the index
        // of their element.
        ++elementCount;
    }
    // Works out what each remembered particle should hold now and counts it as followed only if
    // both red and material match.
    void Check(SEffectFileTrialCounts& counts) const {
        counts.commandElements += elementCount;
        for (std::uint32_t i = 0; i < particleCount; ++i) {
            const Particle& p = particles[i];
            const Element& e = elements[p.element];
            // With the new red at 100, a particle at 40 under an old base of 80 should be 50. One
            // at 200 under a base of 50 comes to 400 and is held at 255. A base of 0 would divide
            // by zero, so the new red is expected as it stands.
            const std::uint32_t scaled = e.red ? p.red * std::uint32_t{kTrialRed} / e.red : kTrialRed;
            const std::uint8_t red = static_cast<std::uint8_t>(scaled > 255u ? 255u : scaled);
            // The particle moves by the element's difference: material 7 under an element going
            // from 5 to 3 becomes 5. The cast wraps in 16 bits, so 1 under the same change becomes
            // 65535.
            const std::uint16_t material = static_cast<std::uint16_t>(p.material + (kTrialMaterial - e.material));
            const bool followed = fzgl::ElementOps(e.element).getColorBytes(e.element, p.particle)[2] == red &&
                                  fzgl::EffectU16(p.particle + 44) == material;
            ++(followed ? counts.commandFollowed : counts.commandStrayed);
        }
    }
};

// Every particle effect in the container is remembered before the first command goes out, because
// one command reaches all of them.
void SendTrialCommands(fzgl::CEffectContainer& container, SEffectFileTrialCounts& counts) {
    SCommandWatch watch;
    for (std::uint32_t k = 0; k < container.m_childCount; ++k) {
        fzgl::CEffect* child = container.GetChild(k);
        if (child == nullptr || child->m_type != fzgl::kParticleEffectType) continue;
        std::uint8_t* block = static_cast<fzgl::CParticleEffect*>(child)->m_block;
        for (std::uint32_t i = 0; i < fzgl::BlockItemCount(block, fzgl::kElementTable); ++i)
            watch.Take(fzgl::BlockItem(block, fzgl::kElementTable, i));
    }
    for (fzgl::S_EFFECT_PARAM_VALUE value : {fzgl::MakeEffectParamWord(11, fzgl::kParamFormatInteger, kTrialRed),
                                             fzgl::MakeEffectParamWord(16, fzgl::kParamFormatInteger, kTrialMaterial)}) {
        // SendCommand takes the address of a pointer to the value, so both the pointer and the
        // loop's copy must stay alive for the call.
        fzgl::S_EFFECT_PARAM_VALUE* record = &value;
        container.SendCommand(kTrialCommandWord, &record);
    }
    // Runs once both commands are in, since a particle has to match the new red and the new
    // material together.
    watch.Check(counts);
}

// Builds, steps and releases one object of the data: a file that verified must play.
// Counts the elements, the pool slots they were built with and, after the bursts the
// game fires when it plays an effect and two seconds of steps, the live particles.
bool PlayTrialEffect(const fzgl::CEffectData* data, fzgl::IMemoryAllocator* allocator, SEffectFileTrialCounts& counts,
                     STrialFrame* frame) {
    // No object is acceptable only for data with no containers, as there is nothing to build. For
    // any other data it means the item is refused.
    fzgl::CEffectObject* object = fzgl::CEffectObject::CreateFromData(data, allocator, nullptr);
    if (object == nullptr) return data->GetContainerCount() == 0;
    // Shared by all containers of the object, so entries from an earlier container are still
    // checked while a later one steps.
    SValueWatch watch;
    for (std::uint32_t c = 0; c < object->GetContainerCount(); ++c) {
        fzgl::CEffectContainer& container = object->Container(c);
        for (std::uint32_t k = 0; k < container.m_childCount; ++k) {
            fzgl::CEffect* child = container.GetChild(k);
            if (child == nullptr || child->m_type != fzgl::kParticleEffectType) continue;
            std::uint8_t* block = static_cast<fzgl::CParticleEffect*>(child)->m_block;
            counts.elements += fzgl::BlockItemCount(block, fzgl::kElementTable);
            std::uint32_t live = 0, capacity = 0;
            // Called before the burst for the capacity; the live count from here is not used, as
            // live particles are counted after the steps.
            fzgl::CountBlockParticles(block, &live, &capacity);
            counts.poolSlots += capacity;
            // Must come before the burst and the steps, so that the emitters' starting values are
            // the ones remembered.
            watch.Watch(block, counts);
            for (std::uint32_t i = 0; i < fzgl::BlockItemCount(block, fzgl::kElementTable); ++i) {
                const std::uint8_t* element = fzgl::BlockItem(block, fzgl::kElementTable, i);
                const std::int32_t kind = fzgl::ElementKind(element);
                if (kind == 3 || kind == 8) {
                    ++counts.groups;
                    counts.groupChildren += fzgl::EffectU32(element + fzgl::group::kChildCount);
                    continue; // the group tail keeps its hook and motion elsewhere
                }
                if (fzgl::EffectI32(element + fzgl::element::kHookLink) != 0) ++counts.areas;
                if (fzgl::EffectI32(element + fzgl::element::kMotionLink) != 0) ++counts.movingElements;
            }
            counts.forceFields += fzgl::BlockItemCount(block, fzgl::kForceFieldTable);
        }
        // One burst at the container's origin, as playing the effect fires it.
        const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // A 24-byte record handed over as an integer address. Bytes 0 and 4 are set to 1, bytes
        // from 8 hold the address of origin rather than its coordinates, and the rest stay zero.
        // Both burst and origin must outlive the BlockEmitAt calls below.
        std::uint8_t burst[24] = {};
        burst[0] = 1;
        burst[4] = 1; // a point, no direction
        const float* at = origin;
        std::memcpy(burst + 8, &at, sizeof(at));
        for (std::uint32_t k = 0; k < container.m_childCount; ++k) {
            fzgl::CEffect* child = container.GetChild(k);
            if (child == nullptr || child->m_type != fzgl::kParticleEffectType) continue;
            fzgl::BlockEmitAt(static_cast<fzgl::CParticleEffect*>(child)->m_block, reinterpret_cast<std::uintptr_t>(burst));
        }
        // 120 steps of 1/60 second make the two seconds, and the watch looks after each one.
        for (int step = 0; step < kTrialSteps; ++step) {
            container.Step(1.0f / 60.0f);
            watch.Check();
        }
        std::uint32_t live = 0, capacity = 0;
        container.GetParticleCounts(&live, &capacity);
        counts.liveParticles += live;
    }
    counts.movedValues += watch.Moved();
    // The frame is recorded before the commands, so it shows the effect in its own colours and
    // materials.
    RecordTrialFrame(frame, object, counts);
    // Commands go last because they change the element templates, which the watch uses as its
    // reference during the steps.
    for (std::uint32_t c = 0; c < object->GetContainerCount(); ++c) SendTrialCommands(object->Container(c), counts);
    fzgl::ReleaseEffectRef(object);
    return true;
}

// One item: inflate, load, play. False when the item is refused.
bool TrialEffectItem(const std::uint8_t* item, std::uint32_t size, fzgl::IMemoryAllocator* allocator,
                     SEffectFileTrialCounts& counts, STrialFrame* frame) {
    // Each item plays on a sequence of its own, started afresh: drawn from the shared one,
    // every effect added to the data would move the seeds of every effect made after the
    // check, in the battle too, and the trial's own counts of every later item.
    std::uint32_t sequence = kTrialRandomSeed;
    // Declared after the sequence it points to, so it is destroyed first and never refers to a
    // dead variable.
    const fzgl::CEffectRandomScope scope(&sequence);
    CChunkedZlibBlob blob;
    blob.Attach(item, size);
    const std::uint32_t plain = blob.GetSize();
    // An inflated size of 0 refuses the item before anything is allocated.
    if (plain == 0) return false;
    void* bytes = allocator->AllocAligned(plain, 16, fzgl::S_ALLOC_INFO{fzgl::kEffectAllocTag, 0, 0});
    if (bytes == nullptr) return false;
    bool ok = blob.DecodeInto(bytes);
    if (ok) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes, 0, plain);
        fzgl::CEffectData* data = fzgl::CEffectData::CreateEffectData(&stream, allocator);
        // Loading and playing must both succeed. A null data pointer skips the play and gives
        // false.
        ok = data != nullptr && PlayTrialEffect(data, allocator, counts, frame);
        // PlayTrialEffect has already released the object built from this data, so the data can
        // go. It is destroyed even when the play failed.
        if (data != nullptr) data->Destroy();
    }
    // Reached whether decoding, loading or playing failed or not, so the inflated bytes are given
    // back on every path after the allocation.
    allocator->Free(bytes);
    return ok;
}

// A container that cannot be loaded counts as a single refusal and ends the data part; the mesh
// and noise trials still run.
void TrialEffectData(SEffectFileTrialCounts& counts, fzgl::IMemoryAllocator* allocator, STrialFrame* frame) {
    CPackedContainer container;
    if (!container.LoadFile(0, kTrialEffectDataFileId)) {
        LogPrintf(GetLog(), "Effect Data Refused : %d\n", kTrialEffectDataFileId);
        ++counts.refused;
        return;
    }
    for (std::uint32_t i = 0; i < container.GetCountHeld(); ++i) {
        const std::uint32_t size = container.GetItemSize(i);
        const std::uint8_t* item = container.GetItem(i);
        // Empty places in the container count neither as effect data nor as refused.
        if (size == 0 || item == nullptr) continue;
        if (TrialEffectItem(item, size, allocator, counts, frame)) {
            ++counts.effectData;
        } else {
            // A refused item is logged by its index and the loop goes on, so one bad item does not
            // hide the results of those after it.
            LogPrintf(GetLog(), "Effect Data Refused : %u\n", i);
            ++counts.refused;
        }
    }
}

void TrialEffectMeshes(SEffectFileTrialCounts& counts, fzgl::IMemoryAllocator* allocator) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const std::uint32_t size = GetArchiveFileSize(kTrialEffectMeshFileId);
    // Without a device or with a file size of 0 the mesh trial is skipped, and no refusal is
    // counted.
    if (device == nullptr || size == 0) return;
    void* bytes = ReadArchiveFile(kTrialEffectMeshFileId, nullptr, 0, 0, allocator);
    fzgl::CEffectMeshContainer* meshes = nullptr;
    if (bytes != nullptr) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes, 0, size);
        meshes = fzgl::CEffectMeshContainer::CreateEffectMeshContainer(device, &stream, allocator, nullptr);
        allocator->Free(bytes);
    }
    // Covers a failed read as well as a failed build, since the pointer stays null in both cases.
    if (meshes == nullptr) {
        LogPrintf(GetLog(), "Effect Meshes Refused : %d\n", kTrialEffectMeshFileId);
        ++counts.refused;
        return;
    }
    counts.meshes += meshes->m_meshCount;
    fzgl::ReleaseRefLocked(meshes);
}

// The noise lattices go to the device as the GPU particles will read them.
void TrialNoiseBuffers(SEffectFileTrialCounts& counts) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    fzgl::AcquireNoiseBuffers(device);
    // Gives 0 to 3, one for each buffer that exists. It has to be counted between acquiring and
    // releasing the buffers.
    counts.noiseBuffers = (fzgl::NoisePermutationBuffer() ? 1u : 0u) + (fzgl::NoiseValueBuffer() ? 1u : 0u) +
                          (fzgl::NoiseVectorBuffer() ? 1u : 0u);
    fzgl::ReleaseNoiseBuffers();
}

} // namespace

// Returns all zero counts, with nothing logged, when there is no allocator. The three family
// installs come before the first item is loaded, because the items build elements, emitters and
// force fields.
SEffectFileTrialCounts RunEffectFileTrial() {
    SEffectFileTrialCounts counts;
    fzgl::IMemoryAllocator* allocator = fzgl::EffectAllocatorOrSystem(nullptr);
    if (allocator == nullptr) return counts;
    fzgl::InstallParticleElementFamily();
    fzgl::InstallParticleEmitterFamilies();
    fzgl::InstallForceFieldFamily();
    // A view from the front and above the effects' origin.
    STrialFrame frame;
    frame.camera.Set(Vector4{0.0f, 3.0f, 12.0f, 1.0f}, Vector4{0.0f, 1.0f, 0.0f, 1.0f}, Vector4{0.0f, 1.0f, 0.0f, 0.0f},
                     0.0f, 0.9f, 0.1f, 100.0f, 16.0f / 9.0f, 0);
    frame.camera.Update(true, true);
    fzgl::InitEffectPrimitiveRecorder(&frame.recorder);
    // One list serves every item in turn. If it cannot be made, the items are still built, stepped
    // and sent commands, and only the frame recording falls away.
    frame.list = fzgl::CDX11EffectDisplayList::Create(fzgl::CDX11GraphicsDevice::GetInstance(), kTrialBuckets,
                                                      kTrialEntries, kTrialVertices, 2, allocator, nullptr);
    TrialEffectData(counts, allocator, &frame);
    // Released after the last item, as each play records into it.
    if (frame.list != nullptr) fzgl::ReleaseRefLocked(frame.list);
    TrialEffectMeshes(counts, allocator);
    TrialNoiseBuffers(counts);
    LogPrintf(GetLog(),
              "Effects : %u effect data, %u meshes, %u refused, %u elements, %u pool slots, live particles %u, %u groups "
              "with %u children\n",
              counts.effectData, counts.meshes, counts.refused, counts.elements, counts.poolSlots, counts.liveParticles,
              counts.groups, counts.groupChildren);
    LogPrintf(GetLog(), "Effect Values : %u operators, %u curves, %u expressions, %u moved, %u noise buffers\n",
              counts.valueOperators, counts.curves, counts.expressions, counts.movedValues, counts.noiseBuffers);
    LogPrintf(GetLog(), "Effect Motion : %u moving elements, %u areas, %u force fields\n", counts.movingElements,
              counts.areas, counts.forceFields);
    LogPrintf(GetLog(), "Effect Frames : %u recorded, %u items, %u dropped, %u entries, %u vertices, %u refused\n",
              counts.framesRecorded, counts.frameItems, counts.frameDropped, counts.frameEntries, counts.frameVertices,
              counts.frameRefused);
    LogPrintf(GetLog(), "Effect Commands : colour and material sent to %u elements, %u live particles followed, %u did not\n",
              counts.commandElements, counts.commandFollowed, counts.commandStrayed);
    return counts;
}

} // namespace Effect
