// Billboards and sprites: what the creator counts and the accessory reserves per "Type"
// and "Switch", the record rules, the facing matrices (square on screen, scaled by rows
// or columns, no NaN when the view runs along the up axis), the quantised direction and
// the shadow facing direction.
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "engine/shader/BillboardAccessory.h"
#include "engine/shader/SceneInputs.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;
using Keys = std::vector<std::pair<std::string, std::uint32_t>>;

// Shared setup for the billboard tests. The usual order is Make, Scene, UseAll and then Apply on
// the accessory, after which a test reads the constants or the accessory's matrices.
class Billboard : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBillboardCreator();
        // VertexProc is registered as well, so its record reaches a creator in the record rules
        // test.
        RegisterVertexProcCreator();
    }
    // The alternate camera is set through a free function and not on a shader, so it would carry
    // over into the next test. Null turns it off.
    void TearDown() override { SetBillboardAlternateCamera(nullptr); }

    AccessoryShader Make(const Keys& keys) { return shadertest::MakeAccessoryShader(rig, {{"Billboard", 0, keys}}); }
    // The draw's inputs: the default camera and the object's rows.
    void Scene(AccessoryShader& a, const Vector4& eye, const Vector4& target, const Vector4 rows[3]) {
        CShaderStateManager* state = a.shader->m_stateManager;
        // Without a scene context the accessory works from the state manager's default camera,
        // which is filled in just below.
        state->SetSceneContext(nullptr);
        CCamera camera;
        // The up vector is fixed at +y for these views, which makes a camera straight above its
        // target the degenerate case.
        camera.Set(eye, target, {0, 1, 0, 0}, 0.0f, 0.7853982f, 0.1f, 100.0f, 1.0f, 0);
        state->m_defaultCamera = camera;
        // Three rows of four hold the object's transform with the translation in w: {2, 0, 0, 5}
        // scales x by 2 and moves it by 5.
        for (int r = 0; r < 3; ++r) state->m_data->palette[r] = rows[r];
    }
    // Apply skips constants that the programs do not read. A test expecting values has to mark
    // them as used first, otherwise nothing is computed.
    static void UseAll(AccessoryShader& a) { a.shader->m_constantSet->m_usedMask = ~std::uint64_t{0}; }
    ShaderRig rig;
};

const Vector4 kIdentityRows[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

TEST_F(Billboard, CreatorCountsEverySwitchWhileOnlyTypes0To2ReserveIt) {
    // Constants per type before the switch adds its own. Type 9 needs none.
    const std::uint32_t base[12] = {3, 2, 3, 2, 2, 2, 2, 2, 3, 0, 4, 3};
    for (std::uint32_t type = 0; type < 12; ++type) {
        for (std::uint32_t sw : {0u, 1u, 2u, 4u}) {
            Keys keys = {{"Type", type}, {"S3D", 0}};
            // Switch 0 stands for a record without the key, not for a key with value 0. The record
            // rules treat the presence of the key as a case of its own.
            if (sw) keys.push_back({"Switch", sw});
            const fixtures::Bytes lib = fixtures::WriteShaderLibrary(AccessoryShader::Library({{"Billboard", 0, keys}}));
            CShaderFile* file = shadertest::ReadShaderFile(lib);
            ASSERT_NE(file, nullptr);
            rig.files.push_back(file);
            CShaderAccessoryCreator* creator = CShaderAccessoryCreator::Find(file->GetAccessoryRecord(0));
            ASSERT_NE(creator, nullptr);
            // Switch 4 costs two constants, BbDir and BbStep, while 1 and 2 cost one.
            const std::uint32_t term = sw == 0 ? 0 : sw == 4 ? 2 : 1;
            const std::uint32_t counted = creator->GetConstantCount(file->GetAccessoryRecord(0));
            EXPECT_EQ(counted, base[type] + term) << "type " << type << " switch " << sw;
            CShader* shader = rig.Make(file, nullptr, false);
            ASSERT_NE(shader, nullptr) << "type " << type << " switch " << sw;
            // A shader whose accessory reserves nothing may have no constant set, which counts as
            // zero, as for type 9.
            const std::uint32_t reserved = shader->m_constantSet ? shader->m_constantSet->GetConstantCount() : 0;
            // From type 3 on, the switch is counted but not reserved: type 3 with switch 4 counts
            // 2 + 2 and takes 2.
            EXPECT_EQ(reserved, base[type] + (type < 3 ? term : 0)) << "type " << type << " switch " << sw;
            EXPECT_LE(reserved, counted);
            // The caller allocates by this size before construction, so it must hold at least the
            // common base class.
            EXPECT_GE(creator->GetAccessorySize(file->GetAccessoryRecord(0)), sizeof(CBillboardAccessory));
        }
    }
}

// Construct is called directly on a lone record here, so a refusal shows as a null accessory and
// not as a failed shader.
TEST_F(Billboard, RecordRules) {
    struct Case {
        Keys keys;
        bool built;
    } const cases[] = {
        {{{"Type", 0}}, true},                        // no "Switch": no "S3D" needed
        {{{"Type", 1}, {"Switch", 1}}, false},        // "Switch" present: "S3D" is required
        {{{"Type", 3}}, false},
        {{{"Type", 3}, {"S3D", 1}}, true},
        {{{"Type", 12}, {"S3D", 0}}, false},
        {{{"S3D", 0}}, false},
    };
    for (const Case& c : cases) {
        const fixtures::Bytes lib = fixtures::WriteShaderLibrary(AccessoryShader::Library({{"Billboard", 0, c.keys}}));
        CShaderFile* file = shadertest::ReadShaderFile(lib);
        ASSERT_NE(file, nullptr);
        rig.files.push_back(file);
        const std::uint8_t* record = file->GetAccessoryRecord(0);
        // Construct builds in memory supplied by the caller. The buffer has to be aligned and
        // large enough for whichever billboard class the type selects.
        alignas(16) unsigned char memory[512];
        CShaderAccessory* built = CShaderAccessoryCreator::Find(record)->Construct(memory, record);
        EXPECT_EQ(built != nullptr, c.built) << c.keys.size();
        // The object sits in a stack buffer, so its destructor is called by hand and there is
        // nothing to delete. A refused record leaves no object to destroy.
        if (built) built->~CShaderAccessory();
    }
    // Beside another accessory a refused record fails the shader; "VertexProc" always is.
    EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"Billboard", 0, {{"Type", 0}}}, {"Billboard", 0, {{"Type", 12}}}}).shader,
              nullptr);
    EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"Billboard", 0, {{"Type", 0}}}, {"VertexProc", 0, {}}}).shader, nullptr);
}

TEST_F(Billboard, EyeOrientWithSwitch4LaysOutFiveConstantsAndKeepsTheFixedDirection) {
    AccessoryShader a = Make({{"Type", 2}, {"Switch", 4}, {"S3D", 0}});
    ASSERT_NE(a.shader, nullptr);
    const std::uint32_t first = a.Index("BbPos");
    std::uint32_t at = first;
    // The names must take consecutive indices in this order, starting from wherever BbPos landed.
    for (const char* n : {"BbPos", "BbAxisY", "BbL2WScl", "BbDir", "BbStep"}) EXPECT_EQ(a.Index(n), at++) << n;
    // These two are checked before Apply, so they are the values written when the shader is made.
    EXPECT_EQ(a.Own("BbStep"), (Float4{3, 3, 3, 3}));
    EXPECT_EQ(a.Own("BbAxisY"), (Float4{0, 1, 0, 0}));
    const Vector4 rows[3] = {{2, 0, 0, 5}, {0, 3, 0, 6}, {0, 0, 4, 7}};
    Scene(a, {1, 2, 3, 1}, {0, 0, 0, 1}, rows);
    UseAll(a);
    a.Find("Billboard")->Apply(a.shader);
    // The position is the camera's eye, not the object's translation (5, 6, 7), and its w is 0
    // although the eye was given with 1.
    EXPECT_EQ(a.Own("BbPos"), (Float4{1, 2, 3, 0}));
    EXPECT_EQ(a.Own("BbAxisY"), (Float4{0, 1, 0, 0}));
    EXPECT_EQ(a.Own("BbL2WScl"), (Float4{2, 3, 4, 0}));
    const Float4 dir = a.Own("BbDir");
    EXPECT_EQ(dir, (Float4{0, 0, 1, 0}));
    // The comparison above cannot tell -0 from 0, since they compare equal as floats, so the sign
    // is checked separately.
    EXPECT_TRUE(std::signbit(dir[1])) << "written as (0, -0, 1)";
}

// The expected results are the normalised input turned in the xz plane: 90 degrees in mode 1, 135
// in mode 2 and 157.5 in mode 3. For (1, 0) mode 2 gives (cos 135, sin 135) = (-0.7071, 0.7071).
// Mode 4 takes its turn from the step constant: 2 matches mode 1 and 4 matches mode 2.
TEST_F(Billboard, DirectionQuantisation) {
    struct Case {
        float x, z;
        std::int32_t mode;
        bool stepUsed;
        float stepW, wantX, wantZ;
    } const cases[] = {
        {1, 0, 1, false, 0, 0, 1},
        {2, 0, 2, false, 0, -0.70710677f, 0.70710677f},
        {0, 3, 3, false, 0, -0.38268343f, -0.92387953f},
        {1, 0, 4, true, 2.0f, 0, 1},
        {1, 0, 4, true, 4.0f, -0.70710677f, 0.70710677f},
        {1, 0, 4, true, 3.0f, 1, 0},      // the default step: no turn
        {1, 0, 4, false, 2.0f, 1, 0},     // unused step: no turn
        {1, 0, 5, false, 0, 0, 0},        // unknown mode
        {0, 0, 1, false, 0, 0, 0},        // no direction stays none
    };
    for (const Case& c : cases) {
        // Both outputs start at 9, a value no case expects, so a path that returned without
        // writing them would fail.
        float x = 9, z = 9;
        QuantizeBillboardDirection(c.x, c.z, c.mode, c.stepUsed, c.stepW, &x, &z);
        EXPECT_NEAR(x, c.wantX, 1e-6f) << "mode " << c.mode;
        EXPECT_NEAR(z, c.wantZ, 1e-6f) << "mode " << c.mode;
    }
}

TEST_F(Billboard, BillboardFacesTheEyeAndTurnsItsDirection) {
    AccessoryShader a = Make({{"Type", 1}, {"Switch", 1}, {"S3D", 0}});
    ASSERT_NE(a.shader, nullptr);
    Scene(a, {1, 0, 0, 1}, {0, 0, 0, 1}, kIdentityRows);
    UseAll(a);
    // Creation leaves constants dirty. Clearing them first means the dirty flag checked below was
    // raised by Apply.
    a.CleanOwn();
    a.Find("Billboard")->Apply(a.shader);
    auto* bb = static_cast<CBillboardMatrixAccessory*>(a.Find("Billboard"));
    // Up (0, 1, 0) and eye direction (1, 0, 0): row 2 faces the eye.
    EXPECT_EQ(bb->m_localToWorld.Row(2).x, 1.0f);
    // Switch 1 turns the eye direction (1, 0) by 90 degrees in the xz plane, which gives (0, 1),
    // as in the first quantisation case.
    const Float4 dir = a.Own("BbDir");
    EXPECT_NEAR(dir[0], 0.0f, 1e-7f);
    EXPECT_EQ(dir[2], 1.0f);
    EXPECT_TRUE(a.OwnDirty("mBbL2W"));
    EXPECT_EQ(a.shader->m_constantSet->Slot(a.Index("mBbL2P"))->dirtyCount, 3u);

    // Looking straight down the up axis: no NaN, and the direction falls back to none.
    Scene(a, {0, 5, 0, 1}, {0, 0, 0, 1}, kIdentityRows);
    // The eye direction is now parallel to the up axis, so their cross product has zero length and
    // normalising it without a check would divide by zero.
    a.Find("Billboard")->Apply(a.shader);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FALSE(std::isnan(bb->m_localToProjection.m[r][c]));
    // Seen from straight above, the direction has no x or z part, and a zero direction stays zero
    // through the quantisation.
    EXPECT_EQ(a.Own("BbDir"), (Float4{0, 0, 0, 0}));
}

TEST_F(Billboard, ABillboardQuadIsASquareOnScreenUnderLevelCamerasOfAnyYaw) {
    AccessoryShader a = Make({{"Type", 1}});
    ASSERT_NE(a.shader, nullptr);
    UseAll(a);
    auto* bb = static_cast<CBillboardMatrixAccessory*>(a.Find("Billboard"));
    for (float yaw : {0.0f, 1.0f, 2.4f, -2.0f}) {
        // The eye moves on a circle of radius 6 at the object's height, so only the yaw changes
        // between rounds.
        Scene(a, {6 * std::sin(yaw), 0, 6 * std::cos(yaw), 1}, {0, 0, 0, 1}, kIdentityRows);
        bb->Apply(a.shader);
        // Corners (+-0.5, +-0.5, 0) through the local-to-projection matrix.
        auto ndc = [&](float x, float y) {
            const Matrix44& m = bb->m_localToProjection;
            float o[4];
            // Points are row vectors here: x and y weight rows 0 and 1, and row 3 adds the
            // translation. Component 3 is the w that the result is divided by.
            for (int c = 0; c < 4; ++c) o[c] = x * m.m[0][c] + y * m.m[1][c] + m.m[3][c];
            return std::pair<float, float>{o[0] / o[3], o[1] / o[3]};
        };
        const auto [x0, y0] = ndc(-0.5f, -0.5f);
        const auto [x1, y1] = ndc(0.5f, 0.5f);
        // Absolute values, because a corner may land on either side of the other depending on how
        // the quad is mirrored on screen.
        EXPECT_NEAR(std::fabs(x1 - x0), std::fabs(y1 - y0), 1e-5f) << "yaw " << yaw;
        // A quad collapsed to a point would also have equal width and height, so a minimum size is
        // required too.
        EXPECT_GT(std::fabs(x1 - x0), 0.1f);
    }
}

TEST_F(Billboard, RollScalesRowsWhereTheBillboardScalesColumns) {
    const Vector4 rows[3] = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    AccessoryShader plain = Make({{"Type", 1}});
    AccessoryShader rolled = Make({{"Type", 11}, {"S3D", 0}});
    ASSERT_TRUE(plain.shader && rolled.shader);
    for (AccessoryShader* s : {&plain, &rolled}) {
        Scene(*s, {0, 0, 5, 1}, {0, 0, 0, 1}, rows);
        UseAll(*s);
        s->Find("Billboard")->Apply(s->shader);
    }
    // These references stay bound to the accessories' own matrices, so after the second round of
    // Apply they show the new values without another lookup.
    const Matrix44& p = static_cast<CBillboardMatrixAccessory*>(plain.Find("Billboard"))->m_localToWorld;
    const Matrix44& r = static_cast<CBillboardMatrixAccessory*>(rolled.Find("Billboard"))->m_localToWorld;
    // Eye on +z: row 0 = (1, 0, 0) before scaling by (2, 1, 1).
    EXPECT_EQ(p.m[0][0], 2.0f) << "column 0 scaled";
    // Both forms give 2 in this scene, because row 0 lies along x and the row and column scales
    // meet in the same element. The scene below is the one that separates them.
    EXPECT_EQ(r.m[0][0], 2.0f) << "row 0 scaled";
    EXPECT_EQ(p.m[2][2], 1.0f);
    EXPECT_EQ(r.m[2][2], 1.0f);
    // Row 1 = the up axis: the billboard keeps it, the rolled form scales it by s_y = 1.
    const Vector4 tilted[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 3, 0}};
    for (AccessoryShader* s : {&plain, &rolled}) {
        Scene(*s, {5, 0, 0, 1}, {0, 0, 0, 1}, tilted);
        s->Find("Billboard")->Apply(s->shader);
    }
    // Eye on +x: row 0 = (0, 0, -1); columns scale its z by 3, rows leave it (s_x = 1).
    EXPECT_EQ(p.m[0][2], -3.0f);
    // Element [0][2] starts at -1. The column scale there is s_z = 3 and the row scale is s_x = 1,
    // hence -3 for the billboard and -1 here.
    EXPECT_EQ(r.m[0][2], -1.0f);
}

TEST_F(Billboard, Type5IsType4AndTheShadowFacingDirection) {
    Vector4 identityDir = GetShadowFacingDirection(Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
    EXPECT_EQ(identityDir.z, -1.0f);
    EXPECT_EQ(identityDir.w, 0.0f);
    // Rows 2 and 3 exchanged (its own inverse): |R3.w| = 0, so k is R2.w = 1.
    const Vector4 swapped = GetShadowFacingDirection(Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}});
    EXPECT_EQ(swapped.z, -1.0f);
    EXPECT_EQ(swapped.w, -1.0f);

    AccessoryShader four = Make({{"Type", 4}, {"S3D", 0}});
    AccessoryShader five = Make({{"Type", 5}, {"S3D", 0}});
    ASSERT_TRUE(four.shader && five.shader);
    const Vector4 rows[3] = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}};
    for (AccessoryShader* s : {&four, &five}) {
        Scene(*s, {0, 0, 5, 1}, {0, 0, 0, 1}, rows);
        Matrix44Identity(&s->shader->m_stateManager->m_data->w2s[0]);
        // One off-diagonal value keeps the matrix from being a plain identity, so equal
        // projections say more about the two types sharing a calculation.
        s->shader->m_stateManager->m_data->w2s[0].m[0][1] = 0.5f;
        UseAll(*s);
        s->Find("Billboard")->Apply(s->shader);
    }
    const auto* a = static_cast<CBillboardMatrixAccessory*>(four.Find("Billboard"));
    const auto* b = static_cast<CBillboardMatrixAccessory*>(five.Find("Billboard"));
    // A byte comparison is stricter than comparing floats, as even 0 against -0 would fail.
    EXPECT_EQ(std::memcmp(&a->m_localToProjection, &b->m_localToProjection, sizeof(Matrix44)), 0);
    // The eye is on +z, so a billboard facing it would have +1 here, as in the roll test.
    EXPECT_EQ(a->m_localToWorld.m[2][2], -1.0f) << "faces the shadow direction";
}

TEST_F(Billboard, UnreadMatricesAreNotComputedAndTheAlternateCameraNeedsS3D) {
    AccessoryShader a = Make({{"Type", 0}, {"Switch", 1}, {"S3D", 1}});
    ASSERT_NE(a.shader, nullptr);
    Scene(a, {0, 0, -5, 1}, {0, 0, 0, 1}, kIdentityRows);
    // With no constant marked as read, Apply must leave the set untouched. The clean call after
    // this matters, since creation has already raised dirty bits.
    a.shader->m_constantSet->m_usedMask = 0;
    a.CleanOwn();
    a.Find("Billboard")->Apply(a.shader);
    EXPECT_EQ(a.shader->m_constantSet->m_dirtyMask, 0u);
    UseAll(a);
    CCamera alternate;
    // The alternate camera looks along x while the default one looks along z, so the two views
    // have different rotations and the matrix check below can tell which one was used.
    alternate.Set({5, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 0.7853982f, 0.1f, 100, 1, 0);
    SetBillboardAlternateCamera(&alternate);
    a.Find("Billboard")->Apply(a.shader);
    const auto* sprite = static_cast<CBillboardMatrixAccessory*>(a.Find("Billboard"));
    // The inverse of a rotation is its transpose, so turning the sprite to face the camera takes
    // the view's elements with row and column exchanged.
    EXPECT_EQ(sprite->m_localToWorld.m[0][2], alternate.rolledView.m[2][0]) << "the alternate view, transposed";
    EXPECT_FLOAT_EQ(a.Own("BbScl")[0], alternate.projection.m[0][0]);
}

} // namespace
