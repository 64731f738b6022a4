// Particle proxies with a recording proxy service and particle manager: made at spawn,
// moved with the particle, dropped on death, on state bit 5, on a manager change, at
// reset and at release; the element's slot in the particle manager table.
#include "engine/effect/element/ParticleProxy.h"

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/ElementCommands.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/element/ParticleManagerTable.h"
#include "engine/effect/element/ProxyShape.h"
#include "engine/math/MathMatrix.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/element/ElementTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace fzgl {
namespace {

// Sprite particles of 256 bytes: handle (58) at 112, copied values (59, 60) at 120 and
// 124, position (6) at 128, world matrix (5) at 144.
constexpr std::uint32_t kProxyParticleSize = 256;
// The handle takes 8 bytes (112 to 119), the two values 4 each, the position 16 (128 to 143) and
// the matrix 64 (144 to 207), so nothing overlaps and all of it fits in the 256 bytes.
constexpr std::int32_t kHandleAt = 112, kValueA = 120, kValueB = 124, kProxyPositionAt = 128, kWorldAt = 144;

// Logs each call as a short string, so a test can compare a whole sequence at once. The manager
// below keeps a separate list, so an order is only visible within one recorder.
struct ProxyRecordingService final : IParticleProxyService {
    std::vector<std::string> calls;
    std::uint64_t serial = 0;
    std::uint64_t Made(const char* what, std::uint32_t index) {
        calls.push_back(std::string("make ") + what);
        // The shift binds before the OR: the slot index lands in the top byte and the serial below
        // it. Serial 2 in slot 9 gives 0x0900000000000002. Counting starts at 1, so even slot 0
        // yields a handle other than 0, the value that means no proxy.
        return ++serial | std::uint64_t{index} << 56;
    }
    std::uint64_t CreateBoxProxy(const std::uint8_t*, std::uint32_t i) override { return Made("box", i); }
    std::uint64_t CreateSphereProxy(const std::uint8_t*, std::uint32_t i) override { return Made("sphere", i); }
    std::uint64_t CreateAxialProxyA(const std::uint8_t*, std::uint32_t i) override { return Made("axial", i); }
    std::uint64_t CreateAxialProxyB(const std::uint8_t*, std::uint32_t i) override { return Made("axial", i); }
    // The mask cuts off the slot byte, so the expected strings show the serial alone.
    void FreeProxy(std::uint64_t h) override { calls.push_back("free " + std::to_string(h & 0xFFFF)); }
    void RegisterProxy(std::uint64_t h, std::uint64_t a, std::uint64_t b, std::uint8_t*) override {
        calls.push_back("register " + std::to_string(h & 0xFFFF) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    float lastPosition[4] = {};
    float lastTranslation[3] = {};
    float lastRotation[4] = {};
    void SetProxyPosition(std::uint64_t, const float* p) override {
        calls.push_back("position");
        std::memcpy(lastPosition, p, sizeof lastPosition);
    }
    void SetProxyTransform(std::uint64_t, const float* t, const float* q) override {
        calls.push_back("transform");
        std::memcpy(lastTranslation, t, sizeof lastTranslation);
        std::memcpy(lastRotation, q, sizeof lastRotation);
    }
};

// The count starts at 0 rather than 1, so it shows just the references the element holds.
struct ProxyRecordingManager final : IParticleManager {
    std::int32_t refs = 0;
    std::vector<std::string> calls;
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void AttachProxy(std::uint64_t h) override { calls.push_back("attach " + std::to_string(h & 0xFFFF)); }
    void DetachProxy(std::uint64_t h) override { calls.push_back("detach " + std::to_string(h & 0xFFFF)); }
};

// An element with one proxy description, ready to spawn, plus its table and recorders. Members are
// built in declaration order: the effect heap has to stand before the source region that is
// created from it.
struct ProxyRig {
    effecttest::EffectHeap heap;
    std::vector<std::uint8_t> tableMemory = std::vector<std::uint8_t>(64u << 10);
    CSafeMemoryAllocator tableHeap;
    CEffectParticleManagerTable* table = nullptr;
    SBlockHeader* source = CreateLockedRegion(&heap.heap, 1u << 16);
    elementtest::ElementImage image;
    ProxyRecordingService service;
    ProxyRecordingManager manager;
    std::uint32_t descAt = 0;

    explicit ProxyRig(ProxyShapeKind shape = ProxyBox, bool world = true) {
        tableHeap.Initialize(tableMemory.data(), tableMemory.size(), 4, 4, 20);
        table = AcquireParticleManagerTable(&tableHeap);
        std::vector<std::pair<std::uint32_t, std::int32_t>> attributes = {
            {58, kHandleAt}, {59, kValueA}, {60, kValueB}, {6, kProxyPositionAt}};
        // Without attribute 5 the particle has no world matrix, and its proxy is moved by position
        // instead.
        if (world) attributes.push_back({5, kWorldAt});
        image = elementtest::MakeElement(0, kProxyParticleSize, attributes, {});
        // The proxy description after the record: id 7, values 0x11 and 0x22, the shape.
        descAt = static_cast<std::uint32_t>((image.bytes.size() + 7) & ~std::size_t{7});
        // Room for the 16 bytes ahead of the shape and 96 for the shape itself. Resizing may move
        // the buffer, so the description and element pointers are taken only afterwards.
        image.bytes.resize(descAt + 16 + 96, 0);
        std::uint8_t* desc = image.bytes.data() + descAt;
        SetEffectU32(desc + 4, 7);
        SetEffectU32(desc + 8, 0x11);
        SetEffectU32(desc + 12, 0x22);
        ConstructProxyShape(desc + 16, shape);
        std::uint8_t* e = E();
        // The link counts from its own field, not from the element's start: field offset plus
        // stored value comes out at descAt.
        SetEffectU32(e + element::kProxyLink, descAt - element::kProxyLink);
        // Zero is a valid slot, so an element without one has to carry the explicit none value.
        SetEffectU32(e + element::kManagerIndex, kNoParticleManager);
        SetEffectU32(e + element::kFlags, element::kFlagPlaying | element::kFlagArmed);
        SetEffectU32(e + element::kBlockCapacity, 8);
        SetEffectU32(e + element::kBlockCount, 1);
        ParticleElementOpTable[0].createResources(e, &heap.heap);
        SetElementPointer(e, element::kMemorySource, source);
        SetParticleProxyService(&service);
    }
    // The global service pointer is cleared first because it points at a member of this rig. The
    // table is released after the element's resources and while its heap, also a member, still
    // exists.
    ~ProxyRig() {
        SetParticleProxyService(nullptr);
        ParticleElementOpTable[0].releaseResources(E());
        ReleaseRegion(source);
        ReleaseParticleManagerTable(table);
    }
    std::uint8_t* E() { return image.Element(); }
    // Sends base command 10 with selector 0, which sets the manager; selectors 1 and 2 set the
    // parameters A and B. The handler takes the address of a pointer to the argument, hence the
    // extra variable. A null manager lets the current one go.
    void SetManager(void* m) {
        struct {
            std::uint32_t which, pad;
            std::uint64_t value;
        } argument{0, 0, reinterpret_cast<std::uintptr_t>(m)};
        void* slot = &argument;
        HandleBaseCommand(E(), 10, &slot);
    }
    std::uint8_t* Spawn() { return SpawnParticle(E(), nullptr, nullptr, nullptr, nullptr, 0.0f); }
    static std::uint64_t Handle(std::uint8_t* p) { return EffectU64(p + kHandleAt); }
};

TEST(ParticleProxy, MadeAtSpawnWithTheTableIndexAndDroppedOnDeath) {
    ProxyRig rig;
    // Without a manager nothing is made.
    std::uint8_t* bare = rig.Spawn();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(ProxyRig::Handle(bare), 0u);
    // Parameters A and B travel with every registration.
    struct {
        std::uint32_t which, pad;
        std::uint64_t value;
    } param{1, 0, 5};
    void* slot = &param;
    HandleBaseCommand(rig.E(), 10, &slot);
    // The slot variable still points at this struct, so refilling it is enough for the second
    // command.
    param = {2, 0, 6};
    HandleBaseCommand(rig.E(), 10, &slot);
    rig.SetManager(&rig.manager);
    EXPECT_EQ(rig.manager.refs, 1);
    EXPECT_EQ(EffectU32(rig.E() + element::kManagerIndex), 0u) << "the lowest free slot";
    EXPECT_EQ(ElementOps(rig.E()).getProxyId(rig.E()), 7u);
    EXPECT_EQ(ElementOps(rig.E()).hasParticleManager(rig.E()), 1u);
    std::uint8_t* p = rig.Spawn();
    ASSERT_NE(p, nullptr);
    const std::uint64_t handle = ProxyRig::Handle(p);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(GetParticleManager(rig.table, handle), rig.E()) << "the handle leads back to its element";
    EXPECT_EQ(ParticleLinks(p)->state >> 8, 0u);
    EXPECT_EQ(EffectU32(p + kValueA), 0x11u);
    EXPECT_EQ(EffectU32(p + kValueB), 0x22u);
    // One proxy is made although two particles live: setting a manager does not serve the
    // particles already there. Parameters 5 and 6 had to be sent before the spawn to appear in
    // this registration.
    EXPECT_EQ(rig.service.calls, (std::vector<std::string>{"make box", "register 1 5 6", "transform"}));
    EXPECT_EQ(rig.manager.calls, (std::vector<std::string>{"attach 1"}));
    // Making them all again leaves the one that has a handle, moving it.
    CreateAllParticleProxies(rig.E());
    EXPECT_EQ(ProxyRig::Handle(p), handle);
    // The second proxy gets serial 2 and shares the top byte, as both particles belong to the same
    // element and so to the same slot.
    EXPECT_EQ(ProxyRig::Handle(bare), 2u | (handle & 0xFF00000000000000ull)) << "the older particle gets one now";
    // Death: detached, freed.
    rig.service.calls.clear();
    rig.manager.calls.clear();
    FreeParticle(rig.E(), p, ElementFirstBlock(rig.E()));
    EXPECT_EQ(rig.manager.calls, (std::vector<std::string>{"detach 1"}));
    // Only the dead particle's proxy goes; number 2, held by the older particle, is untouched.
    EXPECT_EQ(rig.service.calls, (std::vector<std::string>{"free 1"}));
}

TEST(ParticleProxy, MovedByMatrixOrPositionAndDroppedOnStateBitFive) {
    for (const bool world : {true, false}) {
        // A new rig for each pass restarts the serial, so the proxy is number 1 both times.
        ProxyRig rig(ProxySphere, world);
        // The manager has to be set before the spawn, or the particle would get no handle and
        // there would be nothing to move.
        rig.SetManager(&rig.manager);
        std::uint8_t* p = rig.Spawn();
        ASSERT_NE(p, nullptr);
        // The sphere's local place (its centre) then the particle's: a turn by 90 degrees
        // about z and a move to (10, 0, 0).
        std::uint8_t* shape = rig.image.bytes.data() + rig.descAt + 16;
        const float centre[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        // The centre lies 16 bytes into the shape, which itself follows the 16 leading bytes of
        // the description.
        std::memcpy(shape + 16, centre, sizeof centre);
        Matrix44 m;
        Matrix44Identity(&m);
        // Points are row vectors and row 3 holds the move. The centre (1, 0, 0) picks out row 0,
        // which is (0, 1, 0), and adding (10, 0, 0) gives the (10, 1, 0) expected below.
        m.m[0][0] = 0.0f, m.m[0][1] = 1.0f, m.m[1][0] = -1.0f, m.m[1][1] = 0.0f;
        m.m[3][0] = 10.0f;
        // In the pass without the matrix attribute these bytes still lie inside the particle, and
        // the update has to ignore them.
        std::memcpy(p + kWorldAt, &m, sizeof m);
        const float position[4] = {3.0f, 4.0f, 5.0f, 1.0f};
        std::memcpy(p + kProxyPositionAt, position, sizeof position);
        rig.service.calls.clear();
        UpdateParticleProxy(rig.E(), p);
        if (world) {
            // The position attribute is present in this pass too; the matrix takes precedence and
            // there is a single move.
            ASSERT_EQ(rig.service.calls, (std::vector<std::string>{"transform"}));
            EXPECT_NEAR(rig.service.lastTranslation[0], 10.0f, 1e-5f);
            EXPECT_NEAR(rig.service.lastTranslation[1], 1.0f, 1e-5f) << "the centre turned with the particle";
            // A 90 degree turn about z has the quaternion z part sin(45°) = 0.7071068. The sign is
            // dropped because q and -q are the same rotation.
            EXPECT_NEAR(std::abs(rig.service.lastRotation[2]), 0.7071068f, 1e-5f);
        } else {
            ASSERT_EQ(rig.service.calls, (std::vector<std::string>{"position"}));
            EXPECT_EQ(rig.service.lastPosition[1], 4.0f);
        }
        // 0x20 is bit 5. The next update frees the proxy instead of moving it, and zeroes the
        // handle so that it no longer names a freed proxy.
        ParticleLinks(p)->state |= 0x20;
        rig.service.calls.clear();
        UpdateParticleProxy(rig.E(), p);
        EXPECT_EQ(rig.service.calls, (std::vector<std::string>{"free 1"}));
        EXPECT_EQ(ProxyRig::Handle(p), 0u);
    }
}

TEST(ParticleProxy, AManagerChangeAResetAndTheReleaseDropThem) {
    ProxyRig rig;
    // Declared after the rig and therefore destroyed before it, so the element must have dropped
    // this manager by the end of the test. ReleaseElementProxies does that.
    ProxyRecordingManager other;
    rig.SetManager(&rig.manager);
    std::uint8_t* p = rig.Spawn();
    ASSERT_NE(ProxyRig::Handle(p), 0u);
    // The same manager again: the proxies go, the slot is kept, nothing new is made.
    rig.service.calls.clear();
    rig.SetManager(&rig.manager);
    EXPECT_EQ(rig.manager.refs, 1);
    EXPECT_EQ(rig.service.calls, (std::vector<std::string>{"free 1"}));
    EXPECT_EQ(ProxyRig::Handle(p), 0u);
    EXPECT_EQ(EffectU32(rig.E() + element::kManagerIndex), 0u);
    // Setting a manager only drops proxies; this separate call makes new ones. The serial runs on,
    // so the particle now holds number 2.
    CreateAllParticleProxies(rig.E());
    ASSERT_NE(ProxyRig::Handle(p), 0u);
    // Another manager: the old one is detached and let go.
    rig.SetManager(&other);
    EXPECT_EQ(rig.manager.refs, 0);
    EXPECT_EQ(other.refs, 1);
    // Proxy 2 is detached from the manager it was attached to, not from the new one.
    EXPECT_EQ(rig.manager.calls.back(), "detach 2");
    CreateAllParticleProxies(rig.E());
    // A reset drops the proxies but keeps the slot.
    ResetElement(rig.E());
    EXPECT_EQ(other.calls, (std::vector<std::string>{"attach 3", "detach 3"}));
    // The element is still found at index 0, so proxies made after the reset carry the same top
    // byte.
    EXPECT_EQ(FindParticleManager(rig.table, rig.E()), 0u);
    // The release drops the slot and the manager.
    std::uint8_t* q = rig.Spawn();
    ASSERT_NE(ProxyRig::Handle(q), 0u);
    ReleaseElementProxies(rig.E());
    EXPECT_EQ(other.refs, 0);
    EXPECT_EQ(other.calls.back(), "detach 4");
    EXPECT_EQ(FindParticleManager(rig.table, rig.E()), kNoParticleManager);
    EXPECT_EQ(EffectU32(rig.E() + element::kManagerIndex), kNoParticleManager);
}

TEST(ParticleProxy, NoneWithoutATableSlotOrForTheThicknessShape) {
    {
        // The inner scope ends this rig before the next is built. Both use the one global service
        // pointer and the shared table, and this destructor would otherwise clear what the second
        // rig had set.
        ProxyRig rig;
        std::vector<std::uint8_t> others(kParticleManagerSlots);
        // Only the addresses matter: every byte is a distinct key, and together they take all the
        // slots.
        for (std::uint8_t& o : others) RegisterParticleManager(rig.table, &o);
        rig.SetManager(&rig.manager);
        EXPECT_EQ(EffectU32(rig.E() + element::kManagerIndex), kNoParticleManager) << "the table is full";
        std::uint8_t* p = rig.Spawn();
        EXPECT_EQ(ProxyRig::Handle(p), 0u) << "0xFF would name slot 255, another element";
        EXPECT_TRUE(rig.service.calls.empty());
        // The bytes die before the rig does, so their addresses are taken out of the table first.
        for (std::uint8_t& o : others) UnregisterParticleManager(rig.table, &o);
        // The manager is let go although the element never had a slot, so the reference does not
        // depend on the registration.
        rig.SetManager(nullptr);
        EXPECT_EQ(rig.manager.refs, 0);
    }
    // Here the table has free slots and a manager is set, so the shape kind alone keeps the proxy
    // from being made.
    ProxyRig rig(ProxyThickness);
    rig.SetManager(&rig.manager);
    std::uint8_t* p = rig.Spawn();
    EXPECT_EQ(ProxyRig::Handle(p), 0u);
    EXPECT_TRUE(rig.manager.calls.empty());
    rig.SetManager(nullptr);
}

} // namespace
} // namespace fzgl

namespace fzgl {
namespace {

TEST(ParticleProxy, TheLoadCheckReadsTheDescription) {
    // Each case changes one thing in a valid element. A matrix at 224 would end at 288, past the
    // 256 bytes; one at 52 ends at 116 and covers half of the handle at 112. A red float at 116
    // lies inside the handle, while one at 120 starts just after it.
    struct Case {
        const char* what;
        std::int32_t shapeKind; // -1: as built
        std::int32_t linkShift;
        std::int32_t worldAt;
        std::int32_t redAt; // -1: none
        bool verifies;
    };
    // A red float (attribute 36) inside the handle would turn a colour command into a
    // handle; beside it is fine.
    const Case cases[] = {
        {"a box", -1, 0, kWorldAt, kHandleAt + 8, true},
        {"an unknown shape", 5, 0, kWorldAt, -1, false},
        {"past the block", -1, 4096, kWorldAt, -1, false},
        {"a world matrix past the particle", -1, 0, kProxyParticleSize - 32, -1, false},
        {"a colour inside the handle", -1, 0, kWorldAt, kHandleAt + 4, false},
        {"a world matrix over the handle", -1, 0, kHandleAt - 60, -1, false},
    };
    for (const Case& c : cases) {
        ProxyRig rig;
        std::uint8_t* e = rig.E();
        std::uint8_t* desc = rig.image.bytes.data() + rig.descAt;
        // The kind is the second 32-bit word of the shape.
        if (c.shapeKind >= 0) SetEffectU32(desc + 16 + 4, static_cast<std::uint32_t>(c.shapeKind));
        // A shift of 4096 puts the description beyond the image, which ends 112 bytes after
        // descAt.
        SetEffectU32(e + element::kProxyLink, rig.descAt - element::kProxyLink + static_cast<std::uint32_t>(c.linkShift));
        SetEffectU32(e + element::kAttributeOffsets + 4 * 5, static_cast<std::uint32_t>(c.worldAt));
        // The table holds one 32-bit offset per attribute number, and -1 marks an attribute the
        // particle does not have.
        SetEffectU32(e + element::kAttributeOffsets + 4 * 36, static_cast<std::uint32_t>(c.redAt));
        // The verifier sees a loaded element: no run-time pointers yet.
        std::vector<std::uint8_t> copy = rig.image.bytes;
        // Only the copy is wiped, as the rig's destructor still needs the real pointers to release
        // the element.
        std::memset(copy.data() + element::kMemorySource, 0, element::kGpuRuntime + 16 - element::kMemorySource);
        EXPECT_EQ(VerifyParticleElement(copy.data(), copy.data(), copy.data() + copy.size()), c.verifies) << c.what;
    }
}

} // namespace
} // namespace fzgl

namespace fzgl {
namespace {

TEST(ParticleProxy, TheEntryPointsAroundTheSlots) {
    ProxyRig rig;
    // The command goes through a copy of the argument pointer.
    struct {
        std::uint32_t which, pad;
        std::uint64_t value;
    } argument{0, 0, reinterpret_cast<std::uintptr_t>(&rig.manager)};
    void* slot = &argument;
    SendElementCommand(rig.E(), 10, &slot);
    EXPECT_EQ(slot, &argument);
    EXPECT_EQ(rig.manager.refs, 1);
    // The two addresses are merely stored and compared; they are read back from neighbouring
    // pointer fields, 8 bytes apart.
    SetElementSecondCallback(rig.E(), &rig, &argument);
    EXPECT_EQ(ElementPointer<void>(rig.E(), 400), &rig);
    EXPECT_EQ(ElementPointer<void>(rig.E(), 408), &argument);
    SetElementDrawState(rig.E(), 0x1Bu);
    // 0x1B is 11011 in binary: the low four bits give 0xB and bit 4 is ignored. The 0x30 is what
    // the element already carried.
    EXPECT_EQ(ElementFlags(rig.E()) & 0x3Fu, 0x30u | 0xBu) << "bits 0 to 3 only";
    EXPECT_FALSE(HasGpuProxy(rig.E())) << "a CPU element";
    SetElementFlags(rig.E(), ElementFlags(rig.E()) | element::kFlagGpu);
    EXPECT_TRUE(HasGpuProxy(rig.E()));
    // A GPU proxy needs both the flag and a description; a link of 0 means there is none.
    SetEffectU32(rig.E() + element::kProxyLink, 0);
    EXPECT_FALSE(HasGpuProxy(rig.E()));
    // The element's resources were created without the GPU flag, so it is taken back before the
    // manager is dropped and the rig releases them.
    SetElementFlags(rig.E(), ElementFlags(rig.E()) & ~element::kFlagGpu);
    // The operation table reaches the same result as command 10 with a null manager: the reference
    // is given back.
    ElementOps(rig.E()).setParticleManager(rig.E(), nullptr);
    EXPECT_EQ(rig.manager.refs, 0);
}

} // namespace
} // namespace fzgl
