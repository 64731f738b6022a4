// The object's command senders reach one item of one particle effect child with the
// command word and argument its handler reads.
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/PrimitivePrograms.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace fzgl {
namespace {

// Builds the bytes of an effect with one container whose first child has three item lists in use:
// list 0 holds an emitter, list 1 a burst item made from the same source, and list 2 two equal
// elements. Two elements are needed so that a sender can be seen to pick index 1 rather than just
// the first.
std::vector<std::uint8_t> TwoElementEffect() {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleBlockDesc& block = desc.containers[0].children[0].block;
    fixtures::ParticleEmitterDesc emitter;
    emitter.rate = 10.0f;
    fixtures::EmissionSourceDesc source;
    source.rate = fixtures::ScalarConstantCode(1.0f);
    source.flags = 1;
    emitter.sources.push_back(source);
    block.items[0].push_back(fixtures::MakeParticleEmitter(emitter));
    block.items[1].push_back(fixtures::MakeBurstItem(source));
    block.items[2].push_back(fixtures::MakeParticleElement(fixtures::MakeAtlasSpriteDesc(8)));
    block.items[2].push_back(fixtures::MakeParticleElement(fixtures::MakeAtlasSpriteDesc(8)));
    return fixtures::WriteEffectData(desc);
}

// One call as the handler saw it. The argument is held by value, so the checks can run after the
// sender has returned and its own record is gone.
struct SentCommand {
    std::uint8_t* item;
    std::uint32_t word;
    S_ELEMENT_PARAM_ARGUMENT argument;
};
// Kept at file level because the recording handler is a free function with no context of its own.
// It has to be cleared before each recording.
std::vector<SentCommand> g_sent;

// Stands in for the elements' command handler. The argument points to a pointer to the record, not
// to the record itself, so the pointer is copied out first and then the record behind it.
void RecordElementCommand(std::uint8_t* item, std::uint32_t word, void* argument, std::uint8_t*) {
    const S_ELEMENT_PARAM_ARGUMENT* record;
    std::memcpy(&record, argument, sizeof(record));
    g_sent.push_back({item, word, *record});
}

TEST(EffectSenders, ReachTheirItemWithTheirWord) {
    effecttest::EffectHeap heap;
    InstallParticleElementFamily();
    InstallParticleEmitterFamilies();
    CEffectObject* object = effecttest::LoadEffectObject(TwoElementEffect(), &heap.heap);
    ASSERT_NE(object, nullptr);
    std::uint8_t* block = static_cast<CParticleEffect*>(object->Container(0).GetChild(0))->m_block;

    // Element parameters: the word names the child and the element, the record the
    // selector and the value or destination.
    S_PARTICLE_ITEM_FAMILY recording = *GetParticleItemFamily(kElementTable);
    // Only the command entry of the family's copy changes. The swap comes after loading, so the
    // effect was built with the real family.
    recording.command = RecordElementCommand;
    InstallParticleItemFamily(kElementTable, &recording);
    g_sent.clear();
    object->PutElementParameter(0, 0, 1, 7, 0x1234);
    std::uint64_t got = 0;
    object->GetElementParameter(0, 0, 0, 11, &got);
    object->PutElementParameter(0, 0, 2, 0, 1); // past the table: dropped
    // Puts the real family back, so nothing later in the process reaches the recorder.
    InstallParticleElementFamily();
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[0].item, BlockItem(block, kElementTable, 1));
    // The element index is in the top byte: 0x01 for element 1 here, 0x00 for element 0 below. The
    // low half tells a put (0x9310) from a get (0x9311).
    EXPECT_EQ(g_sent[0].word, 0x01009310u);
    EXPECT_EQ(g_sent[0].argument.selector, 7u);
    EXPECT_EQ(g_sent[0].argument.value, 0x1234u);
    EXPECT_EQ(g_sent[1].word, 0x00009311u);
    // For a get, the value field carries the address to write to. The recorder writes nothing
    // there, so only the address is compared.
    EXPECT_EQ(g_sent[1].argument.value, reinterpret_cast<std::uintptr_t>(&got));
    EXPECT_FALSE(IsElementParameterSelector(5));
    EXPECT_FALSE(IsElementParameterSelector(12));

    // The emitter's emission mode and the burst item's record, set and read back.
    object->SetEmitterEmissionMode(0, 0, 0, 1, 12.5f);
    // Both start at values the read must replace, and 12.5 differs from the rate of 10 the emitter
    // was built with, so the check passes only if the set took effect.
    std::int32_t mode = -1;
    float rate = 0.0f;
    object->GetEmitterEmissionMode(0, 0, 0, &mode, &rate);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(rate, 12.5f);
    alignas(16) std::uint8_t record[152] = {};
    object->GetBurstItemRecord(0, 0, 0, record);
    EXPECT_EQ(EffectU32(record), 1u);
    // Changes the first word of a record that was just read and sends the whole record back, so
    // the other fields keep their values.
    SetEffectU32(record, 3);
    object->SetBurstItemRecord(0, 0, 0, record);
    // Cleared so that the 3 can only come from the item and not from what the buffer still held.
    std::memset(record, 0, sizeof(record));
    object->GetBurstItemRecord(0, 0, 0, record);
    EXPECT_EQ(EffectU32(record), 3u);
    ReleaseEffectRef(object);
}

TEST(EffectPassUsage, ElementsGiveThePassesOfTheirPrimitiveTypes) {
    effecttest::EffectHeap heap;
    InstallParticleElementFamily();
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(2));
    // Type 1 draws with program 2, type 80 with 10, type 65 with none; the second
    // child's type 17 with program 4.
    for (std::uint8_t type : {1, 80, 65}) {
        // Byte 10 of the material holds the primitive type, which decides the program and so the
        // bit an element adds to the pass mask.
        fixtures::ParticleElementDesc sprite = fixtures::MakeAtlasSpriteDesc(4);
        sprite.material[10] = type;
        desc.containers[0].children[0].block.items[2].push_back(fixtures::MakeParticleElement(sprite));
    }
    fixtures::ParticleElementDesc sprite = fixtures::MakeAtlasSpriteDesc(4);
    // The same container's second child gets a type of its own, so the mask is right only if the
    // collection goes past the first child.
    sprite.material[10] = 17;
    desc.containers[0].children[1].block.items[2].push_back(fixtures::MakeParticleElement(sprite));
    CEffectObject* object = effecttest::LoadEffectObject(fixtures::WriteEffectData(desc), &heap.heap);
    ASSERT_NE(object, nullptr);
    std::uint32_t mask[8] = {};
    object->CollectPassMask(mask);
    // Bit n stands for program n, so bits 2, 4 and 10 make 0x414. Type 65 has no program and adds
    // no bit.
    EXPECT_EQ(mask[0], (1u << 2) | (1u << 4) | (1u << 10));
    for (int w = 1; w < 8; ++w) EXPECT_EQ(mask[w], 0u) << w;
    // Programs 2, 4 and 10 belong to none of the three special sets.
    EXPECT_FALSE(object->UsesDepthPasses());
    EXPECT_FALSE(object->UsesScenePasses());
    EXPECT_FALSE(object->UsesThirdSetPasses());
    ReleaseEffectRef(object);

    // Type 27 is program 24 (depth), 48 is 31 (scene), 59 is 44 (both); 85 is 15 (third).
    const std::uint32_t depth[4] = {1u << 24, 0, 0, 0}, scene[4] = {1u << 31, 0, 0, 0};
    // An overlap needs just one common bit. The masks are written by hand here, so the sets are
    // checked apart from any loaded effect.
    EXPECT_TRUE(PassMaskOverlaps(depth, kDepthPassSet));
    EXPECT_FALSE(PassMaskOverlaps(depth, kScenePassSet));
    EXPECT_TRUE(PassMaskOverlaps(scene, kScenePassSet));
    EXPECT_EQ(PrimitiveProgramOfType(27), 24);
    EXPECT_EQ(PrimitiveProgramOfType(59), 44);
    EXPECT_EQ(PrimitiveProgramOfType(85), 15);
    // A negative result means that the type has no program, so it must be tested before it is used
    // as a bit number.
    EXPECT_LT(PrimitiveProgramOfType(69), 0);
    const std::uint32_t third[4] = {1u << 15, 0, 0, 0};
    EXPECT_TRUE(PassMaskOverlaps(third, kThirdPassSet));
}

} // namespace
} // namespace fzgl
