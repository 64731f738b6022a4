/*
 * Builds light elements as flat byte images and checks how they take parameters, fill shader
 * constants, pass the load check and own their GPU buffer. Fields are written and read at byte
 * offsets, and links between elements count from the field that holds them, so an image can be
 * copied elsewhere and still work. Behaviour that differs by kind is reached through the operation
 * table that ElementOps picks for the element. Kinds 10 and 11 differ in the size of their
 * parameter record and in where its fields land. The resource test needs a fixed order: create
 * with no device, create with one, release, then submit a frame so the retired buffer goes.
 */
#include "engine/effect/element/LightElement.h"

#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/RetiredObjects.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/GpuSpriteBlock.h"
#include "tests/engine/effect/element/ElementTestRig.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace fzgl {
namespace {

using elementtest::MakeElement;

// Commands 16 and 17 with their argument {record type, pointer to the record}.
void SendLightRecord(std::uint8_t* element, std::uint32_t command, std::uint8_t* record) {
    // The record's address goes in bytes 8 to 15 and the type in front of it stays 0. The handler
    // gets the address of a slot that holds the argument's address, so there are two steps of
    // indirection before the record.
    std::uint8_t argument[16] = {};
    std::memcpy(argument + 8, &record, sizeof(record));
    void* slot = argument;
    ElementOps(element).handleCommand(element, command, &slot);
}

// Command 16 must scatter the record into the template and command 17 must gather it back. Both
// directions are compared with the same field table, so an offset wrong in one of them shows up.
TEST(LightElement, ParameterRecordsGoToTheirDrawRecordPlaces) {
    struct Case {
        std::int32_t kind;
        std::uint32_t recordBytes;
        // {record offset, draw record offset, bytes}
        std::vector<std::array<std::uint32_t, 3>> fields;
        // Offset of a word in the record that no field covers and that reads back as 0. For kind
        // 10 it is the gap between bytes 12 and 16, for kind 11 the one between 28 and 32.
        std::uint32_t zeroWord;
    };
    const Case cases[] = {
        {10, 32, {{0, 48, 12}, {16, 68, 4}, {20, 72, 4}, {24, 42, 2}, {28, 60, 4}}, 12},
        {11, 60, {{0, 48, 16}, {16, 64, 12}, {32, 84, 4}, {36, 88, 4}, {40, 42, 2}, {44, 76, 4}, {48, 44, 2}, {52, 92, 4}, {56, 96, 4}}, 28},
    };
    for (const Case& c : cases) {
        auto image = MakeElement(c.kind, 128, {}, {});
        std::uint8_t* e = image.Element();
        std::uint8_t record[64];
        // Bytes 0x40 to 0x7F, each different and none of them 0 or 0xEE, so a field copied from
        // the wrong place cannot match by chance.
        for (std::uint32_t i = 0; i < sizeof(record); ++i) record[i] = static_cast<std::uint8_t>(0x40 + i);
        SendLightRecord(e, 16, record);
        for (const auto& [from, to, bytes] : c.fields)
            EXPECT_EQ(std::memcmp(image.Template() + to, record + from, bytes), 0) << c.kind << " at " << from;
        // The header before the draw fields keeps what it had.
        EXPECT_EQ(EffectU32(image.Template()), 128u);
        std::uint8_t back[64];
        // A fill that is neither 0 nor a record byte: the zero word and the zero upper halves pass
        // only if command 17 really writes them.
        std::memset(back, 0xEE, sizeof(back));
        SendLightRecord(e, 17, back);
        for (const auto& [from, to, bytes] : c.fields) {
            if (bytes == 2) {
                // Read back as a whole word, its upper half 0.
                EXPECT_EQ(EffectU32(back + from), EffectU16(record + from)) << c.kind << " at " << from;
            } else {
                EXPECT_EQ(std::memcmp(back + from, record + from, bytes), 0) << c.kind << " at " << from;
            }
        }
        EXPECT_EQ(EffectU32(back + c.zeroWord), 0u) << c.kind;
        // Other commands leave the draw record alone.
        std::uint8_t other[64] = {};
        // The record sent here is all zeros, so a handler that took 18 for 16 would wipe the 12
        // bytes compared next.
        SendLightRecord(e, 18, other);
        EXPECT_EQ(std::memcmp(image.Template() + 48, record, 12), 0);
    }
}

TEST(LightElement, OutputConstantsAndTheEmissionRing) {
    auto image = MakeElement(10, 128, {}, {});
    std::uint8_t* e = image.Element();
    SetEffectU32(e + element::kBlockCapacity, 32);
    SetEffectF32(e + light::kScatter, 0.25f);
    SetEffectF32(e + light::kScatter + 4, 0.5f);
    struct Case {
        float occlusion;
        float handed;
    };
    // The rate is clamped to 0..1 on its way into the constants: 1.7 becomes 1, -0.2 becomes 0,
    // and 0.4 passes unchanged.
    for (const Case& c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.4f, 0.4f}}) {
        SetEffectF32(e + light::kOcclusionRate, c.occlusion);
        // The first word holds attribute flags and the second the attenuation type. 0x0B is 8 + 2
        // + 1, three bits set, which gives the attribute count of 3.
        const std::uint32_t request[2] = {0x0B, 0x81};
        const S_LIGHT_OUTPUT_CONSTANTS k = LightOutputConstants(e, 7, request);
        EXPECT_EQ(k.occlusionRate, c.handed);
        EXPECT_EQ(k.extraAttributeCount, 3u);
        EXPECT_EQ(k.attenuationType, 0x81u);
        EXPECT_EQ(k.startIndex, 7u);
        EXPECT_EQ(k.maxParticles, 32u);
        EXPECT_EQ(k.scatter[1], 0.5f);
    }
    // A null request is allowed and leaves the three fields that come from it at 0.
    const S_LIGHT_OUTPUT_CONSTANTS none = LightOutputConstants(e, 0, nullptr);
    EXPECT_EQ(none.extraAttributeFlags, 0u);
    EXPECT_EQ(none.extraAttributeCount, 0u);
    EXPECT_EQ(none.attenuationType, 0u);
    // 100 pending lights over a main element of 64 from ring position 10: 46.
    SetEffectU32(e + light::kRingPosition, 10);
    SetEffectU32(e + light::kPending, 100);
    // 10 + 100 = 110, and 110 mod 64 = 46. The wrap follows the main element's 64 slots passed in,
    // not the light's own capacity of 32, which would give 14. The pending count is used up by the
    // call.
    AdvanceLightEmission(e, 64);
    EXPECT_EQ(EffectU32(e + light::kRingPosition), 46u);
    EXPECT_EQ(EffectU32(e + light::kPending), 0u);
}

// The recording passes return 1 when there is nothing to bind with and 0 when the main element is
// not simulated on the GPU.
TEST(LightElement, PassesNeedAManagerAndAGpuMainElement) {
    auto main = MakeElement(0, 128, {}, {});
    auto image = MakeElement(11, 128, {}, {});
    std::uint8_t* e = image.Element();
    // The main element lies 4096 bytes on in one buffer with the light.
    std::vector<std::uint8_t> both(8192, 0);
    // Both images are copied into one buffer because a link is an offset and can reach only within
    // the same memory. Each image has to fit in its 4096 bytes.
    std::memcpy(both.data(), image.bytes.data(), image.bytes.size());
    std::memcpy(both.data() + 4096, main.bytes.data(), main.bytes.size());
    e = both.data();
    // Links count from their own field, so the field's offset is taken off: kMainLink + (4096 -
    // kMainLink) lands on the main element's first byte.
    SetEffectU32(e + light::kMainLink, 4096 - light::kMainLink);
    const S_PARTICLE_ELEMENT_OPS& ops = ElementOps(e);
    EXPECT_EQ(ops.gpuRecordPass(e, 0.1f, 6), 1); // no shader manager: nothing to record
    // Any address that is not null will do here, since the passes are expected to turn back at the
    // CPU main element before they use the manager.
    int manager = 0;
    SetElementPointer<void>(e, element::kGpuShaderManager, &manager);
    EXPECT_EQ(ops.gpuRecordPass(e, 0.1f, 6), 0); // a CPU main element
    EXPECT_EQ(ops.gpuRecordPass(e, 0.1f, 8), 0);
    // They draw nothing and carry no CPU particles.
    EXPECT_EQ(ops.getVertexCount(e), 0u);
    EXPECT_EQ(ops.getParticleHook(e), nullptr);
    EXPECT_EQ(ops.getProxyId(e), 0xFFFFFFFFu);
    EXPECT_EQ(ops.gpuPrepare(e, nullptr, 0), 0);
}

// The load check of the light kinds and of the link a GPU element hands its emission
// through: a light follows a GPU sprite or plane element of its block, holds at least
// one light and a template its kind's fields fit in; a main element's link leads to a
// light element of the block.
TEST(LightElement, TheLoadCheckKeepsLightsToAGpuMainElementOfTheirBlock) {
    using gpusprites::kElementAt, gpusprites::kLightAt, gpusprites::kLightTemplateAt;
    struct Case {
        const char* name;
        void (*change)(std::uint8_t* block);
        // Expected results of the load check, run once on the light and once on its main element.
        bool light, main;
    };
    // The two results are not symmetric. A light without its GPU flag or without capacity fails
    // the main element too, while a broken main link or a short template fails the light alone.
    const Case cases[] = {
        {"as made", [](std::uint8_t*) {}, true, true},
        {"no main element", [](std::uint8_t* b) { SetEffectU32(b + kLightAt + light::kMainLink, 0); }, false, true},
        {"a CPU main element",
         [](std::uint8_t* b) { SetEffectU32(b + kElementAt + element::kFlags, 0); }, false, false},
        {"a main link out of the block",
         [](std::uint8_t* b) { SetEffectU32(b + kLightAt + light::kMainLink, 1u << 20); }, false, true},
        {"no lights", [](std::uint8_t* b) { SetEffectU32(b + kLightAt + element::kBlockCapacity, 0); }, false, false},
        {"no GPU flag", [](std::uint8_t* b) { SetEffectU32(b + kLightAt + element::kFlags, 0); }, false, false},
        {"a template short of the spot light's fields", [](std::uint8_t* b) { SetEffectU32(b + kLightTemplateAt, 96); },
         false, true},
        {"the main element linking a sprite",
         [](std::uint8_t* b) {
             // Minus the field's own offset leads back to the element's first byte, so the sprite
             // names itself where a light is required.
             SetEffectU32(b + kElementAt + element::kLinkedGpuElement,
                          static_cast<std::uint32_t>(-static_cast<std::int32_t>(element::kLinkedGpuElement)));
         },
         true, false},
        {"the main element linking past the block",
         [](std::uint8_t* b) { SetEffectU32(b + kElementAt + element::kLinkedGpuElement, 1u << 24); }, true, false},
    };
    for (const Case& c : cases) {
        // A new block for each case, so one change cannot carry over into the next.
        std::vector<std::uint8_t> bytes =
            gpusprites::GpuSpriteBlock({64, 0xFFFFFFFFu, 1.0f, 1.0f, 0.5f, PointShape, 0, 0, 0});
        gpusprites::AddGpuLight(bytes, 11, 16);
        c.change(bytes.data());
        // Taken after the light is added, because a vector that grows may move its bytes.
        const std::uint8_t* begin = bytes.data();
        const std::uint8_t* end = begin + bytes.size();
        EXPECT_EQ(VerifyParticleElement(begin + kLightAt, begin, end), c.light) << c.name;
        EXPECT_EQ(VerifyParticleElement(begin + kElementAt, begin, end), c.main) << c.name;
    }
}

TEST(LightElement, CreatesItsLightBufferWhereThereIsADevice) {
    effecttest::EffectHeap heap;
    auto image = MakeElement(10, 96, {}, {});
    std::uint8_t* e = image.Element();
    SetEffectU32(e + element::kFlags, element::kFlagGpu);
    SetEffectU32(e + element::kBlockCapacity, 16);
    const S_PARTICLE_ELEMENT_OPS& ops = ElementOps(e);
    // Runs when no earlier code in the process has left a device behind. The call still succeeds
    // but makes no buffer.
    if (!CDX11GraphicsDevice::GetInstance()) {
        EXPECT_EQ(ops.createResources(e, &heap.heap), 1);
        EXPECT_EQ(ElementPointer<CDX11Buffer>(e, element::kGpuParticleBuffer), nullptr);
    }
    fixtures::NullGraphics graphics{16ull << 20};
    // A leftover count, so that the 0 expected below shows that making the buffer clears it.
    SetEffectU32(e + light::kPending, 9);
    ASSERT_EQ(ops.createResources(e, &heap.heap), 1);
    auto* buffer = ElementPointer<CDX11Buffer>(e, element::kGpuParticleBuffer);
    ASSERT_NE(buffer, nullptr);
    // 16 slots of 96 bytes and 20 bytes more: 1,556.
    EXPECT_EQ(buffer->m_size, 16u * 96u + 20u);
    EXPECT_EQ(ElementPointer<CDX11Buffer>(e, element::kGpuWorkBuffer), nullptr); // lights draw nothing
    EXPECT_NE(ElementFlags(e) & element::kFlagGpuReinit, 0u);
    EXPECT_EQ(EffectU32(e + light::kPending), 0u);
    // Creating again must keep the buffer already there and not replace it.
    ASSERT_EQ(ops.createResources(e, &heap.heap), 1);
    EXPECT_EQ(ElementPointer<CDX11Buffer>(e, element::kGpuParticleBuffer), buffer);
    ReleaseElementResources(e, &heap.heap);
    EXPECT_EQ(ElementPointer<CDX11Buffer>(e, element::kGpuParticleBuffer), nullptr);
    // Let go of on the step while recorded passes may name it: the device holds the
    // buffer until its next frame start.
    EXPECT_EQ(GetRetiredResourceCount(), 1u);
    EXPECT_EQ(ReadRefCount(buffer), 1u);
    // The retired list holds the last reference, so the buffer pointer must not be read after this
    // call.
    graphics.gfx->SubmitFrame(nullptr);
    EXPECT_EQ(GetRetiredResourceCount(), 0u);
}

} // namespace
} // namespace fzgl
