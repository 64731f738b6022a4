// The draw states of the element records and the draw-state record, the effect draw
// context's walk over a recorded frame (read back from its recorded words and from a
// shader that notes its calls), and the effect system's services and lists.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/draw/PrimitivePrograms.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ParticleManagerTable.h"
#include "engine/effect/element/ProxyShape.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/graphics/Buffer.h"
#include "engine/effect/draw/DrawStateCodes.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectDrawContext.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/VertexStream.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fzgl;
using gfxtest::DecodedCommand;

// The low two bits of a code pick the group. Codes ending in 0 or 2 give state 0 or 1 whatever the
// variant bits say, while codes ending in 1 or 3 also depend on bits 2 and 3. The mapping back
// yields the smallest code of a state, so it is no true inverse: 13 maps to state 2, and state 2
// reads back as 1.
TEST(EffectDrawStates, CodesMapToStatesAndBack) {
    // code: state, code read back
    const std::uint32_t table[16][2] = {{0, 0}, {2, 1}, {1, 2}, {5, 3}, {0, 0}, {3, 5}, {1, 2}, {6, 7},
                                        {0, 0}, {4, 9}, {1, 2}, {7, 11}, {0, 0}, {2, 1}, {1, 2}, {5, 3}};
    for (std::uint32_t code = 0; code < 16; ++code) {
        EXPECT_EQ(DrawStateFromCode(code), table[code][0]) << "code " << code;
        EXPECT_EQ(DrawStateToCode(DrawStateFromCode(code)), table[code][1]) << "code " << code;
    }
    EXPECT_EQ(DrawStateFromCode(16), 0u) << "no known bit";
    // Bits above the low four are dropped before the lookup: 25 is 16 + 9, so it lands on the
    // state of code 9.
    EXPECT_EQ(DrawStateFromCode(16 | 9), 4u) << "higher bits are ignored";
    // 13 is binary 1101: bits 2 and 3 are returned in place as 12 and not shifted down to 3, the
    // lowest bit is 1 and the one next to it 0.
    EXPECT_EQ(DrawCodeVariantBits(13), 12u);
    EXPECT_EQ(DrawCodeLowBit(13), 1u);
    EXPECT_EQ(DrawCodeSecondBit(13), 0u);
}

TEST(EffectDrawStates, TheListStartsWithTwoRowsOfBlendWords) {
    fixtures::NullGraphics rig{16ull << 20};
    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(rig.gfx, 8, 8, 32, 2, EffectAllocatorOrSystem(nullptr), nullptr);
    ASSERT_NE(list, nullptr);
    // Seven words a row, so a word's index is row * 7 + column; the second row starts at index 7
    // with 0x551100.
    const std::uint32_t expected[14] = {0x554400, 0x114400, 0x111100, 0x114422, 0x111122, 0x1100, 0x1100,
                                        0x551100, 0x111100, 0x111100, 0x111122, 0x111122, 0x1100, 0x1100};
    for (std::uint32_t i = 0; i < 14; ++i) EXPECT_EQ(list->DrawStateWords()[i], expected[i]) << "word " << i;
    ReleaseRefLocked(list);
}

// Notes every call as text; Begin answers as told.
class NotingShader final : public IEffectShader {
public:
    // Draws reach the shader through a plain function pointer rather than a virtual call, so it
    // must be set before a context uses the shader; Note then casts the interface pointer back to
    // this class.
    NotingShader() { m_drawItem = &Note; }
    bool Begin(const EffectDrawContext&, const S_EFFECT_SCENE&, const S_EFFECT_FOG&, const void*, const void*,
               std::uint32_t option) override {
        calls.push_back("begin " + std::to_string(option));
        // A false answer lets a test follow the path where the shader refuses the whole draw.
        return beginAnswer;
    }
    void End(const EffectDrawContext&) override { calls.push_back("end"); }
    bool BeginPass(const EffectDrawContext& draw, std::uint32_t pass) override {
        calls.push_back("pass " + std::to_string(pass));
        // A pass changes states the context has to put back.
        RecordCullMode(draw.context, 3);
        return true;
    }
    void EndPass(const EffectDrawContext&) override { calls.push_back("endpass"); }
    void RenewSceneCopy() override { calls.push_back("renew"); }
    // The count is a constant because the fixture holds the shader by value: a release from the
    // context must never destroy it.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    static void Note(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item) {
        auto* self = static_cast<NotingShader*>(shader);
        // The stream's step flag is sampled at the moment of the draw, since the context may flip
        // it again before the walk ends. With no watched stream the text has no suffix, which
        // keeps the other tests' expected calls short.
        const bool instanced = self->watched != nullptr && self->watched->m_perVertex == 0;
        self->calls.push_back("draw " + std::to_string(item.word1) + (instanced ? " instanced" : ""));
        // Items are kept by value, so a test can look at them after the walk has returned.
        self->items.push_back(item);
        // Like the cull mode in BeginPass, these two changes dirty the device on purpose; the
        // tests of restored states would prove little if the shader left everything alone.
        RecordBlendEnable(draw.context, 0, true);
        RecordAlphaTest(draw.context, true);
    }
    std::vector<std::string> calls;
    std::vector<EffectDrawItem> items;
    bool beginAnswer = true;
    const CDX11VertexStream* watched = nullptr;
};

// Gives each test a context on a null device and a hand-filled frame. Front and Back file entries,
// Draw walks them, and the outcome is read either from the shader's notes or, through Since, from
// the recorded command words.
class EffectDrawContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(draw.Init(rig.gfx));
        stream = rig.gfx->CreateVertexStream(nullptr, 64 * 32, 1);
        ASSERT_NE(stream, nullptr);
        frame.stream = stream;
        // Front and back entries share this one array and grow toward each other, so a test may
        // file 16 in total; the helpers below don't check for a collision.
        frame.list.entries = entries;
        frame.list.entryCapacity = 16;
        // The blend words must be filled before a draw, as Draw hands this array to the context as
        // its draw-state table.
        InitDrawStateWords(drawState);
    }
    void TearDown() override {
        // One test tears the context down itself, so this call may be the second in a row:
        // Teardown has to be repeatable.
        draw.Teardown();
        ReleaseRefLocked(stream);
    }
    // Front entry i: key, renew bit, first vertex = 100 + i.
    void Front(std::uint16_t key, bool renew = false) {
        // frontCount is still the index of the new slot here; it goes up two statements later,
        // while the first vertex is set. The first entry is therefore 100, the next 101, and the
        // vertex number names the entry in the notes.
        S_EFFECT_DRAW_ENTRY& e = entries[frame.list.frontCount];
        e = S_EFFECT_DRAW_ENTRY{};
        e.word = (4u << 20) | 3u;
        e.firstVertex = 100 + frame.list.frontCount++;
        e.state = key;
        e.option2 = renew ? 1 : 0;
    }
    // Back entries fill from the array's end.
    void Back(std::uint16_t key) {
        // With 16 slots the first back entry takes index 15, the next 14. A higher vertex number
        // (200, 201, ...) thus means a lower place in the array.
        S_EFFECT_DRAW_ENTRY& e = entries[15 - frame.list.backCount];
        e = S_EFFECT_DRAW_ENTRY{};
        // Bits 3 and up hold 6, where Front leaves them 0.
        e.word = (4u << 20) | (6u << 3) | 3u;
        e.firstVertex = 200 + frame.list.backCount++;
        e.state = key;
        // The special count has to agree with the keys filed. Key 53 raises it and key 0 does not.
        if (IsSpecialDrawKey(key)) ++frame.list.specialCount;
    }
    // Mind the order of the two flags: back comes first, then front, as in DrawFrame.
    bool Draw(bool back, bool front, std::uint32_t option) {
        return draw.DrawFrame(frame, &shader, nullptr, nullptr, drawState, nullptr, back, front, option);
    }
    // The start pointer must be a value of m_write saved earlier in the same recording; the words
    // from there up to the present write position are decoded.
    std::vector<DecodedCommand> Since(const std::uint32_t* from) const { return gfxtest::DecodeWords(from, rig.gfx->m_write); }

    // The rig is declared first and so destroyed last, after the context that was set up on its
    // device.
    fixtures::NullGraphics rig{64ull << 20};
    CEffectDrawContext draw;
    CDX11VertexStream* stream = nullptr;
    S_EFFECT_FRAME frame{};
    S_EFFECT_DRAW_ENTRY entries[16] = {};
    std::uint32_t drawState[24] = {};
    NotingShader shader;
};

// A pass lasts while the key stays the same. Entries 0 and 1 share one with key 0, entry 2 opens
// another with key 6, and entry 3 has the same key but its renew bit forces a new pass. Entry 4
// returns to key 0 and gets a pass of its own: the walk keeps the filing order and never sorts by
// key.
TEST_F(EffectDrawContextTest, KeysGroupEntriesIntoPassesAndTheRenewBitSplitsThem) {
    Front(0), Front(0), Front(6), Front(6, true), Front(0);
    ASSERT_TRUE(Draw(false, true, 0));
    // The renew call comes while the old pass is still open, between the last draw and its
    // endpass.
    const std::vector<std::string> expected = {"begin 0", "pass 0", "draw 100", "draw 101", "endpass", "pass 6", "draw 102",
                                               "renew", "endpass", "pass 6", "draw 103", "endpass", "pass 0", "draw 104",
                                               "endpass", "end"};
    EXPECT_EQ(shader.calls, expected);
}

TEST_F(EffectDrawContextTest, BackOptionsPickSpecialOrPlainEntries) {
    // Filed from the array's end, drawn from the last filed upward.
    Back(0), Back(53), Back(0);
    struct Case {
        std::uint32_t option;
        std::vector<std::string> calls;
    };
    // Option 0 draws everything, 1 the special entries, 2 the plain ones. Under option 2 the entry
    // with key 53 is skipped without ending the pass, so 202 and 200, which option 0 puts in
    // separate passes, end up in a single one.
    const Case cases[] = {
        {0, {"begin 0", "pass 0", "draw 202", "endpass", "pass 53", "draw 201", "endpass", "pass 0", "draw 200", "endpass", "end"}},
        {1, {"begin 0", "pass 53", "draw 201", "endpass", "end"}},
        {2, {"begin 0", "pass 0", "draw 202", "draw 200", "endpass", "end"}},
    };
    // The same frame is walked three times, which also shows that a walk leaves the entries and
    // counts as they were.
    for (const Case& c : cases) {
        shader.calls.clear();
        ASSERT_TRUE(Draw(true, false, c.option));
        EXPECT_EQ(shader.calls, c.calls) << "option " << c.option;
    }
    // Without special entries option 1 begins no pass at all.
    frame.list.backCount = frame.list.specialCount = 0;
    // With the counts at zero this entry goes to slot 15 again, over the old one, and key 0 leaves
    // the special count at zero.
    Back(0);
    shader.calls.clear();
    ASSERT_TRUE(Draw(true, false, 1));
    EXPECT_EQ(shader.calls, (std::vector<std::string>{"begin 0", "end"}));
}

// Keys 60 and 61 stand for mesh instances and are mixed with plain entries, so that the stream has
// to switch between stepping per vertex and per instance at every entry.
TEST_F(EffectDrawContextTest, MeshInstanceKeysRebindTheStreamEachTime) {
    Front(0), Front(60), Front(0), Front(61);
    // A mesh-instance entry's mesh part reaches the writer as the item's geometry; a
    // plain entry's mesh word is not a mesh.
    const int meshes[2] = {};
    // Every entry gets a mesh word, the plain ones too. Entries 0 and 1 share the first mesh, 2
    // and 3 the second; the plain pair must still arrive with no geometry.
    for (std::uint32_t i = 0; i < 4; ++i) entries[i].mesh = reinterpret_cast<std::uintptr_t>(&meshes[i / 2]);
    // The recorder packs a mesh-instance entry's record place (32-byte units) into bits
    // 18-39 of its word and vertex field: records 101 and 103, as the plain entries'.
    for (std::uint32_t i : {1u, 3u}) {
        // 101 << 18 is 26476544, which fits in the low 32 bits, so the vertex field written below
        // becomes 0. The 101 in the expected notes can then only come from unpacking the word, not
        // from the number Front stored.
        const std::uint64_t packed = std::uint64_t{100u + i} << 18;
        entries[i].word = static_cast<std::uint32_t>(packed);
        entries[i].firstVertex = static_cast<std::uint32_t>(packed >> 32);
    }
    shader.watched = stream;
    const std::uint32_t* from = rig.gfx->m_write;
    ASSERT_TRUE(Draw(false, true, 0));
    const std::vector<std::string> calls = {"begin 0", "pass 0", "draw 100", "endpass", "pass 60", "draw 101 instanced",
                                            "endpass", "pass 0", "draw 102", "endpass", "pass 61", "draw 103 instanced",
                                            "endpass", "end"};
    EXPECT_EQ(shader.calls, calls) << "the stream's step flag follows each change";
    // (slot, stride) of every recorded binding: a binding the context already holds is
    // not recorded again.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bindings;
    for (const DecodedCommand& c : Since(from)) {
        if (c.op != kGfxSetVertexStream) continue;
        // The slot is in the low five bits of the high word. Bits 21 and up of the first word hold
        // eight times the stride, so a stride of 32 is stored as 256 and divided back.
        bindings.push_back({c.High() & 31u, (c.words[0] >> 21) / 8u});
    }
    // Four entries need just two real bindings. Going back to a plain entry finds slot 0 still
    // held, and the second instance entry finds slot 1 still held; in between only the stream's
    // step flag changes. The two bindings of stride 0 come at the end, slot 1 before slot 0.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{0, 32}, {1, 64}, {1, 0}, {0, 0}};
    EXPECT_EQ(bindings, expected) << "slot 0 plain, slot 1 instances, then both undone";
    // The last entry drawn was an instanced one, so the flag is back at 1 only because the walk
    // resets it on its way out.
    EXPECT_EQ(stream->m_perVertex, 1u);
    ASSERT_EQ(shader.items.size(), 4u);
    const void* geometry[4] = {nullptr, &meshes[0], nullptr, &meshes[1]};
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(shader.items[i].vertices, geometry[i]) << i;
}

TEST_F(EffectDrawContextTest, ChangedStatesArePutBackEvenWhenBeginFails) {
    // The states start from known values, several of them unlike what the shader sets (cull mode 2
    // against 3, blending and alpha test off against on), so a state that is not put back shows as
    // a difference.
    RecordCullMode(rig.gfx, 2);
    RecordDepthWrite(rig.gfx, true);
    RecordBlendEnable(rig.gfx, 0, false);
    RecordAlphaTest(rig.gfx, false);
    RecordAlphaFunc(rig.gfx, 4, 9);
    SetBlendStateAllTargetsCached(rig.gfx, 0x554400u);
    // This is a copy, not a reference: the mirror itself changes during the draw. It serves both
    // rounds, since the first has to leave the device as it found it.
    const S_RENDER_STATE_MIRROR before = rig.gfx->m_states;
    Front(0), Front(6);
    // The failing round comes last because the notes are cleared each time and the check after the
    // loop reads what that round left.
    for (bool answer : {true, false}) {
        shader.beginAnswer = answer;
        shader.calls.clear();
        // A refused Begin still counts as a handled draw and returns true; false is for a frame
        // that has no stream.
        ASSERT_TRUE(Draw(true, true, 0));
        const S_RENDER_STATE_MIRROR& s = rig.gfx->m_states;
        EXPECT_EQ(s.cullMode, before.cullMode) << answer;
        EXPECT_EQ(s.depthWrite, before.depthWrite) << answer;
        EXPECT_EQ(s.blendEnable[0], before.blendEnable[0]) << answer;
        EXPECT_EQ(s.alphaTest, before.alphaTest) << answer;
        EXPECT_EQ(s.alphaFunc, before.alphaFunc) << answer;
        EXPECT_EQ(s.alphaRef, before.alphaRef) << answer;
        EXPECT_EQ(s.blendWord[0], before.blendWord[0]) << answer;
        EXPECT_EQ(rig.gfx->m_vertexStreams[0], nullptr) << answer;
    }
    // End is not called either: it pairs only with a Begin that succeeded.
    EXPECT_EQ(shader.calls, (std::vector<std::string>{"begin 0"})) << "a failed Begin draws nothing";
    // Nothing to draw from: false, and not a word recorded.
    frame.stream = nullptr;
    const std::uint32_t* from = rig.gfx->m_write;
    EXPECT_FALSE(Draw(true, true, 0));
    EXPECT_EQ(rig.gfx->m_write, from);
}

// A container's GPU elements: three GPU sprites (the second's draw record in mode 1)
// and a CPU one; only the first and third draw, each from its own work buffer through
// the arguments behind its particle storage. Effect files carry no GPU elements yet:
// the sprites are made GPU elements once loaded.
TEST_F(EffectDrawContextTest, GpuElementsDrawFromTheirWorkBuffers) {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    for (int i = 0; i < 4; ++i) {
        fixtures::ParticleElementDesc sprite = fixtures::MakeAtlasSpriteDesc(16);
        sprite.material[8] = 2;   // blend index
        sprite.material[12] = 5;  // texture
        // The inverted-alpha flag shows up below as the alpha reference: 255 - 0x40 is 255 - 64 =
        // 191.
        sprite.material[2] = primrec::kFlagInvertedAlpha | primrec::kFlagOption2;
        sprite.colour[3] = 0x40;
        desc.containers[0].children[0].block.items[kElementTable].push_back(fixtures::MakeParticleElement(sprite));
    }
    effecttest::PlayedEffect played(fixtures::WriteEffectData(desc));
    ASSERT_NE(played.object, nullptr);
    std::uint8_t* block = played.Block();
    std::uint8_t* elements[4];
    for (std::uint32_t i = 0; i < 4; ++i) elements[i] = BlockItem(block, kElementTable, i);
    // Mode 1 in the second sprite's draw record is what keeps it out of the draw, although it is
    // flagged and gets its buffers like its neighbours.
    SetEffectU16(ElementTemplate(elements[1]) + 4, 1);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The flag goes on before the resources are created, so that createResources meets a GPU
        // element; the work buffer is then required to exist. The fourth sprite is left out of
        // this loop and stays a CPU one.
        SetElementFlags(elements[i], ElementFlags(elements[i]) | element::kFlagGpu);
        ASSERT_EQ(ElementOps(elements[i]).createResources(elements[i], &played.heap.heap), 1);
        auto* work = ElementPointer<CDX11Buffer>(elements[i], element::kGpuWorkBuffer);
        ASSERT_NE(work, nullptr);
        ASSERT_NE(work->m_vertexStream, nullptr);
    }
    RecordCullMode(rig.gfx, 2);
    const S_RENDER_STATE_MIRROR before = rig.gfx->m_states;
    const std::uint32_t* from = rig.gfx->m_write;
    CDX11TexContext* textures = rig.gfx->CreateTexContext(8);
    ASSERT_NE(textures, nullptr);
    ASSERT_TRUE(draw.DrawContainerGpu(played.object->Container(0), textures, frame, &shader, nullptr, nullptr,
                                      drawState, nullptr));
    const std::uint32_t key = static_cast<std::uint16_t>(PrimitiveProgramOfType(0));
    // The draw's number is a byte offset here, not a first vertex: the template's first word times
    // 16 leads past the particle storage to the arguments. All sprites come from equal
    // descriptions, so both draws carry the same offset.
    const std::uint32_t arguments = EffectU32(ElementTemplate(elements[0])) * 16;
    const std::string drawn = "draw " + std::to_string(arguments);
    const std::string pass = "pass " + std::to_string(key);
    // Unlike the walk over a frame, equal keys don't merge here. Each element binds its own buffer
    // and gets its own pass, and the renew call comes before the pass opens instead of inside the
    // previous one.
    EXPECT_EQ(shader.calls, (std::vector<std::string>{"begin 0", "renew", pass, drawn, "endpass", "renew", pass, drawn,
                                                      "endpass", "end"}));
    ASSERT_EQ(shader.items.size(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const EffectDrawItem& item = shader.items[i];
        // The texture index 5 sits at bit 8 and the blend index 2 at bit 3, which gives 1280 + 16
        // + 3 = 1299.
        EXPECT_EQ(item.word, (5u << 8) | (2u << 3) | 3u);
        EXPECT_EQ(item.alphaReference, 255 - 0x40);
        // Items 0 and 1 belong to elements 0 and 2, hence the doubled index.
        EXPECT_EQ(item.vertices, ElementPointer<CDX11Buffer>(elements[i * 2], element::kGpuParticleBuffer));
        EXPECT_EQ(item.textures, textures);
    }
    // Slot 0 takes each drawn element's vertex stream, then is let go; the states are back.
    std::vector<const void*> streams;
    for (const DecodedCommand& c : Since(from))
        if (c.op == kGfxSetVertexStream && (c.High() & 31u) == 0) streams.push_back(reinterpret_cast<const void*>(c.Operand64(2)));
    // The closing null is the unbinding of slot 0. There is none between the two elements, as the
    // second binding simply replaces the first.
    const std::vector<const void*> expected = {
        ElementPointer<CDX11Buffer>(elements[0], element::kGpuWorkBuffer)->m_vertexStream,
        ElementPointer<CDX11Buffer>(elements[2], element::kGpuWorkBuffer)->m_vertexStream, nullptr};
    EXPECT_EQ(streams, expected);
    EXPECT_EQ(rig.gfx->m_states.cullMode, before.cullMode);
    EXPECT_EQ(rig.gfx->m_states.blendEnable[0], before.blendEnable[0]);
    EXPECT_EQ(rig.gfx->m_states.depthWrite, before.depthWrite);
    EXPECT_EQ(rig.gfx->m_vertexStreams[0], nullptr);

    // Where the effect keeps a drawing side's copy of its block, the draw reads the copy:
    // the stepping thread may stop the effect and reset the live block meanwhile.
    auto* particles = static_cast<CParticleEffect*>(played.object->Container(0).GetChild(0));
    // The bytes must be copied before the loop below clears the GPU flags, or the copy and the
    // live block would agree and the draw could not show which one it reads.
    std::vector<std::uint8_t> copy(block, block + particles->BlockSize());
    // The effect gets a bare pointer into the vector. The vector is destroyed before the played
    // effect, so the pointer is reset further down and never outlives its bytes.
    particles->m_gpuRenderBlock = copy.data();
    for (std::uint32_t i = 0; i < 3; ++i) SetElementFlags(elements[i], ElementFlags(elements[i]) & ~element::kFlagGpu);
    shader.items.clear();
    ASSERT_TRUE(draw.DrawContainerGpu(played.object->Container(0), textures, frame, &shader, nullptr, nullptr,
                                      drawState, nullptr));
    EXPECT_EQ(shader.items.size(), 2u) << "the copy's elements are still GPU ones";
    particles->m_gpuRenderBlock = nullptr;
    shader.items.clear();
    ASSERT_TRUE(draw.DrawContainerGpu(played.object->Container(0), textures, frame, &shader, nullptr, nullptr,
                                      drawState, nullptr));
    EXPECT_TRUE(shader.items.empty()) << "without a copy the live block is read";
    ReleaseRefLocked(textures);
}

// Two cases: with none of the context's programs bound, Teardown records no unbinding; with one
// bound, it records exactly one.
TEST_F(EffectDrawContextTest, TeardownUnbindsOnlyWhatIsBound) {
    const std::uint32_t* from = rig.gfx->m_write;
    draw.Teardown();
    for (const DecodedCommand& c : Since(from)) {
        EXPECT_NE(c.op, kGfxSetVertexShader);
        EXPECT_NE(c.op, kGfxSetPixelShader);
    }
    ASSERT_TRUE(draw.Init(rig.gfx));
    CDX11DefaultEffectShader& shader = draw.DefaultShader();
    // The binding is written straight into the device's mirror, without a command, so the vertex
    // program counts as bound while the pixel program does not.
    rig.gfx->m_vertexShader = shader.m_vertexShader;
    // The mark is taken again after Init, which keeps anything recorded by Init out of the count.
    from = rig.gfx->m_write;
    draw.Teardown();
    std::uint32_t unbinds = 0;
    for (const DecodedCommand& c : Since(from)) unbinds += c.op == kGfxSetVertexShader || c.op == kGfxSetPixelShader;
    EXPECT_EQ(unbinds, 1u) << "the bound vertex program alone";
    EXPECT_EQ(rig.gfx->m_vertexShader, nullptr);
}

TEST(EffectSystemTest, SystemsShareTheServicesUntilTheLastGoes) {
    class CNoProxies final : public IParticleProxyService {
        std::uint64_t CreateBoxProxy(const std::uint8_t*, std::uint32_t) override { return 0; }
        std::uint64_t CreateSphereProxy(const std::uint8_t*, std::uint32_t) override { return 0; }
        std::uint64_t CreateAxialProxyA(const std::uint8_t*, std::uint32_t) override { return 0; }
        std::uint64_t CreateAxialProxyB(const std::uint8_t*, std::uint32_t) override { return 0; }
        void FreeProxy(std::uint64_t) override {}
        void RegisterProxy(std::uint64_t, std::uint64_t, std::uint64_t, std::uint8_t*) override {}
        void SetProxyPosition(std::uint64_t, const float*) override {}
        void SetProxyTransform(std::uint64_t, const float*, const float*) override {}
    };
    // The service lives on this stack frame, so it must be unregistered before the test returns.
    CNoProxies proxies;
    fixtures::NullGraphics rig{64ull << 20};
    const S_EFFECT_SYSTEM_SETTINGS settings{};
    EXPECT_EQ(CEffectSystem::Create(nullptr, &settings, nullptr), nullptr);
    EXPECT_EQ(CEffectSystem::Create(rig.gfx, nullptr, nullptr), nullptr);
    // Counts are compared with this starting value rather than with zero, so systems that were
    // alive before don't upset the checks.
    const std::uint32_t live = CEffectSystem::LiveSystems();
    CEffectSystem* a = CEffectSystem::Create(rig.gfx, &settings, nullptr);
    CEffectSystem* b = CEffectSystem::Create(rig.gfx, &settings, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CEffectSystem::LiveSystems(), live + 2);
    // Acquiring returns the count, so an acquire followed at once by a release is a way to read
    // it. Both readings include the same extra reference, and their difference is the share of the
    // released system alone.
    const std::uint32_t randomRefs = AcquireEffectRandomContext();
    ReleaseEffectRandomContext();
    ReleaseRefLocked(a);
    EXPECT_EQ(CEffectSystem::LiveSystems(), live + 1);
    EXPECT_EQ(AcquireEffectRandomContext(), randomRefs - 1) << "one system's reference went with it";
    ReleaseEffectRandomContext();
    // The default camera: fov pi/4, near 1, far 10.
    EXPECT_FLOAT_EQ(b->m_camera.fieldOfView, 0.7853982f);
    EXPECT_FLOAT_EQ(b->m_camera.nearDistance, 1.0f);
    EXPECT_FLOAT_EQ(b->m_camera.farDistance, 10.0f);
    EXPECT_EQ(b->m_gpuShaderManager, nullptr) << "GPU particles off";
    // Vertex capacity 0: four vertices an entry.
    CDX11EffectDisplayList* list = b->CreateDisplayList(64, 1024, 2, nullptr, 0, nullptr);
    ASSERT_NE(list, nullptr);
    // 1024 entries times four vertices gives 4096.
    EXPECT_EQ(list->Frame(0).list.vertexCapacity, 4096u);
    EXPECT_EQ(b->BeginDisplayListFrame(1, nullptr, &b->m_camera, nullptr, nullptr), nullptr);
    EXPECT_EQ(b->BeginDisplayListFrame(1, list, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(b->BeginDisplayListFrame(1, list, &b->m_camera, nullptr, nullptr), list);
    // A frame can't be begun twice; EndFrame has to close it first, and the refused call leaves
    // the open frame to be ended as usual.
    EXPECT_EQ(b->BeginDisplayListFrame(1, list, &b->m_camera, nullptr, nullptr), nullptr) << "the frame is open";
    list->EndFrame(nullptr);
    ReleaseRefLocked(list);
    ASSERT_NE(GetParticleManagerTable(), nullptr);
    EXPECT_EQ(b->m_particleManagers, GetParticleManagerTable());
    // Installed while the last system is still alive, so that the check after its release can show
    // the service being dropped along with the manager table.
    SetParticleProxyService(&proxies);
    ReleaseRefLocked(b);
    EXPECT_EQ(CEffectSystem::LiveSystems(), live);
    // The shared services go only with the last system of the process, so this holds only if none
    // was alive at the start.
    if (live == 0) {
        EXPECT_EQ(GetParticleManagerTable(), nullptr) << "the table went with the last system";
        EXPECT_EQ(GetParticleProxyService(), nullptr);
    }
    // Needed for the other case too: if older systems kept the service registered, it would point
    // to a dead local object.
    SetParticleProxyService(nullptr);
}

// Particle memory of its own, objects made from data, a stream or a clone, each set up
// under the default camera; the kept list holds a reference while the system lives.
TEST(EffectSystemTest, ObjectsTakeTheSystemsParticleMemoryAndItsCameraAndTheKeptListIsHeld) {
    fixtures::NullGraphics rig{64ull << 20};
    // 64 KiB can't hold the 1 MiB asked for below, so creation fails for lack of memory. The
    // checks that follow show that the failure leaves neither a live system nor memory in use.
    effecttest::EffectHeap small(64u << 10);
    S_EFFECT_SYSTEM_SETTINGS settings{};
    settings.particleMemory = 1u << 20;
    const std::uint32_t live = CEffectSystem::LiveSystems();
    EXPECT_EQ(CEffectSystem::Create(rig.gfx, &settings, &small.heap), nullptr) << "no room for the particle memory";
    EXPECT_EQ(CEffectSystem::LiveSystems(), live);
    EXPECT_EQ(small.Used(), 0u);

    effecttest::EffectHeap heap(8u << 20);
    CEffectSystem* system = CEffectSystem::Create(rig.gfx, &settings, &heap.heap);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->m_particleBlocks, nullptr);
    // The order is the base-two logarithm of the size: 1 << 20 bytes gives 20.
    EXPECT_EQ(system->m_particleBlocks->order, 20u);
    InstallParticleElementFamily();
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    desc.containers[0].children[0].block.items[kElementTable].push_back(
        fixtures::MakeParticleElement(fixtures::MakeAtlasSpriteDesc(16)));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    CDX11TexContext* textures = rig.gfx->CreateTexContext(8);
    ASSERT_NE(textures, nullptr);
    CEffectObject* object = system->CreateEffectObjectFromStream(&stream, textures, &heap.heap);
    ASSERT_NE(object, nullptr);
    // The clone goes through the same checks as its source: texture context, camera slot and
    // particle memory have to be set on both.
    CEffectObject* clone = system->CloneEffectObject(*object, &heap.heap);
    ASSERT_NE(clone, nullptr);
    for (CEffectObject* o : {object, clone}) {
        EXPECT_EQ(o->m_resource, textures);
        EXPECT_EQ(o->Container(0).GetUserSlot(1), &system->m_camera);
        std::uint8_t* element = BlockItem(static_cast<CParticleEffect*>(o->Container(0).GetChild(0))->m_block, kElementTable, 0);
        // Each element points at the system's own block memory, not at the heap passed in for the
        // object.
        EXPECT_EQ(ElementPointer<SBlockHeader>(element, element::kMemorySource), system->m_particleBlocks);
    }
    // Both objects go before the system does, because their elements refer to particle memory that
    // is freed with it.
    ReleaseEffectRef(clone);
    ReleaseEffectRef(object);
    ReleaseRefLocked(textures);

    CDX11EffectDisplayList* list = system->CreateDisplayList(16, 64, 2, nullptr, 0, nullptr);
    ASSERT_NE(list, nullptr);
    // A missing list is refused and nothing is kept, so the current list stays null.
    EXPECT_FALSE(system->BeginDisplayListFrameAndKeep(nullptr, &system->m_camera, nullptr, nullptr));
    EXPECT_EQ(system->m_currentDisplayList, nullptr);
    // The second round keeps a list that is already kept. The count must stay at 2, one reference
    // for the creator and one for the system; a count of 3 would mean a list that is never freed.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(system->BeginDisplayListFrameAndKeep(list, &system->m_camera, nullptr, nullptr));
        list->EndFrame(nullptr);
        EXPECT_EQ(system->m_currentDisplayList, list);
        EXPECT_EQ(list->m_refCount, 2u) << "one reference however often it is kept";
    }
    EXPECT_EQ(system->RecordGpuLightOutputA(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr), 0u);
    ReleaseRefLocked(system);
    // Releasing the system gives up its reference to the kept list, and the creator's is the one
    // left.
    EXPECT_EQ(list->m_refCount, 1u);
    ReleaseRefLocked(list);
    EXPECT_EQ(CEffectSystem::LiveSystems(), live);
    EXPECT_EQ(heap.Used(), 0u) << "the particle memory went with the system";
}

} // namespace
