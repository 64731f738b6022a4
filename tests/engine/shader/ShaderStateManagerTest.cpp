// The shader-state manager: fog constants by formula and kind, the light build's cut
// and filler, skinning words, the main light's count, program binding only on change,
// the derived matrices at commit, and the single instance under two threads.
#include "engine/graphics/Shader.h"
#include "engine/math/Math.h"
#include "engine/model/Camera.h"
#include "engine/shader/ShaderRegisterTable.h"
#include "tests/engine/shader/ShaderRig.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace {

using namespace fzgl;
using shadertest::DecodedCommand;
using shadertest::F;
using shadertest::ShaderRig;

// Copies the slot's 16 bytes as they stand, so it only suits a constant whose value lies in the
// slot itself. The array constants and derived matrices are read through m_data in the tests
// below.
Vector4 StateSlotVector(CShaderConstantSet* set, std::uint32_t index) {
    Vector4 v{};
    std::memcpy(&v, set->Slot(index)->value.bytes, 16);
    return v;
}

// The element counts 4-byte words inside the slot: element 2 reads bytes 8 to 11, which is how the
// three switches of kBSkin are read one by one.
std::int32_t StateSlotInt(CShaderConstantSet* set, std::uint32_t index, std::uint32_t element = 0) {
    std::int32_t v = 0;
    std::memcpy(&v, set->Slot(index)->value.bytes + 4 * element, 4);
    return v;
}

// The base rig is built before the member initializer runs, so gfx exists when Create is called.
// On the way out this destructor body gives the reference back before the base rig is torn down.
struct StateManagerRig : ShaderRig {
    CShaderStateManager* state = CShaderStateManager::Create(gfx, nullptr);
    ~StateManagerRig() { state->Release(); }
};

TEST(ShaderState, FogConstantsFollowFormulaAndKind) {
    StateManagerRig r;
    // k = ln(0.05) / ln(2) = -4.3219281; fog from 10 to 20 (inv 0.1), middle 15.
    constexpr float k = -4.3219281f;
    // The largest finite float. With start equal to end the slope becomes plus or minus this
    // value, and the offset, a product such as 10 x kMax, overflows to infinity with the opposite
    // sign.
    constexpr float kMax = 3.4028235e38f;
    // In the linear rows x is a slope over distance and y an offset. Kind 1 rises: 0.1 x 10 - 1 =
    // 0 at the start and 0.1 x 20 - 1 = 1 at the end. Kind 0 falls: 2 - 0.1 x 10 = 1, then 0. The
    // kind 0 rows with k / 300 work on squared distance, since 20 x 20 - 10 x 10 = 300, and reach
    // k at the end, where 2 to the power k is 0.05.
    struct Case {
        std::uint32_t kind, formula, mode;
        float start, end;
        float x, y, w;
    } const cases[] = {
        {1, 1, 1, 10, 20, 0.1f, -1.0f, 0},
        {1, 2, 1, 10, 20, 0.43219281f, -4.3219281f, 0},             // c = -k
        {1, 3, 1, 10, 20, 0.20789248f, -2.0789248f, 0},             // c = sqrt(-k)
        {1, 4, 1, 10, 20, 0.1f, -1.0f, 0},                          // c = 1
        {1, 5, 2, 10, 20, 0.43219281f, -4.3219281f, 2},             // the view's mode
        {1, 5, 5, 10, 20, 0, 0, 5},                                 // a mode outside 0-4 and 6
        {1, 6, 1, 10, 20, 15, 20, 0},                               // three-point: (d, e)
        {1, 1, 0, 10, 20, 0, 0, 0},                                 // fog off
        {0, 1, 1, 10, 20, -0.1f, 2.0f, 0},                          // linear
        {0, 2, 1, 10, 20, k * 0.1f, -(10 * k * 0.1f), 0},
        {0, 3, 1, 10, 20, k / 300.0f, -(100 * (k / 300.0f)), 0},
        {0, 4, 1, 10, 20, 0.1f, -1.0f, 0},
        {0, 5, 3, 10, 20, k / 300.0f, -(100 * (k / 300.0f)), 3},
        {0, 1, 0, 10, 20, 0, 1, 0},                                 // fog off, linear: (0, 1)
        {0, 3, 1, 10, 10, -kMax, INFINITY, 0},                      // start = end
        {0, 1, 1, 10, 10, -kMax, INFINITY, 0},
        {0, 4, 1, 10, 10, kMax, -INFINITY, 0},
    };
    for (const Case& c : cases) {
        S_VIEW_RECORD view;
        view.fogMode = c.mode;
        view.fogStart = c.start;
        view.fogEnd = c.end;
        view.middleDistance = 15;
        // Kind and formula are plain fields, and the fog constant is worked out inside
        // SetViewParameters, so both must be set before that call. Set afterwards, they would
        // leave the previous case's constant in the slot.
        r.state->m_fogKind = c.kind;
        r.state->m_fogFormula = c.formula;
        r.state->SetViewParameters(view);
        const Vector4 fog = StateSlotVector(r.state->Set(kSetLight), kFog);
        const std::string what = "kind " + std::to_string(c.kind) + " formula " + std::to_string(c.formula) + " mode " +
                                 std::to_string(c.mode) + " s " + std::to_string(c.start);
        EXPECT_FLOAT_EQ(fog.x, c.x) << what;
        // An infinite value needs the exact comparison: EXPECT_FLOAT_EQ allows 4 units in the last
        // place, and the largest finite float is only one unit from infinity, so it would pass for
        // it.
        if (std::isinf(c.y)) EXPECT_EQ(fog.y, c.y) << what;
        else EXPECT_FLOAT_EQ(fog.y, c.y) << what;
        EXPECT_EQ(fog.z, 0.0f) << what;
        EXPECT_EQ(fog.w, c.w) << what;
    }
}

TEST(ShaderState, ThreePointFogAndScatteringSideConstants) {
    StateManagerRig r;
    S_VIEW_RECORD view;
    view.fogMode = 6;
    view.fogStart = 10;
    view.fogEnd = 30;
    view.middleDistance = 20;
    view.middleDensity = 1.5f;
    view.fogColor = {1, 0.5f, 0.25f, 1};
    view.secondColor = {0.5f, 0.5f, 0.5f, 1};
    r.state->m_fogKind = 0;
    r.state->m_fogFormula = 6;
    r.state->SetViewParameters(view);
    CShaderConstantSet* global = r.state->Set(kSetGlobal);
    const Vector4 p1 = StateSlotVector(global, kFogParam1For3PL);
    // Both fog segments, 10 to 20 and 20 to 30, are 10 long, so each component is a negated
    // reciprocal, -1 / 10.
    EXPECT_FLOAT_EQ(p1.x, -0.1f);
    EXPECT_FLOAT_EQ(p1.y, -0.1f);
    EXPECT_EQ(p1.z, 1.0f) << "density clamped";
    EXPECT_EQ(p1.w, 0.0f);
    const Vector4 p2 = StateSlotVector(global, kFogParam2For3PL);
    // The fog colour minus the second colour: 1 - 0.5 = 0.5 in x and 0.25 - 0.5 = -0.25 in z.
    EXPECT_FLOAT_EQ(p2.x, 0.5f);
    EXPECT_FLOAT_EQ(p2.z, -0.25f);

    // Scattering with fog off clears the four vectors, the last w 1.
    r.state->m_data->scat[1] = {9, 9, 9, 9};
    // The nines just stored in scat are there to be overwritten: without them a call that wrote
    // nothing could pass on an array that was zero already.
    view.fogMode = 0;
    r.state->m_fogFormula = 4;
    r.state->SetViewParameters(view);
    EXPECT_EQ(r.state->m_data->scat[1].x, 0.0f);
    EXPECT_EQ(r.state->m_data->scat[3].w, 1.0f);
    // The vectors live in m_data, outside the slot, so the dirty bit of the global set must be
    // raised along with the clearing.
    EXPECT_TRUE(global->IsDirty(kScat));
}

TEST(ShaderState, SkinningModeWritesLoopSwitchesAndWeightMask) {
    StateManagerRig r;
    CShaderConstantSet* global = r.state->Set(kSetGlobal);
    // nBLoop starts at 0, so mode 0 is written last.
    for (std::uint32_t mode : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 0u}) {
        // Drops the bits left by the previous mode, so that the kWMask check further down can only
        // be met by this call.
        global->m_dirtyMask = 0;
        r.state->SetSkinningMode(mode);
        EXPECT_EQ(StateSlotInt(global, kNBLoop), static_cast<std::int32_t>(mode));
        // The bits do not land in order: elements 0, 1 and 2 take bits 1, 0 and 2 of the mode.
        // Mode 6, binary 110, gives 1, 0, 1.
        EXPECT_EQ(StateSlotInt(global, kBSkin, 0), static_cast<std::int32_t>(mode >> 1 & 1)) << mode;
        EXPECT_EQ(StateSlotInt(global, kBSkin, 1), static_cast<std::int32_t>(mode & 1)) << mode;
        EXPECT_EQ(StateSlotInt(global, kBSkin, 2), static_cast<std::int32_t>(mode >> 2 & 1)) << mode;
        // The mask is two consecutive four-float vectors read as one run of eight. Mode 3 gives 1,
        // 1, 1 and five zeros; mode 7, the highest here, still leaves the last float 0.
        const float* w = &r.state->m_data->wmask[0].x;
        for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(w[i], i < mode ? 1.0f : 0.0f) << mode << " " << i;
        EXPECT_TRUE(global->IsDirty(kWMask));
        // The dirty count is in vectors, not floats: both are marked even for mode 1, which sets a
        // single weight.
        EXPECT_EQ(global->Slot(kWMask)->dirtyCount, 2u);
    }
    global->m_dirtyMask = 0;
    r.state->SetSkinningMode(0);
    EXPECT_EQ(global->m_dirtyMask, 0u) << "the same mode again";
}

TEST(ShaderState, MainLightTypeCountsOneLessAndModeFourIsNone) {
    StateManagerRig r;
    // Zeroed lights are enough here, because the checks look at how many there are and not at
    // their contents.
    S_DIRECTIONAL_LIGHT dirs[3] = {};
    S_SCENE_VIEW_BLOCK scene;
    scene.m_lightCounts[0] = 3;
    scene.m_lights[0] = dirs;
    r.state->SetSceneContext(&scene);
    r.state->SetExtraDirectionalLights(1, dirs);
    CShaderConstantSet* global = r.state->Set(kSetGlobal);
    // Three scene lights plus one extra.
    EXPECT_EQ(StateSlotInt(global, kNDirLit), 4);
    r.state->SetLightTypeMode(1);
    EXPECT_EQ(StateSlotInt(global, kNDirLit), 3) << "the main light leaves the count";
    r.state->SetLightTypeMode(4);
    // Mode 4 is stored as 0, not as 4, so code that reads m_lightTypeMode sees the same value as
    // when no main light type is chosen.
    EXPECT_EQ(r.state->m_lightTypeMode, 0u);
    EXPECT_EQ(StateSlotInt(global, kNDirLit), 3) << "back to the scene's count, extra lights not counted";
}

// Draws one shader built from the standard library and decodes the recorded commands. The state
// pointer is borrowed from the shader, so the tests never release it.
class ShaderStateDraw : public ::testing::Test {
protected:
    void SetUp() override {
        library = shaderlib::BuildStandardMaterialLibrary("StandardMaterial");
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can
        // use shader and state without a null check.
        if (library.empty()) GTEST_SKIP() << "a build without the shader tools carries no programs";
        shader = rig.Make(library, nullptr, true);
        ASSERT_NE(shader, nullptr);
        state = shader->m_stateManager;
    }
    // Each pixel-stage array command by register code.
    std::vector<DecodedCommand> Arrays(const std::vector<DecodedCommand>& all) const {
        return shadertest::OfOp(all, kGfxSetPsConstantArray);
    }
    // Looks the name up in the first pixel program and matches its register code against word 1 of
    // each array command. Null means that this draw did not send the array. The result points into
    // the given vector, which must outlive it.
    const DecodedCommand* ArrayOf(const std::vector<DecodedCommand>& all, const char* name) const {
        const std::uint32_t code = shader->m_programs[1][0]->program->FindConstant(name);
        for (const DecodedCommand& c : all) {
            if (c.op == kGfxSetPsConstantArray && c.words[1] == code) return &c;
        }
        return nullptr;
    }
    // The payload starts at word 3 with four words per element, so element 2 is words 11 to 14.
    // Nothing checks the range here: the element count is in the upper 16 bits of word 2, and
    // callers should compare that first.
    static Vector4 Element(const DecodedCommand& c, std::uint32_t i) {
        return {F(c.words[3 + 4 * i]), F(c.words[4 + 4 * i]), F(c.words[5 + 4 * i]), F(c.words[6 + 4 * i])};
    }
    std::vector<DecodedCommand> Draw() { return rig.Draw(shader); }
    ShaderRig rig;
    fixtures::Bytes library;
    CShader* shader = nullptr;
    CShaderStateManager* state = nullptr;
};

TEST_F(ShaderStateDraw, LightArraysCutToTheLimitsSceneLightsFirstThenFillers) {
    // Limits (2, 2, 1, 1). Three scene directional lights and one extra: the scene's
    // first two are taken. One point light; no spot or hemisphere lights.
    S_DIRECTIONAL_LIGHT dirs[3] = {{{1, 0, 0, 0}, {1, 1, 1, 1}}, {{0, 0, 1, 0}, {2, 2, 2, 1}}, {{0, -1, 0, 0}, {3, 3, 3, 1}}};
    S_DIRECTIONAL_LIGHT extra[1] = {{{0, 0, -1, 0}, {9, 9, 9, 1}}};
    S_POINT_LIGHT points[1] = {{{5, 6, 7, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.1f, 0.1f, 0.1f, 1}, {1, 0.5f, 0, 0}}};
    CCamera camera;
    // The eye at (0, 2, -10) has a y and z unlike any light's, so a filler position taken from it
    // can be recognised below.
    camera.Set({0, 2, -10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 0.8f, 1, 100, 1, 0);
    S_SCENE_VIEW_BLOCK scene;
    scene.m_lightCounts[0] = 3;
    scene.m_lights[0] = dirs;
    scene.m_lightCounts[1] = 1;
    scene.m_lights[1] = points;
    scene.m_camera = &camera;
    state->SetSceneContext(&scene);
    state->SetExtraDirectionalLights(1, extra);
    const auto words = Draw();

    const DecodedCommand* dir = ArrayOf(words, "litDir");
    ASSERT_NE(dir, nullptr);
    // Directional (2), spot filler (1), hemisphere filler (1).
    ASSERT_EQ(dir->words[2], 4u << 16);
    // The directions arrive as the scene gave them: (1, 0, 0) first, then (0, 0, 1). The third
    // scene light and the extra one are cut.
    EXPECT_EQ(Element(*dir, 0).x, 1.0f);
    EXPECT_EQ(Element(*dir, 1).z, 1.0f);
    EXPECT_EQ(Element(*dir, 2).y, 1.0f) << "filler (0, 1, 0, 0)";
    EXPECT_EQ(Element(*dir, 3).y, 1.0f);
    const DecodedCommand* pos = ArrayOf(words, "litPos");
    ASSERT_NE(pos, nullptr);
    ASSERT_EQ(pos->words[2], 3u << 16) << "point (2) then spot (1)";
    EXPECT_EQ(Element(*pos, 0).x, 5.0f);
    EXPECT_EQ(Element(*pos, 1).y, 2.0f) << "a filler is the eye position";
    EXPECT_EQ(Element(*pos, 1).z, -10.0f);
    const DecodedCommand* col = ArrayOf(words, "litCol");
    ASSERT_NE(col, nullptr);
    // Two directional, two point, one spot and one hemisphere colour make six. Element 2 is the
    // real point light and element 3 the black filler for the missing second one.
    ASSERT_EQ(col->words[2], 6u << 16);
    EXPECT_EQ(Element(*col, 1).x, 2.0f) << "the scene's second light, not the extra one";
    EXPECT_EQ(Element(*col, 2).x, 0.5f);
    EXPECT_EQ(Element(*col, 3).x, 0.0f);
    const DecodedCommand* att = ArrayOf(words, "litAtt");
    ASSERT_NE(att, nullptr);
    EXPECT_EQ(Element(*att, 1).x, 1.0f) << "filler (1, 0, 0, 0)";

    // The pixel program reads six light arrays; "litOcc" is read by none and not built.
    EXPECT_EQ(Arrays(words).size(), 6u);
    EXPECT_EQ(state->Set(kSetLight)->m_usedMask >> kLitOcc & 1u, 0u);
    EXPECT_EQ(state->m_usedLightCounts[0], 2u);
    EXPECT_TRUE(Arrays(Draw()).empty()) << "nothing changed: no light build";
    // There were no extra point lights before this call either, so it is the call itself that
    // brings on the new build, not a difference in the lists.
    state->SetExtraPointLights(0, nullptr);
    EXPECT_EQ(Arrays(Draw()).size(), 6u) << "a changed light list builds again";
}

TEST_F(ShaderStateDraw, ProgramsAreRecordedOnlyOnChangeAndTheCurrentShaderStaysAfterEnd) {
    auto first = Draw();
    EXPECT_EQ(shadertest::OfOp(first, kGfxSetVertexShader).size(), 1u);
    EXPECT_EQ(shadertest::OfOp(first, kGfxSetPixelShader).size(), 1u);
    const auto again = Draw();
    EXPECT_TRUE(shadertest::OfOp(again, kGfxSetVertexShader).empty());
    EXPECT_TRUE(shadertest::OfOp(again, kGfxSetPixelShader).empty());
    EXPECT_EQ(state->GetCurrentShader(), shader);
    EXPECT_NE(state->GetProgram(0), nullptr) << "End keeps the vertex and pixel programs";
    EXPECT_NE(state->GetProgram(1), nullptr);

    const std::uint64_t dirty = state->Set(kSetMaterial)->m_dirtyMask;
    state->SetCurrentShader(shader);
    EXPECT_EQ(state->Set(kSetMaterial)->m_dirtyMask, dirty) << "the current shader again changes nothing";
    // Mark gives the current end of the recorded commands, so an unchanged mark means the call
    // recorded nothing.
    const std::uint32_t* from = rig.Mark();
    state->SetVertexProgram(state->GetProgram(0));
    EXPECT_EQ(rig.Mark(), from) << "the same program on a clean stage";
}

TEST_F(ShaderStateDraw, CommitDerivesLocalToProjectionAndItsInverseTransposeFromPaletteEntryZero) {
    // Palette entry 0: scale 2 then translate (1, 2, 3); rows give world x, y, z.
    Vector4* palette = state->m_data->palette;
    palette[0] = {2, 0, 0, 1};
    palette[1] = {0, 2, 0, 2};
    palette[2] = {0, 0, 2, 3};
    CShaderConstantSet* transform = state->Set(kSetTransform);
    // The palette was written straight through the pointer, which tells the manager nothing.
    // Marking kL2W is what makes Commit derive the matrices from the new entry.
    transform->MarkDirty(kL2W);
    CShaderConstantSet* global = state->Set(kSetGlobal);
    // The used bit is set by hand so that the test does not depend on whether the library's
    // programs read this constant.
    global->m_usedMask |= std::uint64_t{1} << kL2P;
    state->Commit();
    const Matrix44& l2p = state->m_data->l2p;
    // mW2P is the identity: mL2P is the row-vector form of the entry.
    EXPECT_EQ(l2p.m[0][0], 2.0f);
    // The translation sits in the last column of the palette rows and moves to the last row here:
    // (1, 2, 3) becomes m[3][0] to m[3][2].
    EXPECT_EQ(l2p.m[3][0], 1.0f);
    EXPECT_EQ(l2p.m[3][2], 3.0f);
    EXPECT_EQ(l2p.m[3][3], 1.0f);
    EXPECT_EQ(l2p.m[0][3], 0.0f);
    // The inverse of a scale of 2. Transposing leaves the diagonal as it is.
    EXPECT_EQ(state->m_data->l2wt.m[1][1], 0.5f);
}

TEST_F(ShaderStateDraw, ARegisterTableIsTakenOnlyForTheCurrentShadersMask) {
    // The draw makes the shader current, which gives the manager a global mask to compare tables
    // with.
    Draw();
    S_REGISTER_TABLE_BUILD build{};
    for (std::uint32_t s = kSetTransform; s <= kSetEye; ++s) build.globalSets[s] = state->Set(s);
    build.maskedSet = state->Set(kSetGlobal);
    build.mask = shader->m_shaderFile->GetGlobalMask();
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    CShaderRegisterTable* matching = CShaderRegisterTable::CreateForSets(build, heap);
    build.mask = 0;
    CShaderRegisterTable* other = CShaderRegisterTable::CreateForSets(build, heap);
    ASSERT_TRUE(matching && other);
    EXPECT_FALSE(state->SetRegisterTable(other)) << "another global mask";
    EXPECT_EQ(state->m_registerTable, nullptr);
    EXPECT_TRUE(state->SetRegisterTable(matching));
    // One reference from creation and one held by the manager.
    EXPECT_EQ(matching->m_refCount, 2u);
    EXPECT_TRUE(state->SetRegisterTable(matching)) << "already installed";
    EXPECT_TRUE(state->SetRegisterTable(nullptr));
    // Back to 1 after a single removal, which also shows that installing the same table twice took
    // only one reference.
    EXPECT_EQ(matching->m_refCount, 1u);
    matching->Release();
    other->Release();
}

TEST(ShaderStateThreads, CreateAndReleaseFromTwoThreadsKeepOneInstance) {
    ShaderRig rig;
    // Enough rounds for the two threads to meet in Create and Release many times.
    constexpr int kRounds = 2000;
    auto run = [&] {
        for (int i = 0; i < kRounds; ++i) {
            CShaderStateManager* m = CShaderStateManager::Create(nullptr, nullptr);
            // A fatal assertion only leaves the lambda, so it ends this thread's rounds while the
            // other thread and the final check go on.
            ASSERT_NE(m, nullptr);
            // The comparison holds because this thread still has its reference: the instance
            // cannot be replaced between Create and Release, whatever the other thread does.
            EXPECT_EQ(m, CShaderStateManager::GetInstance());
            m->Release();
        }
    };
    std::thread a(run), b(run);
    a.join();
    b.join();
    // Read only after both joins, when every reference has been given back.
    EXPECT_EQ(CShaderStateManager::GetInstance(), nullptr);
}

} // namespace

namespace {

TEST(ShaderState, SceneRefreshAndScatteringFromTheSceneLights) {
    StateManagerRig r;
    CCamera camera;
    camera.Set({1, 2, 3, 1}, {1, 2, 4, 1}, {0, 1, 0, 0}, 0, 0.8f, 1, 101, 1, 0);
    const S_DIRECTIONAL_LIGHT sun{{0, -1, 0, 0}, {2, 4, 8, 1}};
    const S_HEMISPHERE_LIGHT sky{{0, 1, 0, 0}, {0, 0, 0, 0}, {0.1f, 0.1f, 0.1f, 0}};
    S_SCENE_VIEW_BLOCK scene;
    scene.m_lightCounts[kLightDirectional] = 1;
    scene.m_lights[kLightDirectional] = &sun;
    scene.m_lightCounts[kLightHemisphere] = 1;
    scene.m_lights[kLightHemisphere] = &sky;
    scene.m_ambient = {0.1f, 0.2f, 0.3f, 1};
    scene.m_camera = &camera;
    scene.m_view.fogMode = 1;
    // The nines must not turn up in the result: the second expected vector comes from the sky, 3 x
    // (0.2, 0.3, 0.4), and not from the fog colour.
    scene.m_view.fogColor = {9, 9, 9, 1};
    scene.m_view.rayleigh = {0.5f, 0.25f, 0, 2};
    scene.m_view.mie = {0.5f, 0.25f, 0.5f, 0};
    scene.m_view.asymmetry = 0.5f;
    scene.m_view.intensity = 3;
    scene.m_view.scatterW = 7;
    // Set before SetSceneContext, which decides from the fog mode and formula whether scattering
    // is pending.
    r.state->m_fogKind = 0;
    r.state->m_fogFormula = 4;
    r.state->SetSceneContext(&scene);

    // vCamD: 1 / (far - near), -near / (far - near), far - near, near.
    const Vector4 camD = StateSlotVector(r.state->Set(kSetEye), kCamD);
    EXPECT_FLOAT_EQ(camD.x, 0.01f);
    EXPECT_FLOAT_EQ(camD.y, -0.01f);
    EXPECT_FLOAT_EQ(camD.z, 100.0f);
    EXPECT_FLOAT_EQ(camD.w, 1.0f);
    EXPECT_EQ(StateSlotVector(r.state->Set(kSetEye), kEye).z, 3.0f);
    // The view looks along +z from (1, 2, 3) with right = (-1, 0, 0) and back = (0, 0, -1)
    // (in front lies at negative view z): its translation row (1, -2, 3), transposed, is
    // column 3.
    EXPECT_FLOAT_EQ(r.state->m_data->wv.m[0][3], 1.0f);
    EXPECT_FLOAT_EQ(r.state->m_data->wv.m[1][3], -2.0f);
    EXPECT_FLOAT_EQ(r.state->m_data->wv.m[2][3], 3.0f);
    EXPECT_EQ(StateSlotVector(r.state->Set(kSetLight), kAmbLit).y, 0.2f);
    EXPECT_EQ(r.state->m_scatteringPending, 1u) << "fog on with formula 4";

    // SetSceneContext only marks scattering as pending; the four vectors are computed here and the
    // mark is cleared.
    r.state->Commit();
    // Extinction b = r + m = (1, 0.5, 0.5); t = sun x scale / b = (4, 16, 32); sky = the
    // ambient plus the hemisphere ambient = (0.2, 0.3, 0.4); 3 / (16 pi) = 0.059683103;
    // (1 - g)^2 / (4 pi) = 0.019894368.
    const Vector4 expected[4] = {{-1.4426950f, -0.7213475f, -0.7213475f, 7},
                                 {0.6f, 0.9f, 1.2f, 1},
                                 {0.11936621f, 0.23873241f, 0, -1},
                                 {0.039788735f, 0.07957747f, 0.31830988f, 1.25f}};
    // Row 0 is -b / ln 2, so -1 x 1.442695 in x. Row 2 is 0.059683103 x r x t, in x 0.5 x 4 times
    // that, and row 3 is 0.019894368 x m x t. With g = 0.5 their last components are -2g = -1 and
    // 1 + g x g = 1.25.
    for (int v = 0; v < 4; ++v) {
        const Vector4& s = r.state->m_data->scat[v];
        EXPECT_NEAR(s.x, expected[v].x, 1e-6f) << v;
        EXPECT_NEAR(s.y, expected[v].y, 1e-6f) << v;
        EXPECT_NEAR(s.z, expected[v].z, 1e-6f) << v;
        EXPECT_FLOAT_EQ(s.w, expected[v].w) << v;
    }
    EXPECT_EQ(r.state->m_scatteringPending, 0u);
    // The rig was declared first and is destroyed last, after the scene, lights and camera.
    // Detaching the scene keeps the manager from holding on to these locals.
    r.state->SetSceneContext(nullptr);
}

} // namespace
