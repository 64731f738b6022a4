#pragma once
// A cloth test's model: the generated character (or a variant of it) loaded on a null
// graphics device, and a mannequin that poses its skeleton rigidly from a scripted
// root (walk, turn, hop, stop) with swinging legs.
#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

class ClothRig : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = std::make_unique<fixtures::NullGraphics>(32ull << 20);
        memory_.resize(32u << 20);
        heap_.Initialize(memory_.data(), memory_.size(), 4, 4, 20);
    }
    void TearDown() override {
        for (fzgl::CModelData* model : models_) fzgl::ReleaseRefLocked(model);
        EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
        device_.reset();
    }
    fzgl::CModelData* Load(const fixtures::G1mModel& model) {
        const fixtures::Bytes bytes = fixtures::WriteG1m(model);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        fzgl::CModelData* data = fzgl::CModelData::CreateModelData(&stream, device_->gfx, &heap_, nullptr);
        if (data != nullptr) models_.push_back(data);
        return data;
    }
    // The character with its cloth container replaced by the given sheets.
    static fixtures::G1mModel WithSheets(const std::vector<fixtures::ClothSheet>& sheets) {
        fixtures::G1mModel model = datagen::CharacterModel();
        std::vector<fixtures::G1mObject> objects;
        for (const fixtures::ClothSheet& sheet : sheets) objects.push_back(fixtures::ClothSheetObject(sheet));
        model.nuno = fixtures::ClothContainer(objects);
        return model;
    }

    std::unique_ptr<fixtures::NullGraphics> device_;
    std::vector<std::uint8_t> memory_;
    fzgl::CSafeMemoryAllocator heap_;
    std::vector<fzgl::CModelData*> models_;
};

// The scripted body: world matrices of the character's joints at time t.
struct ClothMannequin {
    enum class Script { Walk, Still };
    static constexpr float kPi = 3.14159265f;

    fzgl::CModelObject object;
    Matrix44 joints[datagen::kCharacterJointCount];
    float headYaw = 0.0f; // turns the head joint about its y
    float offsetX = 0.0f; // moves the whole body (a teleport when changed at once)

    void Bind(fzgl::CModelData* model) {
        object.modelData = model;
        object.skeletonIndex = 0;
        object.jointMatrices = joints;
        Pose(0.0f, Script::Still);
    }
    // Walk at 150 cm/s along z for 2 s, turn half round in 0.5 s, hop (0.4 s, 25 cm
    // high), walk back 1 s, stop.
    static void Root(float t, Script script, float* x, float* y, float* z, float* heading, bool* walking) {
        *x = *y = *z = *heading = 0.0f;
        *walking = false;
        if (script == Script::Still) return;
        const float v = 150.0f;
        const float a = std::fmin(t, 2.0f);
        *z = v * a;
        *walking = t < 2.0f;
        if (t > 2.0f) *heading = kPi * std::fmin((t - 2.0f) / 0.5f, 1.0f);
        if (t > 2.5f && t < 2.9f) {
            const float u = (t - 2.5f) / 0.4f;
            *y = 100.0f * u * (1.0f - u);
        }
        if (t > 2.9f) {
            *z -= v * std::fmin(t - 2.9f, 1.0f);
            *walking = t < 3.9f;
        }
    }
    void Pose(float t, Script script) {
        float x, y, z, heading;
        bool walking;
        Root(t, script, &x, &y, &z, &heading, &walking);
        const float c = std::cos(heading), s = std::sin(heading);
        const Matrix44 root{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {x + offsetX, y, z, 1}}};
        const float swing = walking ? 0.5f * std::sin(2.0f * kPi * t) : 0.0f;
        for (std::uint32_t j = 0; j < datagen::kCharacterJointCount; ++j) {
            const auto b = datagen::CharacterBindTranslation(j);
            float angle = 0.0f;
            if (j == 3) angle = swing;
            if (j == 4) angle = -swing;
            const float ca = std::cos(angle), sa = std::sin(angle);
            // The bind rotation, a rotation about x, then the bind offset, then the parent.
            const auto q = datagen::CharacterBindRotation(j);
            const Quaternion quat{q[0], q[1], q[2], q[3]};
            Matrix44 bind;
            Matrix44FromQuaternion(&bind, &quat);
            Matrix44 turn{{{1, 0, 0, 0}, {0, ca, sa, 0}, {0, -sa, ca, 0}, {0, 0, 0, 1}}};
            if (j == 13) {
                const float cy = std::cos(headYaw), sy = std::sin(headYaw);
                turn = Matrix44{{{cy, 0, -sy, 0}, {0, 1, 0, 0}, {sy, 0, cy, 0}, {0, 0, 0, 1}}};
            }
            Matrix44 local;
            Matrix44Product(&local, &bind, &turn);
            local.m[3][0] = b[0], local.m[3][1] = b[1], local.m[3][2] = b[2];
            const std::int32_t parent = datagen::CharacterParent(j);
            const Matrix44& p = parent < 0 ? root : joints[parent];
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < 4; ++col)
                    joints[j].m[r][col] = local.m[r][0] * p.m[0][col] + local.m[r][1] * p.m[1][col] +
                                          local.m[r][2] * p.m[2][col] + local.m[r][3] * p.m[3][col];
        }
    }
};

// How far free particles lie inside the spheres and cylinders, in centimetres (any
// cloth kind with a section of fixed particles first).
template <class Cloth> float DeepestInsideFrom(Cloth& cloth, const Matrix44* joints, std::uint32_t first) {
    float worst = 0.0f;
    const Matrix44& root = cloth.GetRootMatrix();
    for (std::uint32_t e = 0; e < cloth.GetCollisionCount(); ++e) {
        const fzgl::S_CLOTH_COLLISION* entry = cloth.GetCollision(e);
        const Matrix44 local = fzgl::ClothShapeLocal(*entry->shape);
        Matrix44 world;
        Matrix44Product(&world, &local, &joints[fzgl::ClothShapeBone(*entry->shape)]);
        Matrix44 inverse;
        Matrix44InverseCopy(&inverse, &world);
        const std::uint32_t type = fzgl::ClothShapeType(*entry->shape);
        const float radius = std::sqrt(world.m[1][0] * world.m[1][0] + world.m[1][1] * world.m[1][1] + world.m[1][2] * world.m[1][2]);
        const float half = std::sqrt(world.m[0][0] * world.m[0][0] + world.m[0][1] * world.m[0][1] + world.m[0][2] * world.m[0][2]);
        for (std::uint32_t i = first; i < cloth.GetParticleCount(); ++i) {
            Vector4 p = cloth.GetPositions()[i], w, l;
            Vector4Transform(&w, &root, &p);
            Vector4Transform(&l, &inverse, &w);
            float depth = 0.0f;
            if (type == 0) depth = (1.0f - std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z)) * radius;
            if (type == 1 && std::fabs(l.x) < 1.0f)
                depth = std::fmin((1.0f - std::sqrt(l.y * l.y + l.z * l.z)) * radius, (1.0f - std::fabs(l.x)) * half);
            worst = std::fmax(worst, depth);
        }
    }
    return worst;
}
template <class Cloth> float DeepestInside(Cloth& cloth, const Matrix44* joints) {
    return DeepestInsideFrom(cloth, joints, cloth.GetSection()->fixedCount);
}
