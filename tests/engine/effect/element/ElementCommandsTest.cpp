#include "engine/effect/element/ElementCommands.h"

#include "engine/effect/data/EffectParam.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/ParticleMotion.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/element/ElementTestRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace fzgl {
namespace {

// Sprite particles of 128 bytes: colour bytes at 48 (B, G, R, A), material index at 44,
// red float (36) at 64 and its twin (51) at 68, green float (37) at 72.
constexpr std::uint32_t kSize = 128;
constexpr std::int32_t kRed = 64, kRedTwin = 68, kGreen = 72;

struct CommandRig {
    effecttest::EffectHeap heap;
    SBlockHeader* source = CreateLockedRegion(&heap.heap, 1u << 16);
    elementtest::ElementImage image = elementtest::MakeElement(0, kSize, {{36, kRed}, {51, kRedTwin}, {37, kGreen}}, {});
    std::vector<std::uint8_t*> particles;
    CommandRig() {
        std::uint8_t* e = image.Element();
        SetEffectU32(e + element::kFlags, element::kFlagPlaying | element::kFlagArmed);
        SetEffectU32(e + element::kBlockCapacity, 8);
        SetEffectU32(e + element::kBlockCount, 1);
        ParticleElementOpTable[0].createResources(e, &heap.heap);
        SetElementPointer(e, element::kMemorySource, source);
    }
    ~CommandRig() {
        ParticleElementOpTable[0].releaseResources(image.Element());
        ReleaseRegion(source);
    }
    std::uint8_t* E() { return image.Element(); }
    std::uint8_t* Draw() { return ElementTemplate(E()); }
    std::uint8_t* Spawn(std::uint8_t red, float redFloat) {
        std::uint8_t* p = AllocateParticle(E());
        p[48 + 2] = red;
        SetEffectF32(p + kRed, redFloat);
        SetEffectF32(p + kRedTwin, redFloat / 2);
        particles.push_back(p);
        return p;
    }
    void Send(std::uint32_t word, S_EFFECT_PARAM_VALUE value) {
        void* slot = &value;
        ElementOps(E()).handleCommand(E(), word, &slot);
    }
};

TEST(ElementCommands, ColourChangesCarryToLiveParticlesInProportion) {
    CommandRig rig;
    rig.Draw()[48 + 2] = 100;
    std::uint8_t* a = rig.Spawn(100, 0.4f);
    std::uint8_t* b = rig.Spawn(51, 0.8f);
    rig.Send(0x9506, MakeEffectParamWord(11, kParamFormatInteger, 50));
    EXPECT_EQ(rig.Draw()[48 + 2], 50);
    EXPECT_EQ(a[50], 50);
    EXPECT_EQ(b[50], 25) << "51 x 50 / 100 truncates";
    EXPECT_FLOAT_EQ(EffectF32(a + kRed), 0.2f);
    EXPECT_FLOAT_EQ(EffectF32(b + kRedTwin), 0.2f) << "the twin follows too";
    // From an old value of 0 the byte is set and the float takes the byte's float form.
    rig.Send(0x9506, MakeEffectParamWord(12, kParamFormatInteger, 255));
    EXPECT_EQ(a[49], 255);
    EXPECT_FLOAT_EQ(EffectF32(a + kGreen), 1.0f);
    // Scaling back up may pass 255: it saturates.
    b[50] = 200;
    rig.Send(0x9506, MakeEffectParamWord(11, kParamFormatInteger, 150));
    EXPECT_EQ(b[50], 255);
    EXPECT_EQ(a[50], 150);
    // The whole colour: red, green, blue and alpha each from its old byte to its new.
    a[48] = 40, a[51] = 255;
    rig.Draw()[48] = 40, rig.Draw()[51] = 255;
    rig.Send(0x9506, MakeEffectParamWord(15, kParamFormatInteger, 0x80963214u)); // A 0x80, R 0x96, G 0x32, B 0x14
    EXPECT_EQ(a[48], 20);  // blue 40 -> 20
    EXPECT_EQ(a[49], 50);  // green 255 -> 50
    EXPECT_EQ(a[50], 150); // red 150 -> 150
    EXPECT_EQ(a[51], 128); // alpha 255 -> 128
    // The draw-record form (class 0x93) changes only what particles born later copy.
    rig.Send(0x9306, MakeEffectParamWord(11, kParamFormatInteger, 10));
    EXPECT_EQ(rig.Draw()[50], 10);
    EXPECT_EQ(a[50], 150);
    // Through the block's element family, as an effect container sends it: the argument
    // slot holds the record's address.
    InstallParticleElementFamily();
    S_EFFECT_PARAM_VALUE green = MakeEffectParamWord(12, kParamFormatInteger, 25);
    std::uint64_t slot = reinterpret_cast<std::uintptr_t>(&green);
    GetParticleItemFamily(kElementTable)->command(rig.E(), 0x9506, &slot, nullptr);
    EXPECT_EQ(a[49], 25); // green 50 -> 25 with the base 50 -> 25
}

TEST(ElementCommands, MaterialIndexShiftsWithWrapAndIdsWriteTheirAttributes) {
    CommandRig rig;
    SetEffectU16(rig.Draw() + 44, 0xFFFE);
    std::uint8_t* a = rig.Spawn(0, 0);
    SetEffectU16(a + 44, 0xFFFF);
    rig.Send(0x9506, MakeEffectParamWord(16, kParamFormatInteger, 3)); // + 5
    EXPECT_EQ(EffectU16(rig.Draw() + 44), 3u);
    EXPECT_EQ(EffectU16(a + 44), 4u) << "16-bit wrap";
    // The other ids write their mapped attribute of every live particle, when present.
    EXPECT_EQ(ParameterAttribute(13), 38);
    EXPECT_EQ(ParameterAttribute(34), -1) << "ids above 33 are ignored";
    rig.Send(0x9506, MakeEffectParamF32(0, 9.0f)); // attribute 9: absent here, nothing
    EXPECT_FLOAT_EQ(EffectF32(a + kRed), 0.0f);
}

TEST(ElementCommands, CallbackDispatchPlayAndProxyParameters) {
    CommandRig rig;
    // An integrating motion at the element's motion link.
    const std::uint32_t at = static_cast<std::uint32_t>(rig.image.bytes.size());
    rig.image.bytes.resize(at + 24, 0);
    SetEffectU32(rig.image.bytes.data() + at, 20);
    SetEffectU32(rig.E() + element::kMotionLink, at - element::kMotionLink);
    std::uint8_t* motion = rig.image.bytes.data() + at;
    const auto stored = [&] {
        const MotionPair* p;
        std::memcpy(&p, motion + 8, sizeof p);
        return p;
    };
    SetElementCallback(rig.E(), [](std::uint8_t*, std::uint8_t*, float) {}, nullptr);
    EXPECT_EQ(stored(), &MotionOps[kMotionKindCount - 1]);
    SetElementCallback(rig.E(), nullptr, nullptr);
    EXPECT_EQ(stored(), &MotionOps[MotionIntegrate]);
    // Command 0 stops the element without touching its particles; a non-zero word plays.
    std::uint8_t* p = rig.Spawn(7, 0);
    std::uint64_t off = 0;
    ElementOps(rig.E()).handleCommand(rig.E(), 0x9500, reinterpret_cast<void**>(&off));
    EXPECT_FALSE(ElementFlags(rig.E()) & element::kFlagPlaying);
    EXPECT_EQ(p[50], 7);
    std::uint64_t on = 1;
    ElementOps(rig.E()).handleCommand(rig.E(), 0x9500, reinterpret_cast<void**>(&on));
    EXPECT_TRUE(ElementFlags(rig.E()) & element::kFlagPlaying);
    // Command 10: which 1 and 2 set the proxy parameters.
    struct {
        std::uint32_t which, pad;
        std::uint64_t value;
    } pair{2, 0, 0x1234};
    void* slot = &pair;
    ElementOps(rig.E()).handleCommand(rig.E(), 0x950A, &slot);
    EXPECT_EQ(EffectU64(rig.E() + 432), 0x1234u);
}

TEST(ElementCommands, DrawParametersRoundTripAndSizedModesKeepTheirClass) {
    CommandRig rig;
    std::uint8_t record[44] = {};
    SetEffectU32(record + 0, 40);   // alpha reference, integer form
    SetEffectU32(record + 12, 11);  // a sized mode
    SetEffectU32(record + 24, 0xFF102030u);
    SetEffectF32(record + 28, 2.0f);
    SetEffectF32(record + 32, 3.0f);
    SetEffectU32(record + 36, 77);
    struct {
        std::uint32_t type, pad;
        std::uint8_t* record;
    } argument{0, 0, record};
    void* slot = &argument;
    // The draw record's mode is unsized (0): a sized record keeps the old mode.
    ElementOps(rig.E()).handleCommand(rig.E(), 0x9310, &slot);
    EXPECT_EQ(EffectU16(rig.Draw() + 42), 0u);
    EXPECT_EQ(EffectU32(rig.Draw() + 48), 0xFF102030u);
    std::uint8_t back[44] = {};
    argument.record = back;
    ElementOps(rig.E()).handleCommand(rig.E(), 0x9311, &slot);
    EXPECT_EQ(EffectU32(back + 0), 40u);
    EXPECT_EQ(EffectU32(back + 36), 0x42800000u) << "64.0 for an unsized mode";
    EXPECT_FLOAT_EQ(EffectF32(back + 32), 3.0f);
    // Same class: the sized value follows.
    SetEffectU16(rig.Draw() + 42, 12);
    argument.record = record;
    ElementOps(rig.E()).handleCommand(rig.E(), 0x9310, &slot);
    EXPECT_EQ(EffectU16(rig.Draw() + 42), 11u);
    argument.record = back;
    ElementOps(rig.E()).handleCommand(rig.E(), 0x9311, &slot);
    EXPECT_EQ(EffectU32(back + 36), 77u);
}

} // namespace
} // namespace fzgl
