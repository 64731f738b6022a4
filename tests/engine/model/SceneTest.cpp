/*
 * Runs scenes, light contexts and shared render targets against a live shader state manager. Begin
 * opens a scene on a base context, SetSceneContext changes the lighting while it is open, and End
 * gives back the references and clears the manager's view. The scene is never handed the manager,
 * yet Begin fails when none exists, so SceneRig creates one before its scene. Results are read
 * from the scene's view block, the manager's extra light counts and ambient constant, and the
 * counters of the stub objects.
 */
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/Scene.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/model/ModelRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace fzgl;

namespace {

struct SceneRig {
    CShaderStateManager* state = CShaderStateManager::Create(ModelTestDevice().gfx, nullptr);
    CScene* scene = CScene::Create(nullptr, nullptr);
    CCamera camera;
    SceneRig() { camera.Set({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 1, 1, 100, 1, 0); }
    // The scene goes first, so the manager outlives it.
    ~SceneRig() {
        scene->Release();
        state->Release();
    }
};

// Reads the ambient colour from the manager's constant instead of the view block, which shows that
// a change got as far as the shader constants. The value is stored as raw bytes, hence the copy of
// four floats.
Vector4 AmbientConstant(CShaderStateManager* state) {
    Vector4 v{};
    std::memcpy(&v, state->Set(kSetLight)->Slot(kAmbLit)->value.bytes, 16);
    return v;
}

// Release only counts down and deletes nothing, so the object can live on the stack; refs must be
// back at 1 before it goes out of scope.
struct CountingCoordinator final : ISceneCoordinator {
    int refs = 1, begins = 0, ends = 0;
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void OnSceneBegin() override { ++begins; }
    void OnSceneEnd() override { ++ends; }
};

TEST(SceneLights, ContextLayoutCapacitiesAndExtraFloats) {
    ModelTestDevice(); // the system whose allocator the contexts take
    // Five 32-byte, one 64-byte and one 96-byte record, an ambient slot, and seven extra
    // floats padded to 32 bytes: 160 + 64 + 96 + 16 + 32.
    CSceneContext* context = CSceneContext::Create(0x01008115, nullptr);
    // Read from the right, the hex digits 5, 1 and 1 are the capacities of light arrays 0, 1 and
    // 2, and 0x8000 asks for the ambient slot.
    ASSERT_NE(context, nullptr);
    // The context object sits directly behind its own data, so the distance between the two is the
    // data size.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(context) - context->m_data, 368);
    EXPECT_EQ(CSceneContext::DataSize(0x01008115), 368u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(context->ExtraFloats()[i], 1.0f) << i;
    EXPECT_EQ(context->m_state, 0u);
    // The light words lie just after the ambient record: 160 + 64 + 96 + 16.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(context->GetLightWordArray()), context->m_data + 336);
    CSceneContext* noDirectional = CSceneContext::Create(0x01008110, nullptr);
    ASSERT_NE(noDirectional, nullptr);
    EXPECT_EQ(noDirectional->GetLightWordArray(), nullptr) << "no directional capacity";
    noDirectional->Release();

    std::vector<S_DIRECTIONAL_LIGHT> many(20);
    // The red channel holds the light's index, so the last light kept can be recognised: index 4
    // for a capacity of 5.
    for (std::size_t i = 0; i < many.size(); ++i) many[i].color = {float(i), 0, 0, 1};
    const S_POINT_LIGHT untouched{};
    std::uint8_t before[64];
    // Array 1 starts right behind the five records of array 0, at byte 160, so a sixth directional
    // light would land in these 64 bytes.
    std::memcpy(before, context->Array(1), 64);
    context->SetLights(20, many.data());
    context->SetLights1(0, &untouched);
    EXPECT_EQ(context->LightCount(0), 5u);
    EXPECT_EQ(reinterpret_cast<const S_DIRECTIONAL_LIGHT*>(context->Array(0))[4].color.x, 4.0f);
    EXPECT_EQ(std::memcmp(before, context->Array(1), 64), 0) << "nothing past the capacity is written";
    context->SetAmbient({1, 2, 3, 4});
    EXPECT_TRUE(context->HasAmbient());
    context->Release();

    CSceneContext* bare = CSceneContext::Create(0x00000001, nullptr);
    // Without the slot the call is accepted but has no effect.
    bare->SetAmbient({1, 2, 3, 4});
    EXPECT_FALSE(bare->HasAmbient()) << "no ambient slot";
    EXPECT_EQ(bare->ExtraFloats(), nullptr);
    EXPECT_EQ(bare->GetLightWordArray(), nullptr) << "no extra words";
    bare->Release();
}

TEST(SceneLights, NameHashOverSignedBytesUpToTheTerminator) {
    // The first byte counts once as it is and again times 31, and each later byte takes the next
    // power of 31: 97 + 97 x 31 + 98 x 961 + 99 x 29791 = 3046591.
    EXPECT_EQ(HashName("abc", 3), 3046591u);
    // The terminator is added, then the hash stops: 97 + 97 x 31 + 98 x 961.
    EXPECT_EQ(HashName("ab", 33), 97282u);
    // Signed bytes: 0xFF counts as -1.
    EXPECT_EQ(HashName("\xff", 1), static_cast<std::uint32_t>(-1 - 31));
}

TEST(SceneLights, BeginRefusalsAndTheViewBlock) {
    ModelTestDevice();
    CSceneContext* base = CSceneContext::Create(0x00008012, nullptr);
    const S_DIRECTIONAL_LIGHT sun{{0, -1, 0, 0}, {1, 1, 1, 1}};
    base->SetLights(1, &sun);
    base->SetAmbient({0.1f, 0.2f, 0.3f, 1});
    {
        // This has to come before SceneRig, whose manager would let the call succeed. The refused
        // Begin must not keep a reference to base.
        CScene* orphan = CScene::Create(nullptr, nullptr);
        EXPECT_FALSE(orphan->Begin(S_CAMERA{}, nullptr, base)) << "no state manager";
        EXPECT_EQ(base->m_refCount, 1u);
        orphan->Release();
    }
    SceneRig r;
    CountingCoordinator coordinator;
    r.scene->SetCoordinator(&coordinator);
    CSceneContext* recorded = CSceneContext::Create(0x00000010, nullptr);
    // Kind 1 makes this a recorded context, which can be added to an open scene but cannot serve
    // as its base.
    recorded->SetKind(1);
    EXPECT_FALSE(r.scene->Begin(r.camera, nullptr, recorded));
    EXPECT_FALSE(r.scene->Begin(r.camera, nullptr, nullptr));
    S_VIEW_RECORD view;
    view.fogMode = 2;
    ASSERT_TRUE(r.scene->Begin(r.camera, &view, base));
    EXPECT_FALSE(r.scene->Begin(r.camera, nullptr, base)) << "already open";
    // Three refused calls, two before and one after the successful one, did not reach the
    // coordinator.
    EXPECT_EQ(coordinator.begins, 1);
    // An open scene holds one reference to its base context and one to the manager; End returns
    // both.
    EXPECT_EQ(base->m_refCount, 2u);
    const S_SCENE_VIEW_BLOCK& block = r.scene->m_viewBlock;
    EXPECT_EQ(r.state->GetSceneContext(), &block);
    EXPECT_EQ(block.m_lightCounts[0], 1u);
    EXPECT_EQ(block.m_lights[0], base->Array(0));
    // The array's place follows from the capacity, not the count: with room for 2 and only 1 light
    // set, array 1 starts at 64 bytes, not 32.
    EXPECT_EQ(block.m_lights[1], base->Array(1)) << "array 1 behind capacity 0";
    EXPECT_EQ(block.m_view.fogMode, 2u);
    EXPECT_EQ(block.m_camera, &r.scene->m_camera);
    // The scene keeps its own copy of the S_CAMERA part, and the view block points to that copy.
    EXPECT_EQ(std::memcmp(&r.scene->m_camera, static_cast<const S_CAMERA*>(&r.camera), sizeof(S_CAMERA)), 0);
    EXPECT_EQ(AmbientConstant(r.state).y, 0.2f);
    EXPECT_EQ(r.state->m_refCount, 2u);
    r.scene->End();
    EXPECT_EQ(coordinator.ends, 1);
    EXPECT_EQ(base->m_refCount, 1u);
    EXPECT_EQ(r.state->m_refCount, 1u);
    EXPECT_EQ(r.state->GetSceneContext(), nullptr);
    ASSERT_TRUE(r.scene->Begin(r.camera, nullptr, base)) << "open again after the end";
    // The fog mode 2 of the first Begin must not linger when the next one passes no view record.
    EXPECT_EQ(r.scene->m_viewBlock.m_view.fogMode, 0u) << "no extra data: kind 0";
    r.scene->End();
    r.scene->SetCoordinator(nullptr);
    EXPECT_EQ(coordinator.refs, 1);
    recorded->Release();
    base->Release();
}

// A recorded context adds its lights and ambient on top of the base, while an immediate one (kind
// 0) replaces them. At most one recorded context is applied at a time, so each switch first undoes
// the one before.
TEST(SceneLights, RecordedContextsAddAndAreReverted) {
    SceneRig r;
    CSceneContext* base = CSceneContext::Create(0x00008011, nullptr);
    const S_DIRECTIONAL_LIGHT sun{{0, -1, 0, 0}, {1, 1, 1, 1}};
    base->SetLights(1, &sun);
    base->SetAmbient({0.1f, 0.2f, 0.3f, 1});
    CSceneContext* first = CSceneContext::Create(0x00008020, nullptr);
    const S_POINT_LIGHT points[2] = {};
    first->SetLights1(2, points);
    first->SetAmbient({1, 1, 1, 0});
    first->SetKind(1);
    CSceneContext* second = CSceneContext::Create(0x00000200, nullptr);
    const S_SPOT_LIGHT spot{};
    second->SetLights2(1, &spot);
    second->SetKind(1);
    CSceneContext* other = CSceneContext::Create(0x00008001, nullptr);
    other->SetAmbient({5, 5, 5, 5});

    ASSERT_TRUE(r.scene->Begin(r.camera, nullptr, base));
    const S_SCENE_VIEW_BLOCK& block = r.scene->m_viewBlock;
    r.scene->SetSceneContext(first);
    // Recorded lights are counted in the manager, apart from the view block's own counts.
    EXPECT_EQ(r.state->m_extraLightCounts[1], 2u);
    // Base plus recorded: 0.1 + 1 here, and 0.2 + 1 in the y constant below.
    EXPECT_FLOAT_EQ(block.m_ambient.x, 1.1f);
    EXPECT_FLOAT_EQ(AmbientConstant(r.state).y, 1.2f);
    EXPECT_EQ(block.m_lightCounts[0], 1u) << "the base lights stay";

    r.scene->SetSceneContext(second);
    EXPECT_EQ(r.state->m_extraLightCounts[1], 0u) << "the first is reverted before the second applies";
    EXPECT_EQ(r.state->m_extraLightCounts[2], 1u);
    // The second context has no ambient slot, so the base value shows again. The exact comparison
    // needs the original value put back: subtracting 1 from 1.1f would not give exactly 0.1f.
    EXPECT_EQ(block.m_ambient.x, 0.1f);

    r.scene->SetSceneContext(base);
    EXPECT_EQ(r.state->m_extraLightCounts[2], 0u);
    EXPECT_EQ(r.scene->m_activeContext, base);

    // An immediate context replaces the base's lights and ambient; recording on top of
    // it switches back to the base first.
    r.scene->SetSceneContext(other);
    // This context has room for one directional light but holds none, so 0 shows that the base's
    // light was replaced.
    EXPECT_EQ(block.m_lightCounts[0], 0u);
    EXPECT_EQ(block.m_ambient.x, 5.0f);
    r.scene->SetSceneContext(first);
    EXPECT_EQ(block.m_lightCounts[0], 1u);
    EXPECT_FLOAT_EQ(block.m_ambient.x, 1.1f);

    // The manager outlives the scene, so extra lights left in it would carry over into the next
    // one.
    r.scene->End();
    EXPECT_EQ(r.state->m_extraLightCounts[1], 0u) << "a recorded context still active is reverted at the end";
    for (CSceneContext* c : {base, first, second, other}) c->Release();
}

TEST(SceneLights, SpotConeFalloffAndEqualAngles) {
    S_LIGHT_DESC light{};
    const float inner = 1.0471976f, outer = 1.5707964f;
    SetSpotConeAngles(&light, inner, outer);
    const float bias = light.cone[0], scale = light.cone[3];
    // The falloff is bias - scale x cos(half angle), 0 at the outer edge and 1 at the inner. For
    // 60 and 90 degrees, scale is 1 / (0.7071 - 0.8660), about -6.29, and bias is -6.29 x 0.7071,
    // about -4.45.
    EXPECT_NEAR(bias - scale * std::cos(outer * 0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(bias - scale * std::cos(inner * 0.5f), 1.0f, 1e-4f);
    EXPECT_EQ(light.cone[1], inner);
    EXPECT_EQ(light.cone[2], outer);
    SetSpotConeAngles(&light, 0.5f, 0.5f);
    EXPECT_TRUE(std::isfinite(light.cone[3])) << "equal angles no longer divide by zero";
    EXPECT_TRUE(std::isfinite(light.cone[0]));
    // The scale stays negative, so the light still fades outwards.
    EXPECT_LT(light.cone[3], 0.0f);

    SetSpotLight(&light, 1, 2, {1, 2, 3, 4}, {5, 6, 7, 8}, 9, 10, 3);
    EXPECT_EQ(light.kind, 4u);
    EXPECT_EQ(light.values[2], 3.0f);
    // The two vectors arrive swapped: the second argument vector lands in first and the first in
    // second. Their own w values, 8 and 4, give way to the scalars 10 and 9.
    EXPECT_EQ(light.first.x, 5.0f);
    EXPECT_EQ(light.first.w, 10.0f);
    EXPECT_EQ(light.second.x, 1.0f);
    EXPECT_EQ(light.second.w, 9.0f);
}

} // namespace

namespace {

// Stands in for a render target that several scenes share. With refuse set, BeginTarget fails
// without counting a begin.
struct CountingTarget final : ISceneRenderTarget {
    int refs = 1, begins = 0, ends = 0;
    bool refuse = false;
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    bool BeginTarget(CResource*, std::uint32_t argument) override {
        lastArgument = argument;
        if (refuse) return false;
        ++begins;
        return true;
    }
    void EndTarget(CResource*) override { ++ends; }
    std::uint32_t lastArgument = 0;
};

struct CountingState final : ISceneStateObject {
    int begins = 0, ends = 0;
    void BeginState() override { ++begins; }
    void EndState() override { ++ends; }
};

// The target counts its users: BeginTarget runs for the first scene that joins and EndTarget when
// the last one leaves, whichever scene that is.
TEST(SceneLights, TargetsAreBegunByTheFirstSceneAndEndedByTheLast) {
    SceneRig r;
    CScene* second = CScene::Create(nullptr, nullptr);
    CountingTarget target;
    target.m_camera = r.camera;
    // Moved away from the rig's camera, so the check can tell which of the two the scene took.
    target.m_camera.eye = {7, 7, 7, 1};
    ASSERT_TRUE(r.scene->BeginForTarget(&target, nullptr, 3, 42));
    EXPECT_EQ(r.scene->m_camera.eye.x, 7.0f) << "the target's camera, the state manager reading another view";
    EXPECT_EQ(r.state->GetSceneContext(), &r.scene->m_viewBlock);
    EXPECT_FALSE(r.scene->BeginForTarget(&target, nullptr, 3, 42)) << "one target at a time";
    EXPECT_EQ(r.scene->m_surfaceParameter, 42u);
    EXPECT_EQ(r.scene->m_historyValue, ~0ull);
    ASSERT_TRUE(second->BeginForTarget(&target, nullptr, 4, 0));
    EXPECT_EQ(target.begins, 1) << "shared by its users";
    EXPECT_EQ(target.m_userCount, 2u);
    EXPECT_EQ(target.m_currentScene, second);

    CountingState pass;
    r.scene->SetStateObject(&pass);
    // Slot 3 was already empty, so even a call that changes nothing in the slot ends the state
    // object.
    r.scene->SetSlotObject(3, nullptr);
    EXPECT_EQ(pass.ends, 1) << "a slot change ends the active state object";
    // The scene that began first leaves first; the target stays open for the second.
    r.scene->EndForTarget();
    EXPECT_EQ(target.ends, 0);
    second->EndForTarget();
    EXPECT_EQ(target.ends, 1);
    EXPECT_EQ(target.m_currentScene, nullptr);
    EXPECT_EQ(target.refs, 1);
    EXPECT_EQ(r.scene->m_historyValue, 0u);

    target.refuse = true;
    // A refusal has to be rolled back fully: no user is left on the target and no target on the
    // scene.
    EXPECT_FALSE(r.scene->BeginForTarget(&target, nullptr, 9, 0));
    EXPECT_EQ(target.m_userCount, 0u);
    EXPECT_EQ(r.scene->m_target, nullptr);
    second->Release();
    r.scene->Release();
    // The rig's destructor releases r.scene, so it needs a new scene in place of the one just
    // released.
    r.scene = CScene::Create(nullptr, nullptr);
    EXPECT_EQ(r.state->GetSceneContext(), nullptr) << "a released scene leaves the manager no view of its own";
}

} // namespace
