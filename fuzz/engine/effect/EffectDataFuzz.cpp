// Untrusted bytes as an effect data file, with the particle element family in the
// element table, the emitter and burst item families in theirs and a stand-in family
// in the force field table, so that the verifier's item links
// and the element checks are explored too; every element that loads spawns particles. Whatever loads is
// built into an effect object by both paths, cloned, stepped, commanded (bursts,
// requests at a transform, parameters, colours, draw records, a particle manager) and
// released; nothing may stay allocated, and no particle proxy or manager reference
// may outlive it. The same bytes are also read as an expression stream of
// each root type over a fixed input record: what the verifier accepts must evaluate
// without reading outside the stream, the record or the image.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/element/ParticleManagerTable.h"
#include "engine/effect/element/ParticleProxy.h"
#include "engine/effect/element/ProxyShape.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/EffectExpressionVerify.h"
#include "engine/effect/expr/ScalarCurve.h"
#include "engine/effect/expr/ValueOperator.h"
#include "engine/graphics/Texture.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/EffectAreaWriter.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectMotionWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"
#include "tools/fixtures/EffectValueWriter.h"

#include <cstring>
#include <vector>

namespace {

// Items of 16 bytes or more, two kinds; a command counts into the record's last word.
const fzgl::S_PARTICLE_ITEM_FAMILY& FuzzItemFamily() {
    // Static because the rig installs the address of this family, which has to stay valid for as
    // long as the tables use it.
    static const fzgl::S_PARTICLE_ITEM_FAMILY family = [] {
        fzgl::S_PARTICLE_ITEM_FAMILY f{};
        // Sixteen bytes are what the callbacks below need: isAlive reads the word at byte 4 and
        // command rewrites the word at bytes 12 to 15.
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

// The proxy service and the particle manager at once: they count what is made and
// attached, and stop at a handle freed twice or a reference let go that was not taken.
struct SFuzzProxies final : fzgl::IParticleProxyService, fzgl::IParticleManager {
    // Increased before use, so the first handle has serial 1 and a handle is not zero, which
    // FreeProxy relies on.
    std::uint64_t serial = 0;
    // Three separate balances: proxies made and not yet freed, proxies attached, and references
    // held on the manager. The entry point requires each of them to be back at 0 after an input.
    std::int64_t live = 0, attached = 0, refs = 0;
    // Packs the manager index into the top byte and the serial into the low 56 bits. Serial 5 at
    // index 2 gives 0x0200000000000005.
    std::uint64_t Make(std::uint32_t index) {
        if (index >= fzgl::kParticleManagerSlots) __builtin_trap();
        ++live;
        return (++serial & 0x00FFFFFFFFFFFFFFull) | std::uint64_t{index} << 56;
    }
    std::uint64_t CreateBoxProxy(const std::uint8_t*, std::uint32_t i) override { return Make(i); }
    std::uint64_t CreateSphereProxy(const std::uint8_t*, std::uint32_t i) override { return Make(i); }
    std::uint64_t CreateAxialProxyA(const std::uint8_t*, std::uint32_t i) override { return Make(i); }
    std::uint64_t CreateAxialProxyB(const std::uint8_t*, std::uint32_t i) override { return Make(i); }
    // Works by count: a zero handle, or a free while nothing is live, stops the run.
    void FreeProxy(std::uint64_t handle) override {
        if (handle == 0 || live <= 0) __builtin_trap();
        --live;
    }
    void RegisterProxy(std::uint64_t, std::uint64_t, std::uint64_t, std::uint8_t* particle) override {
        if (!particle) __builtin_trap();
    }
    // The floats are summed so that the passed arrays are really read: four for a position, three
    // and four for a transform. A pointer to too little memory is then touched here.
    float sink = 0.0f;
    void SetProxyPosition(std::uint64_t, const float* p) override { sink += p[0] + p[1] + p[2] + p[3]; }
    void SetProxyTransform(std::uint64_t, const float* t, const float* q) override {
        sink += t[0] + t[1] + t[2] + q[0] + q[1] + q[2] + q[3];
    }
    void AddRef() override { ++refs; }
    void Release() override {
        if (refs <= 0) __builtin_trap();
        --refs;
    }
    void AttachProxy(std::uint64_t) override { ++attached; }
    void DetachProxy(std::uint64_t) override {
        if (attached <= 0) __builtin_trap();
        --attached;
    }
};

// Holds what outlives a single input: the two heaps, the proxy counters and the installed
// families. The particle manager table gets a heap of its own because it stays allocated between
// inputs, while the main heap must be empty at the end of each one.
struct SEffectFuzzRig {
    SEffectFuzzRig() : memory(8u << 20), tableMemory(64u << 10) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        tableHeap.Initialize(tableMemory.data(), tableMemory.size(), 4, 4, 20);
        fzgl::AcquireParticleManagerTable(&tableHeap);
        fzgl::SetParticleProxyService(&proxies);
        for (std::uint32_t t = 0; t < fzgl::kParticleItemTableCount; ++t)
            fzgl::InstallParticleItemFamily(t, &FuzzItemFamily());
        fzgl::InstallParticleElementFamily();
        fzgl::InstallParticleEmitterFamilies();
        fzgl::InstallForceFieldFamily();
    }
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    std::vector<std::uint8_t> tableMemory;
    fzgl::CSafeMemoryAllocator tableHeap;
    SFuzzProxies proxies;
};

// Built on the first call and shared by later inputs, so an input that left blocks, proxies or
// references behind would disturb the next one.
SEffectFuzzRig& EffectFuzzRig() {
    static SEffectFuzzRig rig;
    return rig;
}

// Fills each element's pool part way (and past it once), so the steps run programs,
// patterns and the shrink rule.
void SpawnFuzzedParticles(fzgl::CEffectContainer& c) {
    for (std::uint32_t k = 0; k < c.m_childCount; ++k) {
        fzgl::CEffect* child = c.GetChild(k);
        // The type is tested before the cast below, because a container may hold empty slots and
        // children of other types, which have no particle block to walk.
        if (!child || child->m_type != fzgl::kParticleEffectType) continue;
        std::uint8_t* block = static_cast<fzgl::CParticleEffect*>(child)->m_block;
        for (std::uint32_t e = 0; e < fzgl::BlockItemCount(block, fzgl::kElementTable); ++e) {
            std::uint8_t* element = fzgl::BlockItem(block, fzgl::kElementTable, e);
            // Twenty spawns per element with no optional inputs; the last argument grows from 0 to
            // 0.19 so that the particles differ.
            for (int n = 0; n < 20; ++n) fzgl::SpawnParticle(element, nullptr, nullptr, nullptr, nullptr, 0.01f * n);
        }
    }
}

// A texture the fuzzed emitters sample: the run holds one reference of its own, and
// every object released must leave exactly that one.
fzgl::CDX11Texture& FuzzTexture() {
    static fzgl::CDX11Texture* texture = [] {
        auto* t = new fzgl::CDX11Texture;
        t->m_refCount = 1;
        // Large enough for the rectangle (2, 2) to (30, 14) that CommandFuzzedEmitters sends, with
        // two texels to spare on each side.
        t->m_binding.m_width = 32;
        t->m_binding.m_height = 16;
        return t;
    }();
    return *texture;
}

// What the game sends emitters and burst items: a burst, a rate, joint slots that
// change the trackers' sources, requests at a point, a matrix and in a direction, the
// screen textures.
void CommandFuzzedEmitters(fzgl::CEffectContainer& c) {
    static const std::int32_t rect[4] = {2, 2, 30, 14};
    const fzgl::S_TEXTURE_SOURCE_ARGS textures{&FuzzTexture(), &FuzzTexture(), nullptr, 2, rect, nullptr, 1, 0};
    // SendCommand takes the address of a 64-bit slot. For a larger argument the slot holds the
    // address of a structure, as here; for a simple one it holds the value itself, like the float
    // amount below. Both the slot and the structure must live until the call returns.
    const std::uint64_t texturesAt = reinterpret_cast<std::uintptr_t>(&textures);
    c.SendCommand(0xFFFF910Bu, &texturesAt);
    // Static because the container is handed its address and is stepped long after this function
    // has returned. The rows are a quarter turn about z with the position (1, 2, 3).
    static Matrix44 slotMatrix{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};
    c.SetUserSlotMatrix(3, &slotMatrix);
    // The container's own address serves as the slot value, so it is valid for as long as the
    // container is.
    c.SetUserSlot(4, &c);
    const float amount = 3.5f;
    // Zeroed first, since the float fills just four of the eight bytes and the others would be
    // undefined.
    std::uint64_t slot = 0;
    std::memcpy(&slot, &amount, 4);
    c.SendCommand(0xFFFF9104u, &slot);
    fzgl::S_EFFECT_PARAM_VALUE rate = fzgl::MakeEffectParamF32(2, 40.0f);
    const std::uint64_t rateAt = reinterpret_cast<std::uintptr_t>(&rate);
    c.SendCommand(0xFFFF9106u, &rateAt);
    fzgl::S_EFFECT_PARAM_VALUE joint = fzgl::MakeEffectParamF32(17, 0.0f);
    const std::uint64_t jointAt = reinterpret_cast<std::uintptr_t>(&joint);
    c.SendCommand(0xFFFF9106u, &jointAt);
    // Unturned axes with the position (2, 0, 1) in the last row. The same sixteen floats serve as
    // the point and as the matrix in the requests below.
    static const float point[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 1, 1};
    // The data stays the same while the flags change, so each request makes the emitters read the
    // same floats in another way; 5 and 10 combine two bits each.
    for (std::uint32_t flags : {0u, 1u, 2u, 5u, 10u}) {
        fzgl::S_EMISSION_REQUEST request{3, flags, point, point};
        const std::uint64_t at = reinterpret_cast<std::uintptr_t>(&request);
        c.SendCommand(0xFFFF9105u, &at);
    }
    for (std::uint8_t mode : {1, 2, 5, 9}) {
        // A raw 24-byte record: a 2 in byte 0, the mode in byte 4 and two pointers at bytes 8 and
        // 16. The pointers are copied in with memcpy because a byte array promises no alignment
        // for them.
        std::uint8_t burst[24] = {};
        burst[0] = 2;
        burst[4] = mode;
        const float* matrix = point;
        std::memcpy(burst + 8, &matrix, 8);
        std::memcpy(burst + 16, &matrix, 8);
        const std::uint64_t at = reinterpret_cast<std::uintptr_t>(burst);
        c.SendCommand(0xFFFF9205u, &at);
    }
}

// The visible particles' draw records, as a display list would file them (in order),
// then recorded: the records come from the file's templates.
class SFuzzCollector final : public fzgl::IEffectEngine {
public:
    static constexpr std::uint32_t kCapacity = 256;
    // Appends to a chain in order of arrival. A new node has no successor and the previous one is
    // linked to it, so nodes left from an earlier frame cannot be reached. Items past 256 are
    // dropped, which bounds the list without an error.
    void Register(void* item, float depth) override {
        if (count == kCapacity) return;
        nodes[count] = {static_cast<std::uint8_t*>(item), nullptr, nullptr, depth};
        if (count) nodes[count - 1].next = &nodes[count];
        ++count;
    }
    fzgl::S_EFFECT_NODE nodes[kCapacity];
    std::uint32_t count = 0;
};

// Culls each container into the collector and records what was filed into fixed vertex and entry
// buffers. It is called after the steps, while the object still has its particles.
void RecordFuzzedFrame(fzgl::CEffectObject* object) {
    fzgl::CCamera view;
    view.Set(Vector4{0, 2, 8, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 1.0f, 0.1f, 100.0f, 1.5f, 0);
    fzgl::CEffectCamera camera;
    camera.SetFromCamera(&view);
    // Static to keep its 256 nodes off the stack; resetting the count is enough to empty it.
    static SFuzzCollector collector;
    collector.count = 0;
    // Set before the culls, so that the object is visible when they run.
    object->SetVisible(true);
    for (std::uint32_t i = 0; i < object->GetContainerCount(); ++i) object->Container(i).Cull(&collector, &camera);
    // Room for 512 vertices and 64 entries against as many as 256 collected nodes, so a crowded
    // frame can ask for more than the list has.
    static std::vector<fzgl::S_EFFECT_VERTEX> vertices(512);
    static std::vector<fzgl::S_EFFECT_DRAW_ENTRY> entries(64);
    fzgl::S_EFFECT_DRAW_LIST list{};
    list.vertices = vertices.data();
    list.vertexCapacity = static_cast<std::uint32_t>(vertices.size());
    list.entries = entries.data();
    list.entryCapacity = static_cast<std::uint32_t>(entries.size());
    fzgl::InstallPrimitiveFillTables(&list.view);
    fzgl::SetViewLightingBlock(&list.view, view.rolledView);
    fzgl::EffectPrimitiveRecorder recorder;
    fzgl::InitEffectPrimitiveRecorder(&recorder);
    // With nothing collected the head is null, because nodes[0] would then hold stale or unset
    // data.
    fzgl::RecordEffectPrimitives(&recorder, collector.count ? collector.nodes : nullptr, &list, list.entryCapacity);
    // Front and back entries share one array, so it is their sum that must stay within the
    // capacity.
    if (list.frontCount + list.backCount > list.entryCapacity || list.verticesUsed < list.verticesRefused) __builtin_trap();
}

// What the game sends every element: a particle manager (so particles with proxy
// descriptions carry proxies), colours and a material into the draw record and into
// the live particles, a parameter, and a draw record set and read back.
void CommandFuzzedElements(fzgl::CEffectContainer& c, void* manager) {
    // The padding word is spelled out so that the 64-bit value sits at byte 8. The slot below
    // carries the address of this structure.
    struct {
        std::uint32_t which, pad;
        std::uint64_t value;
    } managerArgument{0, 0, reinterpret_cast<std::uintptr_t>(manager)};
    const std::uint64_t managerAt = reinterpret_cast<std::uintptr_t>(&managerArgument);
    c.SendCommand(0xFFFF950Au, &managerAt);
    // A null manager is the call that takes the manager away; the parameters and the draw record
    // are not sent again then.
    if (!manager) return;
    for (fzgl::S_EFFECT_PARAM_VALUE value : {fzgl::MakeEffectParamWord(11, fzgl::kParamFormatInteger, 60),
                                             fzgl::MakeEffectParamWord(15, fzgl::kParamFormatInteger, 0x80FF2040u),
                                             fzgl::MakeEffectParamWord(16, fzgl::kParamFormatInteger, 9),
                                             fzgl::MakeEffectParamF32(0, 2.5f)}) {
        const std::uint64_t at = reinterpret_cast<std::uintptr_t>(&value);
        // Each value goes out under two commands, so both receivers get the same four parameters.
        c.SendCommand(0xFFFF9506u, &at);
        c.SendCommand(0xFFFF9306u, &at);
    }
    alignas(8) std::uint8_t record[64];
    // A pattern without repeats: 37 is odd, so the 64 bytes 5, 42, 79 and so on all differ, and a
    // misplaced copy would show.
    for (std::uint32_t k = 0; k < sizeof record; ++k) record[k] = static_cast<std::uint8_t>(k * 37u + 5u);
    struct {
        std::uint32_t type, pad;
        std::uint8_t* record;
    } recordArgument{0, 0, record};
    const std::uint64_t recordAt = reinterpret_cast<std::uintptr_t>(&recordArgument);
    // The record is set first and read back second, into the same 64 bytes.
    c.SendCommand(0xFFFF9511u, &recordAt);
    c.SendCommand(0xFFFF9510u, &recordAt);
}

// Runs one object through its whole life short of the release. Per container it sets the manager,
// spawns, sends commands, warms up, starts the fade-out and steps; then it records a frame and
// works off the queued steps. The caller keeps the reference and releases it afterwards.
void PlayFuzzedObject(fzgl::CEffectObject* object) {
    const std::uint64_t on = 1;
    SFuzzProxies& proxies = EffectFuzzRig().proxies;
    for (std::uint32_t i = 0; i < object->GetContainerCount(); ++i) {
        fzgl::CEffectContainer& c = object->Container(i);
        // The cast matters: SFuzzProxies has two interface bases at different addresses, and the
        // command carries an untyped pointer. Passing the object's own address would hand over the
        // wrong base. The manager also has to be set before the spawns for new particles to get
        // proxies.
        CommandFuzzedElements(c, static_cast<fzgl::IParticleManager*>(&proxies));
        SpawnFuzzedParticles(c);
        CommandFuzzedEmitters(c);
        c.SendCommand(0x00000004u, &on);
        c.SendCommand(0xFFFF9401u, &on);
        c.SendCommand(0x00FF8000u, &on);
        c.SendCommand(0x01009301u, &on);
        // Forwarded through every element to the groups' force field items: a restart.
        std::uint8_t forward[16] = {};
        const std::uint32_t inner = 0xFF009401u;
        // The forwarded message has the inner command in its first four bytes and the address of
        // its argument slot at byte 8.
        std::memcpy(forward, &inner, 4);
        const std::uint64_t* innerArgument = &on;
        std::memcpy(forward + 8, &innerArgument, 8);
        const std::uint64_t forwardAt = reinterpret_cast<std::uintptr_t>(forward);
        c.SendCommand(0xFFFF9307u, &forwardAt);
        c.WarmUp();
        // The fade-out starts before the ten steps, so the steps cover a sixth of a second of
        // fading.
        c.BeginFadeOut();
        for (int step = 0; step < 10; ++step) {
            c.Step(1.0f / 60.0f);
            // The container is stepped directly and a step is also queued on the object, so both
            // ways of advancing are used.
            object->PushStep(1.0f / 60.0f);
        }
        // The manager leaves one container before the end: its proxies go at once.
        if (i == 0) CommandFuzzedElements(c, nullptr);
        (void)fzgl::IsEffectInstanceFinished(c);
        std::uint32_t live = 0, capacity = 0;
        c.GetParticleCounts(&live, &capacity);
    }
    RecordFuzzedFrame(object);
    for (std::uint32_t i = 0; i < object->GetContainerCount(); ++i) object->Container(i).SendCommand(0x00000001u, &on);
    // Commit comes before consume: queued steps are first made available and then used up.
    object->CommitSteps();
    object->ConsumeSteps();
    // Ten steps are pushed per container, yet the count must not be above 4.
    if (object->GetStepCount() > 4) __builtin_trap();
}

// Two records of 256 bytes: the first holds an engine pointer to the second at byte 0,
// an offset link to it at byte 8 and an embedded object at byte 16 (its table at 24).
struct alignas(16) SExpressionFuzzInput {
    std::uint8_t first[256];
    std::uint8_t second[256];
};

// Ignores the object and writes the known vector (0, 0.25, 0.5, 0.75).
void FuzzObjectVector(const void*, float* out) {
    for (int i = 0; i < 4; ++i) out[i] = 0.25f * static_cast<float>(i);
}

void FuzzEffectExpression(const std::uint8_t* data, std::size_t size) {
    // The first two entries are null and the vector operation sits at index 2, so a call through
    // another index would hit a null pointer.
    static const fzgl::ObjectVectorOp objectTable[3] = {nullptr, nullptr, FuzzObjectVector};
    static const fzgl::ExpressionInputShape second{256};
    static const fzgl::ExpressionInputLink pointerLinks[] = {{0, &second}};
    static const fzgl::ExpressionInputLink offsetLinks[] = {{8, &second}};
    static const std::uint32_t objects[] = {16};
    // Describes the input record to the verifier: 256 bytes, a pointer link at byte 0, an offset
    // link at byte 8 and an object at byte 16. It has to match what is stored below, because the
    // evaluator follows the links the verifier accepted.
    static const fzgl::ExpressionInputShape first{256, pointerLinks, 1, offsetLinks, 1, objects, 1};
    static SExpressionFuzzInput input = [] {
        SExpressionFuzzInput in{};
        for (int i = 0; i < 64; ++i) {
            // Float i is 0.5 * i - 3, so byte 40 (i = 10) holds 2. The links and the object table
            // are stored afterwards over the start of the first record.
            const float v = 0.5f * static_cast<float>(i) - 3.0f;
            std::memcpy(in.first + 4 * i, &v, 4);
            std::memcpy(in.second + 4 * i, &v, 4);
        }
        const void* p = in.second;
        std::memcpy(in.first, &p, sizeof p);
        fzgl::StoreRelativeLink(in.first + 8, in.second);
        const void* table = objectTable;
        std::memcpy(in.first + 24, &table, sizeof table);
        return in;
    }();
    static std::vector<std::uint32_t> words;
    // Whole words only, 4096 at most: up to three trailing bytes are ignored and a long input is
    // cut at 16 KiB.
    const std::size_t count = size / 4 < 4096 ? size / 4 : 4096;
    // The input is copied into a word vector because the fuzzer's bytes need not be aligned for
    // 32-bit reads.
    words.assign(count, 0);
    if (count) std::memcpy(words.data(), data, count * 4);
    const std::uint32_t* code = words.data();
    const void* end = code + count;
    fzgl::PrepareExpression();
    // Sixteen floats, enough for the largest result here, a matrix; vectors use the same buffer.
    alignas(16) float out[16];
    float cosine = 0.0f, sine = 0.0f;
    // Tries the same words as each root type in turn, counting up to Object, which therefore has
    // to stay the last enumerator. A type the verifier refuses is skipped and the next one is
    // tried.
    for (std::uint32_t t = 0; t <= static_cast<std::uint32_t>(fzgl::ExpressionType::Object); ++t) {
        const auto type = static_cast<fzgl::ExpressionType>(t);
        std::uint32_t used = 0;
        if (fzgl::VerifyEffectExpression(code, static_cast<std::uint32_t>(count), type, first, end, &used) !=
            fzgl::ExpressionVerifyResult::Ok)
            continue;
        // A fresh cursor for each type, since evaluating moves it forward.
        fzgl::ExpressionCursor cursor = code;
        switch (type) {
        case fzgl::ExpressionType::Scalar: (void)fzgl::EvaluateScalarNode(&cursor, &input); break;
        case fzgl::ExpressionType::Vector: (void)fzgl::EvaluateVectorNode(&cursor, &input, out); break;
        case fzgl::ExpressionType::Matrix: (void)fzgl::EvaluateMatrixNode(&cursor, &input, out); break;
        case fzgl::ExpressionType::AnglePair: fzgl::EvaluateAnglePairNode(&cursor, &input, &cosine, &sine); break;
        case fzgl::ExpressionType::RegisterStore: (void)fzgl::EvaluateRegisterStoreNode(&cursor, &input); break;
        case fzgl::ExpressionType::Object: (void)fzgl::EvaluateObjectNode(&cursor, &input); break;
        }
        // The evaluator walks exactly what the verifier parsed.
        if (cursor != code + used) __builtin_trap();
    }
}

// The bytes as a curve record: what verifies runs every operation of its kind.
void FuzzScalarCurve(const std::uint8_t* data, std::size_t size) {
    // Missing bytes are zero, but the verifier is told the real count, so it can refuse a record
    // that was cut short.
    alignas(16) std::uint8_t curve[fzgl::kScalarCurveRecordSize] = {};
    const std::size_t count = size < sizeof curve ? size : sizeof curve;
    if (count) std::memcpy(curve, data, count);
    if (!fzgl::VerifyScalarCurve(curve, static_cast<std::uint32_t>(count))) return;
    fzgl::CurveBegin(curve);
    float value = 1.0f;
    for (int step = 0; step < 8; ++step) {
        // Runs from -0.5 to 1.25 in steps of 0.25, so the curve is asked before 0, inside 0 to 1
        // and past 1.
        const float t = 0.25f * static_cast<float>(step) - 0.5f;
        // Each result is the next call's starting value, which lets curves that build on the
        // previous value gather state over the 16 evaluations.
        value = fzgl::CurveEvaluate(curve, value, t, 0.25f);
        value = fzgl::CurveEvaluateScaled(curve, value, t, 2.0f, 0.25f);
        (void)fzgl::CurveIsActive(curve, t);
    }
    fzgl::CurveEnd(curve);
}

// The bytes as a value operator record over a 256-byte record (both bases), with an
// engine pointer at byte 0 to a second record: what verifies begins, applies a few
// steps, answers its activity and ends.
void FuzzValueOperator(const std::uint8_t* data, std::size_t size) {
    static const fzgl::ExpressionInputShape second{256};
    static const fzgl::ExpressionInputLink pointerLinks[] = {{0, &second}};
    static const fzgl::ExpressionInputShape record{256};
    static std::vector<std::uint32_t> words;
    static SExpressionFuzzInput input;
    const std::size_t count = size / 4 < 4096 ? size / 4 : 4096;
    if (count == 0) return;
    words.assign(count, 0);
    std::memcpy(words.data(), data, count * 4);
    // The operator keeps run-time state inside its own record, so it needs this writable copy; the
    // fuzzer's input must not be changed.
    auto* op = reinterpret_cast<std::uint8_t*>(words.data());
    fzgl::ValueOperatorSite site;
    // Writes are allowed from byte 8 to byte 256. Bytes 0 to 7 hold the pointer to the second
    // record, and an operator that overwrote it would send later reads astray.
    site.destinationSize = site.writableEnd = 256;
    site.writableBegin = 8;
    site.source = &record;
    site.pointerLinks = pointerLinks;
    site.pointerLinkCount = 1;
    site.blockBegin = op;
    site.blockEnd = op + count * 4;
    std::uint32_t bytes = 0;
    if (!fzgl::VerifyValueOperator(op, site, &bytes)) return;
    // The verified size covers the record and whatever it contains, and it may not be larger than
    // the words that were copied.
    if (bytes > count * 4) __builtin_trap();
    // Refilled on each run because the operators write into the first record. The pointer is
    // stored after the loop, which would otherwise overwrite it. Float i is 0.25 * i - 2, so byte
    // 16 holds -1.
    for (int i = 0; i < 64; ++i) {
        const float v = 0.25f * static_cast<float>(i) - 2.0f;
        std::memcpy(input.first + 4 * i, &v, 4);
        std::memcpy(input.second + 4 * i, &v, 4);
    }
    const void* p = input.second;
    std::memcpy(input.first, &p, sizeof p);
    // The input bytes also fill the run-time fields, so these are cleared before Begin; otherwise
    // the operator would start from made-up state.
    fzgl::ClearValueOperatorRuntime(op);
    fzgl::BeginValueOperator(op);
    fzgl::BindOperator(op, nullptr);
    for (int step = 0; step < 4; ++step) {
        // Destination and source are the same record, so a step reads what earlier steps wrote.
        fzgl::ApplyOperator(op, input.first, input.first, 0.125f);
        (void)fzgl::IsOperatorActive(op, input.first, input.first);
    }
    fzgl::EndValueOperator(op);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Fetched first because building the rig installs the item families that the loads below
    // depend on.
    SEffectFuzzRig& rig = EffectFuzzRig();
    // An empty input may arrive as a null pointer. It is swapped for a valid address with the size
    // left at 0, so the readers below do not have to handle null.
    const std::uint8_t* bytes = data ? data : reinterpret_cast<const std::uint8_t*>("");
    // These three read the bytes without any file around them and work on copies, so the file
    // loads further down still see the input unchanged.
    FuzzEffectExpression(bytes, size);
    FuzzScalarCurve(bytes, size);
    FuzzValueOperator(bytes, size);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes, 0, size);
    fzgl::CEffectData* effect = fzgl::CEffectData::CreateEffectData(&stream, &rig.heap);
    // Attached again to go back to the start, since the first load has moved the stream.
    stream.Attach(bytes, 0, size);
    fzgl::CEffectObject* streamed = fzgl::CEffectObject::CreateFromStream(&stream, &rig.heap, nullptr);
    // Both paths see the same verifier: one may fail only where the other cannot build.
    if (streamed && !effect) __builtin_trap();
    fzgl::CEffectObject* object = effect ? fzgl::CEffectObject::CreateFromData(effect, &rig.heap, nullptr) : nullptr;
    // Destroyed before the object is cloned or played, so an object that still leaned on the
    // loaded data would be caught.
    if (effect) effect->Destroy();
    if (object) {
        // Cloned while the object is still unplayed. The original is then played and released
        // before the clone runs, which exposes storage the two should not share.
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
    // Runs after the releases: a block still in use means that a load, a clone or a play leaked,
    // also when the file was refused halfway.
    if (rig.heap.CountUsedBlocks() != 0) __builtin_trap();
    if (FuzzTexture().m_refCount != 1) __builtin_trap();
    if (rig.proxies.live != 0 || rig.proxies.attached != 0 || rig.proxies.refs != 0) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::EffectDataDesc desc;
    desc.effectFlags = 3;
    desc.containers.push_back(fixtures::MakeEffectContainer(2, {0.0f, 0.1f, 1.0f, 1}));
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    // The second child of the first container, which is why that container is made with two.
    auto& block = desc.containers[0].children[1].block;
    block.fadeMode = 2;
    block.fadeDuration = 0.5f;
    // Three warm-up steps of 0.25 make 0.75 of simulated time, longer than the fade duration of
    // 0.5.
    block.warmUpSteps = 3;
    block.warmUpStepTime = 0.25f;
    fixtures::ByteWriter body;
    body.U32(0x200).U32(4);
    block.items[fzgl::kElementTable] = {{0, body.View()}, {1, body.View()}};
    block.items[fzgl::kForceFieldTable] = {{1, body.View()}};
    desc.containers[1].children[0].block.items[fzgl::kEmitterTable] = {{0, body.View()}};
    seeds.push_back(fixtures::WriteEffectData(desc));
    seeds.push_back(fixtures::WriteEffectData({0x30303235u, 0, {fixtures::MakeEffectContainer(1)}}));
    // A description with its defaults and no containers added, the smallest file the writer makes.
    seeds.push_back(fixtures::WriteEffectData({}));

    // Expression streams: a curve over a linked field times a random range, and a vector
    // built from an object, a constant and a register store.
    auto words = [&seeds](std::initializer_list<std::uint32_t> list) {
        fixtures::ByteWriter w;
        for (const std::uint32_t v : list) w.U32(v);
        seeds.push_back(w.View());
    };
    // Float operands are written as their bits: 0x41200000 is 10, 0x3F800000 is 1, 0x41A00000 is
    // 20 and 0x3F000000 is 0.5. The link at byte 8 is the one in the fixed input record, and the
    // field at byte 40 behind it holds 2.
    words({fzgl::ScalarMultiply, fzgl::ScalarLinearCurve, fzgl::ScalarViaOffsetLink, 8, fzgl::ScalarField, 40, 2,
           0, 0x41200000u, 0x3F800000u, 0x41A00000u, fzgl::ScalarRandomRange, 0x3F800000u, 0x3F000000u});
    // A damped-then-damped curve record.
    words({44, 7, 0, 0, 0, 0x3F800000u, 0x40000000u, 0x3F800000u, 0x41200000u, 0x40800000u, 0});
    // Object offset 16 is where the fixed input record embeds its object. The closing words are
    // the bits of the vector (1, 0, 0, 1).
    words({fzgl::VectorAfterStore, fzgl::StoreVectorRegister0, fzgl::VectorCopy, fzgl::VectorConstant, 24,
           fzgl::VectorAdd, fzgl::VectorFromObject, fzgl::ObjectEmbedded, 16, fzgl::VectorRegister0, 0x3F800000u,
           0, 0, 0x3F800000u});

    // Emitters of every shape, spreading and following the container, and a burst item.
    for (std::int32_t kind = 0; kind < 12; ++kind) {
        fixtures::EffectDataDesc file;
        file.containers.push_back(fixtures::MakeEffectContainer(1));
        auto& items = file.containers[0].children[0].block.items;
        fixtures::ParticleEmitterDesc emitter;
        emitter.shape.kind = kind;
        emitter.rate = 20.0f + static_cast<float>(kind);
        // Odd shapes get 0x40, even ones 0x80, and each third one 0x100 as well: kind 3 has 0x151,
        // kind 4 has 0x91.
        emitter.flags = 0x11u | (kind % 2 ? 0x40u : 0x80u) | (kind % 3 == 0 ? 0x100u : 0u);
        emitter.backupShape = kind % 4 == 0 || kind == fzgl::TextureSource;
        // Kinds 1, 4, 7 and 10 use slot 0; the others have -1.
        emitter.slotA = kind % 3 == 1 ? 0 : -1;
        fixtures::EmissionSourceDesc source;
        source.flags = static_cast<std::uint32_t>(kind % 3) | 0x10u;
        source.rate = fixtures::ScalarRandomRangeCode(1.0f, 0.5f);
        source.param4 = fixtures::ScalarConstantCode(0.1f);
        source.inheritFactor = 0.5f;
        source.hasVelocityGenerator = kind % 2 == 0;
        // Takes effect for even kinds, whose generators become 3, 5, 7, 9, 0 and 2 for kinds 0 to
        // 10.
        source.velocityGenerator.kind = (kind + 3) % 11;
        emitter.sources.push_back(source);
        items[fzgl::kEmitterTable].push_back(fixtures::MakeParticleEmitter(emitter));
        // The burst item gets the same source as the emitter, so one source is emitted by both
        // item types in each file.
        items[fzgl::kBurstItemTable].push_back(fixtures::MakeBurstItem(source));
        items[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(fixtures::MakeMortalSpriteDesc(32)));
        seeds.push_back(fixtures::WriteEffectData(file));
    }

    // Sprite elements that load, and one seed for each refusal of the element checks.
    auto spriteFile = [](const fixtures::ParticleElementDesc& sprite) {
        fixtures::EffectDataDesc file;
        file.containers.push_back(fixtures::MakeEffectContainer(1));
        file.containers[0].children[0].block.items[fzgl::kElementTable] = {fixtures::MakeParticleElement(sprite)};
        return fixtures::WriteEffectData(file);
    };
    const fixtures::ParticleElementDesc atlas = fixtures::MakeAtlasSpriteDesc(16);
    seeds.push_back(spriteFile(atlas));
    // The history kinds (ribbon, line, blade) and a mesh with three distance levels, fed
    // by a burst: their histories, their culls and their draw callbacks run.
    {
        fixtures::EffectDataDesc file;
        file.containers.push_back(fixtures::MakeEffectContainer(1));
        auto& items = file.containers[0].children[0].block.items;
        for (std::int32_t kind : {4, 5, 6, 7}) {
            fixtures::ParticleElementDesc d = fixtures::MakeMortalKindDesc(kind, 8, 6);
            // Kind 7 is the mesh: three rising distances with one mesh index each, the last being
            // -1.
            if (kind == 7) {
                d.meshThresholds = {2.0f, 5.0f, 9.0f};
                d.meshIndices = {0, 1, -1};
            }
            items[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(d));
            fixtures::EmissionSourceDesc source;
            // The index of the element pushed just above, so each burst feeds its own kind. Taken
            // before that push, it would name the previous element.
            source.element = static_cast<std::int32_t>(items[fzgl::kElementTable].size() - 1);
            source.rate = fixtures::ScalarConstantCode(4.0f);
            source.param4 = fixtures::ScalarConstantCode(1.0f);
            items[fzgl::kBurstItemTable].push_back(fixtures::MakeBurstItem(source));
        }
        seeds.push_back(fixtures::WriteEffectData(file));
    }
    // Each call starts from a fresh copy of the atlas sprite, so edits do not add up. The edit is
    // a plain function pointer, which means the lambdas passed in cannot capture.
    auto vary = [&](void (*edit)(fixtures::ParticleElementDesc&)) {
        fixtures::ParticleElementDesc d = atlas;
        edit(d);
        seeds.push_back(spriteFile(d));
    };
    vary([](fixtures::ParticleElementDesc& d) { d.flags |= 0x180; d.lifeFlags = 1; d.blockCount = 0; });
    // Differs from the next seed in the rate alone, so the two show mode 3 with and without a
    // usable rate.
    vary([](fixtures::ParticleElementDesc& d) { d.pattern.mode = 3; d.pattern.rate = 2.0f; });
    vary([](fixtures::ParticleElementDesc& d) { d.pattern.mode = 3; d.pattern.rate = 0.0f; });
    vary([](fixtures::ParticleElementDesc& d) { d.pattern.frames.clear(); });
    vary([](fixtures::ParticleElementDesc& d) { d.kind = 1; });
    vary([](fixtures::ParticleElementDesc& d) { d.flags |= 0x200; });
    // 65536, one more than a 16-bit count can hold.
    vary([](fixtures::ParticleElementDesc& d) { d.capacity = 0x10000; });
    vary([](fixtures::ParticleElementDesc& d) { d.blockCount = 0x1000; });
    // An odd size, while the offset 126 two seeds below is not a multiple of four; both probe
    // alignment.
    vary([](fixtures::ParticleElementDesc& d) { d.particleSize = 63; });
    vary([](fixtures::ParticleElementDesc& d) { d.attributes.push_back({9, 16}); });
    vary([](fixtures::ParticleElementDesc& d) { d.attributes.push_back({36, 126}); });
    vary([](fixtures::ParticleElementDesc& d) { d.program.push_back({19, 0}); });
    vary([](fixtures::ParticleElementDesc& d) { d.program.push_back({10, 0}); });
    // Replaces the whole program, where the two seeds before it append one step to a working
    // program.
    vary([](fixtures::ParticleElementDesc& d) { d.program = {{0, 2}}; });
    vary([](fixtures::ParticleElementDesc& d) {
        d.attributes = {{1, 48}, {36, 116}, {37, 120}, {27, 124}};
        d.program = {{0, 0}, {10, 0}, {10, 1}, {4, 0}, {6, 0}};
    });
    // Value operators: one record of each family, some wrapped, and effects whose
    // emitters and sprites carry them.
    const fixtures::Bytes ramp = fixtures::ScalarCurveRecord(2, {0, 1, 0.5f, 1.0f});
    // Written operator first: add a constant to the sine of the field at byte 8, with the constant
    // 1 last. The result stays between 0 and 2. Byte 8 is also the first byte that
    // FuzzValueOperator lets an operator write.
    fixtures::ExpressionAssembler pulse;
    pulse.Scalar(fzgl::ScalarAddConstant).Scalar(fzgl::ScalarSin).Field(8).F32(1.0f);
    fixtures::ExpressionAssembler rate;
    rate.Matrix(fzgl::MatrixCopy).MatrixConstant({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4});
    // The wrapper entries hold a complete operator record inside their own, so the verifier has to
    // follow the nesting.
    const fixtures::Bytes records[] = {
        fixtures::CurveOperator(12, 16, 20, 24, 28, 2.0f, ramp),
        fixtures::KeyOperator(16, 16, 20, 24, 1.0f, {{0.0f, 1.0f}, {0.5f, 2.0f}}),
        fixtures::ExpressionOperator(4, 16, pulse.Finish()),
        fixtures::ExpressionOperator(20, 64, rate.Finish()),
        fixtures::WrapperOperator(7, 12, fixtures::CurveOperator(1, 16, 20, 24, 0, 0, ramp)),
        fixtures::WrapperOperator(22, 64, fixtures::ExpressionOperator(4, 16, pulse.Finish())),
        fixtures::WrapperOperator(28, 0, fixtures::ExpressionOperator(6, 16, pulse.Finish())),
    };
    // Pushed bare, without an effect file around them, because FuzzValueOperator reads an operator
    // from the first byte of the input.
    for (const fixtures::Bytes& r : records) seeds.push_back(r);
    fixtures::EffectDataDesc animated;
    animated.containers.push_back(fixtures::MakeEffectContainer(1));
    // This emitter is reused by the later files, and groupFile holds a reference to it. A change
    // here alters those seeds too, including the three operators added below.
    fixtures::ParticleEmitterDesc emitter;
    emitter.rate = 30.0f;
    fixtures::EmissionSourceDesc source;
    source.rate = fixtures::ScalarConstantCode(1.0f);
    source.param4 = fixtures::ScalarConstantCode(0.5f);
    emitter.sources.push_back(source);
    emitter.operators.push_back(fixtures::ExpressionOperator(4, 32, pulse.Finish()));
    emitter.operators.push_back(fixtures::CurveOperator(0, 108, 8, 0, 0, 0, fixtures::ScalarCurveRecord(0, {0, 1, 30, -30})));
    emitter.operators.push_back(fixtures::WrapperOperator(25, 128, fixtures::ExpressionOperator(4, 80, pulse.Finish())));
    fixtures::ParticleElementDesc sprite = fixtures::MakeMortalSpriteDesc(32);
    sprite.lifeFlags = 3;
    sprite.operators.push_back(fixtures::CurveOperator(1, 52, 108, 104, 0, 0, ramp));
    sprite.operators.push_back(fixtures::WrapperOperator(7, 51, fixtures::CurveOperator(1, 116, 108, 104, 0, 0, ramp)));
    auto& items = animated.containers[0].children[0].block.items;
    items[fzgl::kEmitterTable].push_back(fixtures::MakeParticleEmitter(emitter));
    items[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(sprite));
    seeds.push_back(fixtures::WriteEffectData(animated));

    // A sprite tested against a wrapping area with a mask, and one falling under gravity
    // against a drag expression.
    fixtures::EffectDataDesc moving;
    moving.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleElementDesc wrapped = fixtures::MakeMortalSpriteDesc(16);
    // Raised to make room for the attribute added at byte 128.
    wrapped.particleSize = 176;
    wrapped.attributes.push_back({6, 128});
    wrapped.program.push_back({1, 1});
    fixtures::EmitterShapeDesc box;
    box.kind = 1;
    box.inputs = {2, 2, 2};
    wrapped.area = fixtures::ParticleAreaRecord(4, 1, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1}, box);
    fixtures::ParticleElementDesc falling = fixtures::MakeMortalSpriteDesc(16);
    // The three attributes added below lie 16 bytes apart, at 128, 144 and 160, and the last one
    // ends at 176.
    falling.particleSize = 176;
    falling.attributes.push_back({9, 128});
    falling.attributes.push_back({10, 144});
    falling.attributes.push_back({28, 160});
    falling.program.push_back({1, 1});
    falling.program.push_back({5, 1});
    fixtures::ExpressionAssembler drag;
    // Scales the vector at byte 144 of the particle by -1.5, so (0, -4, 0) becomes a push of (0,
    // 6, 0). The 144 must match the offset of attribute 10 above.
    drag.Vector(fzgl::VectorScaleConstant).Vector(fzgl::VectorField).U32(144).F32(-1.5f);
    falling.motion = fixtures::IntegrateMotion({fixtures::GravityForce(0, -9.8f, 0), fixtures::ExpressionForce(drag.Finish())});
    auto& movingItems = moving.containers[0].children[0].block.items;
    movingItems[fzgl::kEmitterTable].push_back(fixtures::MakeParticleEmitter(emitter));
    movingItems[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(wrapped));
    movingItems[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(falling));
    {
        // Proxied particles: a box that follows the falling sprite's matrix, a sphere that
        // follows the wrapped one's position.
        fixtures::EffectDataDesc proxied;
        proxied.containers.push_back(fixtures::MakeEffectContainer(1));
        fixtures::ParticleElementDesc boxed = falling;
        // The base layout ends at 176. The added attributes run from there, and the 64-byte matrix
        // at 192 ends at 256.
        boxed.particleSize = 256;
        boxed.attributes.insert(boxed.attributes.end(), {{58, 176}, {59, 184}, {60, 188}, {5, 192}});
        boxed.proxy = fixtures::WriteProxyDescription(3, 1, 2, 0, 96);
        fixtures::ParticleElementDesc sphered = wrapped;
        sphered.particleSize = 208;
        sphered.attributes.insert(sphered.attributes.end(), {{58, 176}, {59, 184}, {60, 188}});
        sphered.proxy = fixtures::WriteProxyDescription(4, 5, 6, 1, 48);
        auto& proxiedItems = proxied.containers[0].children[0].block.items;
        proxiedItems[fzgl::kEmitterTable].push_back(fixtures::MakeParticleEmitter(emitter));
        proxiedItems[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(boxed));
        proxiedItems[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(sphered));
        seeds.push_back(fixtures::WriteEffectData(proxied));
    }
    // Keeps the falling sprite's layout and program and swaps just the motion for one that reads a
    // force field.
    fixtures::ParticleElementDesc swirling = falling;
    std::size_t link = 0;
    // Writes into link where the motion refers to its field, so it has to run before the next line
    // uses that value. The vortex item pushed below is the one force field in this file.
    swirling.motion = fixtures::FieldValueMotion(&link);
    swirling.motionFieldLinks = {{link, 0}};
    movingItems[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(swirling));
    movingItems[fzgl::kForceFieldTable].push_back(fixtures::MakeVortexFieldItem(0.6f, 0.5f, 1.0f));
    // A spinning body: a motion with rotation (kind 9) over no motion, its rigid-body
    // rotation (kind 13) under one constant torque.
    fixtures::ParticleElementDesc spinning = fixtures::MakeMortalSpriteDesc(16);
    // Two 64-byte matrices at 128 and 192, then the attributes at 256 and 272, end at 304.
    spinning.particleSize = 304;
    spinning.attributes.push_back({7, 128});
    spinning.attributes.push_back({8, 192});
    spinning.attributes.push_back({11, 256});
    spinning.attributes.push_back({16, 272});
    // The motion tree is laid out by hand as records that begin with their own size and then their
    // kind. The sizes 36, 24, 16 and 32 put the records at bytes 0, 36, 60 and 76.
    fixtures::ByteWriter tree;
    tree.U32(36).I32(9).U64(0).U32(20).U32(0).U32(0).U32(0).I32(0); // rotation at 36, motion at 60
    // Links count from their own position. The word at 32 gets 28 and so leads to 60, just as the
    // 20 written at byte 16 leads to 36.
    tree.PatchU32(32, 60 - 32);
    tree.U32(24).I32(13).U64(0).U32(1).U32(4);                     // 36: one torque right behind
    tree.U32(16).I32(3).U64(0);                                    // 60: no motion
    tree.U32(32).I32(0).U64(0).F32(0).F32(2).F32(0).F32(0);        // 76: constant torque
    // The torque link at byte 56 becomes 20 and leads to 76. It is written as 4 at first because
    // the record at 60 comes in between.
    tree.PatchU32(56, 76 - 56);
    spinning.motion = tree.Take();
    movingItems[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(spinning));
    seeds.push_back(fixtures::WriteEffectData(moving));
    // Tumbling debris: gravity and noise under a rigid body spun by a constant torque
    // against damping; and a swirl force over a field object turned by the field frame.
    fixtures::EffectDataDesc tumbling;
    tumbling.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleElementDesc debris = falling;
    // Matrices at 176 and 240 and the attributes at 304 and 320 fill the particle up to 336.
    debris.particleSize = 336;
    debris.attributes.insert(debris.attributes.end(), {{3, 108}, {7, 176}, {8, 240}, {11, 304}, {16, 320}});
    debris.program.insert(debris.program.end(), {{1, 9}, {12, 8}, {3, 2}, {8, 0}});
    // These three floats fall inside the attribute placed at byte 320, so they have to move with
    // it.
    debris.templateFloats = {{320, 0.02f}, {324, 0.05f}, {328, 0.08f}};
    debris.motion = fixtures::RigidBodyMotion(
        fixtures::IntegrateMotion({fixtures::GravityForce(0, -9.8f, 0), fixtures::NoiseForce(3, 2.0f, 3.0f)}),
        {fixtures::TorqueRecord(0, 0, 0.2f, 0.08f, 0), fixtures::TorqueRecord(2, 0.02f, 0.02f, 0.02f, 0)});
    fixtures::ParticleElementDesc turned = falling;
    turned.particleSize = 256;
    turned.attributes.insert(turned.attributes.end(), {{6, 176}, {13, 192}, {30, 168}});
    turned.program.push_back({1, 1});
    std::size_t turnedLink = 0;
    // Gives a motion whose force record starts at byte 24. The two edits below change kind words,
    // which sit four bytes into a record, after its size: byte 28 for the force, byte 48 for the
    // field.
    turned.motion = fixtures::FieldValueMotion(&turnedLink);
    fzgl::SetEffectU32(turned.motion.data() + 24 + 4, 6);      // the force: a swirl
    fzgl::SetEffectU32(turned.motion.data() + 24 + 20 + 4, 2); // its field at the spawn point, by the frame
    turned.motionFieldLinks = {{turnedLink, 0}};
    auto& tumblingItems = tumbling.containers[0].children[0].block.items;
    tumblingItems[fzgl::kEmitterTable].push_back(fixtures::MakeParticleEmitter(emitter));
    tumblingItems[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(debris));
    tumblingItems[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(turned));
    tumblingItems[fzgl::kForceFieldTable].push_back(fixtures::MakeVortexFieldItem(0.6f, 0.5f, 1.0f));
    seeds.push_back(fixtures::WriteEffectData(tumbling));
    // Every other CPU kind with its layout, and the refusals of their own fields.
    for (std::int32_t kind : {2, 4, 5, 6, 7, 9}) seeds.push_back(spriteFile(fixtures::MakeMortalKindDesc(kind, 16, 4)));
    // Like vary, but starting from a fresh element of the given kind, so that fields belonging to
    // that kind can be spoiled one seed at a time.
    auto varyKind = [&](std::int32_t kind, void (*edit)(fixtures::ParticleElementDesc&)) {
        fixtures::ParticleElementDesc d = fixtures::MakeMortalKindDesc(kind, 16, 4);
        edit(d);
        seeds.push_back(spriteFile(d));
    };
    varyKind(4, [](fixtures::ParticleElementDesc& d) { d.trailSamples = 0; });
    varyKind(6, [](fixtures::ParticleElementDesc& d) { d.trailSamples = 9; });
    // The second pattern gets the same empty frame list that was tried on the first one above.
    varyKind(4, [](fixtures::ParticleElementDesc& d) { d.secondPattern.frames.clear(); });
    varyKind(7, [](fixtures::ParticleElementDesc& d) { d.program.push_back({1, 13}); d.attributes.push_back({12, 96}); });
    varyKind(9, [](fixtures::ParticleElementDesc& d) { d.program = {{0, 7}}; });
    varyKind(2, [](fixtures::ParticleElementDesc& d) {
        d.attributes = {{10, 96}, {11, 112}, {18, 32}};
        d.program = {{2, 2}, {3, 0}, {19, 1}};
    });
    // The kind is changed after the element was built, so the layout is still that of kind 4.
    // Kinds 3 and 8 are missing from the list of CPU kinds above.
    varyKind(4, [](fixtures::ParticleElementDesc& d) { d.kind = 3; });
    varyKind(4, [](fixtures::ParticleElementDesc& d) { d.kind = 8; });

    // Groups fed by an emitter: carriers throwing sparks, emitter groups laying chains
    // with a path, a carrier of both; and one seed for each refusal of the tree check.
    auto groupFile = [&emitter](const fixtures::GroupElementDesc& group) {
        fixtures::EffectDataDesc file;
        file.containers.push_back(fixtures::MakeEffectContainer(1));
        auto& groupItems = file.containers[0].children[0].block.items;
        // The group sits in the element table like any sprite, so the shared emitter can feed it
        // directly.
        groupItems[fzgl::kEmitterTable].push_back(fixtures::MakeParticleEmitter(emitter));
        groupItems[fzgl::kElementTable].push_back(fixtures::MakeGroupElement(group));
        return fixtures::WriteEffectData(file);
    };
    const fixtures::GroupElementDesc carrier = fixtures::MakeSparkCarrierDesc(4, 30.0f, 0.2f);
    const fixtures::GroupElementDesc chains = fixtures::MakeChainGroupDesc(4, 20.0f, 0.3f);
    seeds.push_back(groupFile(carrier));
    seeds.push_back(groupFile(chains));
    fixtures::GroupElementDesc nested = carrier;
    // The sprite children go and two groups take their place, one throwing sparks and one laying
    // chains.
    nested.children.clear();
    nested.groupChildren = {carrier, chains};
    // A second source is needed because each source feeds one child: the copy is pointed at child
    // 1, and the record then targets both sources.
    nested.sources.push_back(nested.sources[0]);
    nested.sources[1].element = 1;
    nested.records[0].targets = {0, 1};
    seeds.push_back(groupFile(nested));
    // The base is passed in, so spark carriers and chain groups share one helper; the copy keeps
    // each edit out of the next seed.
    auto varyGroup = [&](const fixtures::GroupElementDesc& base, void (*edit)(fixtures::GroupElementDesc&)) {
        fixtures::GroupElementDesc g = base;
        edit(g);
        seeds.push_back(groupFile(g));
    };
    varyGroup(carrier, [](fixtures::GroupElementDesc& g) { g.records[0].flags |= 0x40 | 0x80 | 0x100 | 0x20; });
    varyGroup(carrier, [](fixtures::GroupElementDesc& g) { g.sources[0].flags = 2 | 0x10; g.sources[0].inheritFactor = 0.5f; });
    // Moves the record to state 1 and changes nothing else. The next seed also sets two amounts
    // and adds a second record, so that states 0 and 1 are both used.
    varyGroup(carrier, [](fixtures::GroupElementDesc& g) { g.records[0].stateIndex = 1; });
    varyGroup(carrier, [](fixtures::GroupElementDesc& g) { g.amounts.assign(2, 5.0f); g.records.push_back(g.records[0]); g.records[1].stateIndex = 1; });
    varyGroup(carrier, [](fixtures::GroupElementDesc& g) { g.records[0].flags |= 0x200; });
    varyGroup(carrier, [](fixtures::GroupElementDesc& g) { g.sources[0].element = 1; });
    varyGroup(carrier, [](fixtures::GroupElementDesc& g) { g.amounts.assign(3, 1.0f); });
    varyGroup(chains, [](fixtures::GroupElementDesc& g) { g.pathCapacity = 1; });
    varyGroup(chains, [](fixtures::GroupElementDesc& g) { g.children[0] = fixtures::MakeAtlasSpriteDesc(8); });
    // Assigns the flags outright to 0x242, dropping what the chain group had, where the carrier
    // seeds above add bits to the existing ones.
    varyGroup(chains, [](fixtures::GroupElementDesc& g) { g.records[0].flags = 2 | 0x200 | 0x40; });
    // Force field items the groups keep and route commands to; one that is no composite.
    varyGroup(carrier, [](fixtures::GroupElementDesc& g) {
        g.fields = {fixtures::MakeVortexFieldItem(1.0f, 0.5f, 1.0f), fixtures::MakeVortexFieldItem(0.5f, 1.0f, 2.0f)};
    });
    varyGroup(chains, [](fixtures::GroupElementDesc& g) { g.fields = {fixtures::MakeVortexFieldItem(1.0f, 0.5f, 1.0f)}; });
    varyGroup(carrier, [](fixtures::GroupElementDesc& g) {
        // Built as a vortex and then relabelled, so the item keeps a vortex's contents under the
        // kind of a uniform field.
        g.fields = {fixtures::MakeVortexFieldItem(1.0f, 0.5f, 1.0f)};
        g.fields[0].kind = fzgl::UniformField;
    });
}
