#pragma once
// The jointed scenes the solver is measured on, built in metres: a chain of capsule
// links on ball joints hung from a static post, and eleven-part capsule figures (hinged
// elbows and knees, ball joints elsewhere) dropped on a ground box. The shapes, masses
// and inertias here are the ones the peer's scenes copy, and the checks say whether a
// run did its work: the chain still hangs together, the figures lie on the ground.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/collision/ShapeRecords.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathTypes.h"
#include "engine/model/ik/Pose.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Ragdoll.h"

namespace jointscenes {

using fzgl::CCollisionContext;
using fzgl::CCollisionShape;
using fzgl::CPhysEntity;
using fzgl::CPhysScene;

inline constexpr int kChainLinks = 100;
inline constexpr float kLinkRadius = 0.05f;
inline constexpr float kLinkHalfCore = 0.1f;
// Joints sit just past the caps, so that joined links never touch in a straight line.
inline constexpr float kLinkReach = kLinkHalfCore + kLinkRadius + 0.01f;
inline constexpr float kLinkPitch = 2.0f * kLinkReach;
inline constexpr float kLinkMass = 1.0f;
// Ninety-nine links' weight on a joint opens it by a few centimetres on our solver and
// by some twenty on the peer's; a gap of a whole link means the chain has come apart.
inline constexpr float kChainGapTolerance = kLinkPitch;
inline constexpr float kChainTop = 40.0f;


inline constexpr int kFigureParts = 11;
inline constexpr float kFigurePelvis = 1.4f;  // pelvis bone height at the drop

// A solid capsule's principal moments about its centre, axis Y, by its cylinder and
// two half balls (the same numbers go to both sides of a comparison).
inline Vector4 CapsuleInertia(float mass, float radius, float halfCore) {
    const float r2 = radius * radius, h = 2.0f * halfCore;
    const float vc = 3.14159265f * r2 * h, vb = 4.0f / 3.0f * 3.14159265f * r2 * radius;
    const float mc = mass * vc / (vc + vb), mb = mass - mc;
    const float axial = mc * r2 * 0.5f + mb * 0.4f * r2;
    const float across = mc * (r2 / 4.0f + h * h / 12.0f) + mb * (0.4f * r2 + halfCore * halfCore + 0.375f * h * radius / 2.0f);
    return Vector4{across, axial, across, 0};
}

// Where link i's centre starts: the chain hangs from the post straight down, unless
// `turn` turns the whole chain about the post.
inline Vector4 ChainLinkCentre(const Vector4& post, int i, const Quaternion& turn = Quaternion{0, 0, 0, 1}) {
    const Vector4 down{0, -kLinkPitch * (float(i) + 0.5f), 0, 0};
    Vector4 d;
    QuaternionRotateVector(&d, &turn, &down);
    return Vector4{post.x + d.x, post.y + d.y, post.z + d.z, 1};
}

// One figure's bones: parent, offset from the parent, and its part's upright capsule
// (centre `drop` above the bone). Neighbouring capsules stand 0.02 apart, so that no
// two parts touch before the fall.
struct FigureBone {
    int32_t parent;
    float x, y, z;
    float radius, halfCore, drop, mass;
    uint32_t joint;
};

inline const FigureBone* FigureBones() {
    using fzgl::kRagdollJointBall;
    using fzgl::kRagdollJointHinge;
    static const FigureBone bones[kFigureParts] = {
        {-1, 0, 0, 0, 0.12f, 0.04f, 0, 8, kRagdollJointBall},                 // pelvis
        {0, 0, 0.18f, 0, 0.12f, 0.1f, 0.22f, 10, kRagdollJointBall},          // chest
        {1, 0, 0.46f, 0, 0.1f, 0.02f, 0.12f, 4, kRagdollJointBall},           // head
        {1, -0.2f, 0.42f, 0, 0.05f, 0.1f, -0.15f, 2, kRagdollJointBall},      // upper arms
        {1, 0.2f, 0.42f, 0, 0.05f, 0.1f, -0.15f, 2, kRagdollJointBall},
        {3, 0, -0.32f, 0, 0.04f, 0.1f, -0.14f, 1.5f, kRagdollJointHinge},     // forearms
        {4, 0, -0.32f, 0, 0.04f, 0.1f, -0.14f, 1.5f, kRagdollJointHinge},
        {0, -0.09f, -0.18f, 0, 0.065f, 0.15f, -0.215f, 7, kRagdollJointBall}, // thighs
        {0, 0.09f, -0.18f, 0, 0.065f, 0.15f, -0.215f, 7, kRagdollJointBall},
        {7, 0, -0.45f, 0, 0.05f, 0.15f, -0.2f, 4, kRagdollJointHinge},        // shins
        {8, 0, -0.45f, 0, 0.05f, 0.15f, -0.2f, 4, kRagdollJointHinge},
    };
    return bones;
}

inline fzgl::CPose* MakeFigurePose(fzgl::IMemoryAllocator* heap) {
    fzgl::CPose* pose = fzgl::CPose::Create(kFigureParts, heap);
    if (pose == nullptr) return nullptr;
    const FigureBone* bones = FigureBones();
    // Every parent first: setting a transform marks the bone's descendants.
    for (uint32_t j = 0; j < kFigureParts; ++j) pose->SetParent(j, bones[j].parent);
    for (uint32_t j = 0; j < kFigureParts; ++j) {
        pose->SetLocalTransform(j, Transform{Vector4{bones[j].x, bones[j].y, bones[j].z, 1},
                                                   Quaternion{0, 0, 0, 1}, Vector4{1, 1, 1, 0}});
    }
    return pose;
}

inline void MakeFigureParts(fzgl::S_PHYS_RAGDOLL_PART parts[kFigureParts]) {
    const FigureBone* bones = FigureBones();
    for (int i = 0; i < kFigureParts; ++i) {
        fzgl::S_PHYS_RAGDOLL_PART& p = parts[i];
        p = fzgl::S_PHYS_RAGDOLL_PART{};
        p.shapeKind = fzgl::kRagdollShapeAxis;
        p.size[0] = 2.0f * bones[i].radius;
        p.size[1] = 2.0f * bones[i].halfCore;
        p.offset = Vector4{0, bones[i].drop, 0, 0};
        p.rotation = p.jointFrame = Quaternion{0, 0, 0, 1};
        p.mass = bones[i].mass;
        p.friction = 0.5f;
        p.inertia = CapsuleInertia(bones[i].mass, bones[i].radius, bones[i].halfCore);
        p.jointKind = bones[i].joint;
        p.linearErp = p.swingErp = p.twistErp = -1.0f;
        if (p.jointKind == fzgl::kRagdollJointHinge) {
            const float hinge[5] = {-2.0f, 0.0f, 0.0f, -1.0f, -1.0f};
            for (int k = 0; k < 5; ++k) p.jointValue[k] = hinge[k];
        } else {
            for (int k = 0; k < 4; ++k) p.jointValue[k] = 0.8f;
            for (int k = 0; k < 5; ++k) {
                p.jointValue[4 + k] = -0.5f;
                p.jointValue[9 + k] = 0.5f;
            }
        }
    }
}

// Figures stand in a grid of five by four, 5 m apart, each leaning back a little. An
// upright figure topples whichever way its rounding takes it, and one that falls on
// its side can come to lie across its own legs or on a neighbour; leaning back, every
// figure falls on its back with its limbs apart, less than 2 m from its spot, so
// none lies on another. Parts lying on parts rock on a one-point contact that breaks
// and re-forms every few steps at the solver's 10 iterations, and some part is then
// moving at whatever moment a rest check looks. Upright and 1.5 m apart, fallen
// figures heap on their neighbours, for the scenes about contacts between figures.
inline constexpr int kFigureColumns = 5;
inline constexpr int kFigureRows = 4;

struct FigureGrid {
    float spacing;
    float lean;  // radians about X, the head towards +Z, the figure's back
};
inline constexpr FigureGrid kFigureGrid{5.0f, 0.1f};
inline constexpr FigureGrid kHeapedFigureGrid{1.5f, 0.0f};

// Figure f's place in the grid.
inline Vector4 FigureSpot(int f, const FigureGrid& grid = kFigureGrid) {
    return Vector4{float(f % kFigureColumns) * grid.spacing, kFigurePelvis, float(f / kFigureColumns) * grid.spacing, 1};
}

// How a figure stands at the drop.
inline Quaternion FigureTurn(const FigureGrid& grid = kFigureGrid) {
    return Quaternion{std::sin(0.5f * grid.lean), 0, 0, std::cos(0.5f * grid.lean)};
}

inline CPhysEntity* AddSceneBody(CPhysScene* scene, CCollisionShape* shape, int32_t kind, const Vector4& at,
                                 float mass, const Vector4& inertia, const Quaternion& rotation = Quaternion{0, 0, 0, 1}) {
    if (shape == nullptr) return nullptr;
    fzgl::S_PHYS_ENTITY_DESC desc{};
    desc.position = Vector4{at.x, at.y, at.z, 1};
    desc.rotation = rotation;
    desc.centreOfMass = Vector4{0, 0, 0, 1};
    desc.principalRotation = Quaternion{0, 0, 0, 1};
    desc.inertia = inertia;
    desc.mass = mass;
    desc.friction = 0.5f;
    desc.kind = kind;
    desc.shape = shape;
    desc.localFrame = 1;
    CPhysEntity* body = scene->AddEntity(desc, 1);
    fzgl::ReleaseRefLocked(shape);
    return body;
}

inline CPhysEntity* AddBoxBody(CPhysScene* scene, CCollisionContext* context, int32_t kind, const Vector4& at,
                               const Vector4& half) {
    fzgl::S_ORIENTED_BOX b{};
    b.centre = Vector4{at.x, at.y, at.z, 0};
    b.axis[0] = Vector4{1, 0, 0, 0};
    b.axis[1] = Vector4{0, 1, 0, 0};
    b.axis[2] = Vector4{0, 0, 1, 0};
    b.halfExtents = half;
    return AddSceneBody(scene, CCollisionShape::CreateBox(context, b), kind, at, 1.0f, Vector4{1, 1, 1, 0});
}

// The chain: a small static post and its links below it, each joined to the one before
// by a ball joint with limits wide enough never to hold.
struct Chain {
    CPhysEntity* post = nullptr;
    std::vector<CPhysEntity*> links;
};

inline bool BuildChain(CPhysScene* scene, CCollisionContext* context, const Vector4& post, Chain* out,
                       const Quaternion& turn = Quaternion{0, 0, 0, 1}, int links = kChainLinks) {
    out->post = AddBoxBody(scene, context, 1, post, Vector4{0.02f, 0.02f, 0.02f, 0});
    if (out->post == nullptr) return false;
    CPhysEntity* before = out->post;
    for (int i = 0; i < links; ++i) {
        const Vector4 at = ChainLinkCentre(post, i, turn);
        fzgl::S_CAPSULE c{};
        c.centre = Vector4{at.x, at.y, at.z, 0};
        c.axis = Vector4{0, 1, 0, 0};
        c.halfLength = kLinkHalfCore;
        c.radius = kLinkRadius;
        CPhysEntity* link = AddSceneBody(scene, CCollisionShape::CreateCapsule(context, c), 0, at, kLinkMass,
                                         CapsuleInertia(kLinkMass, kLinkRadius, kLinkHalfCore), turn);
        if (link == nullptr) return false;
        fzgl::S_PHYS_BALL_JOINT_SHORT_DESC ball{};
        ball.head.bodyA = before;
        ball.head.bodyB = link;
        const Vector4 up{0, kLinkReach, 0, 0};
        Vector4 reach;
        QuaternionRotateVector(&reach, &turn, &up);
        ball.head.anchor = Vector4{at.x + reach.x, at.y + reach.y, at.z + reach.z, 1};
        ball.head.frameA = ball.head.frameB = Quaternion{0, 0, 0, 1};
        ball.swingZ = ball.swingY = 3.0f;
        for (int k = 0; k < 5; ++k) {
            ball.twistMin[k] = -3.0f;
            ball.twistMax[k] = 3.0f;
        }
        if (scene->AddBallJointShort(ball) == nullptr) return false;
        out->links.push_back(link);
        before = link;
    }
    return true;
}

// The widest gap between two joined link ends (the post's centre first).
inline float ChainWorstGap(const Chain& chain, const Vector4& post) {
    float worst = 0.0f;
    Vector4 end = post;
    for (CPhysEntity* link : chain.links) {
        const Vector4 c = link->GetShape()->GetCentre();
        const Quaternion q = *link->GetShape()->GetOrientation();
        // The body's Y: its + end faces the post.
        const float ax = 2 * (q.x * q.y - q.w * q.z), ay = 1 - 2 * (q.x * q.x + q.z * q.z), az = 2 * (q.y * q.z + q.w * q.x);
        const Vector4 near{c.x + ax * kLinkReach, c.y + ay * kLinkReach, c.z + az * kLinkReach, 1};
        const float dx = near.x - end.x, dy = near.y - end.y, dz = near.z - end.z;
        const float gap = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(gap <= worst)) worst = gap;  // NaN counts as the worst
        end = Vector4{c.x - ax * kLinkReach, c.y - ay * kLinkReach, c.z - az * kLinkReach, 1};
    }
    return worst;
}

inline constexpr float kGroundTop = 0.0f;

// A 60 m ground box under the figures' grid (moved by origin), its top at height 0.
inline CPhysEntity* AddGround(CPhysScene* scene, CCollisionContext* context, const Vector4& origin = Vector4{0, 0, 0, 0}) {
    return AddBoxBody(scene, context, 1, Vector4{origin.x + 3, kGroundTop - 0.5f, origin.z + 2, 1},
                      Vector4{30, 0.5f, 30, 0});
}

// `count` figures from the grid, every one at `origin` plus its spot.
inline bool BuildFigures(CPhysScene* scene, fzgl::IMemoryAllocator* heap, int count, const Vector4& origin,
                         std::vector<fzgl::CPhysRagdoll*>* out, const FigureGrid& grid = kFigureGrid) {
    fzgl::CPose* pose = MakeFigurePose(heap);
    if (pose == nullptr) return false;
    static const uint32_t bones[kFigureParts] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    bool ok = true;
    for (int f = 0; f < count && ok; ++f) {
        fzgl::S_PHYS_RAGDOLL_PART parts[kFigureParts];
        MakeFigureParts(parts);
        const Vector4 at = FigureSpot(f, grid);
        Matrix44 placement{};
        const Quaternion turn = FigureTurn(grid);
        const Vector4 t{origin.x + at.x, origin.y + at.y, origin.z + at.z, 1};
        Matrix44FromQuaternionTranslation(&placement, &turn, &t);
        fzgl::CPhysRagdoll* figure = fzgl::CreateRagdoll(scene);
        ok = figure != nullptr && figure->Build(kFigureParts, bones, pose, parts, placement);
        if (figure != nullptr) out->push_back(figure);
    }
    fzgl::ReleaseRefLocked(pose);
    return ok;
}

// A figure dropped upright comes to rest in more than one pose: on its back, on its
// side with the upper arm a shoulder span over the lower one, kneeling face down, or
// sitting on its heels when it falls straight down, chest upright. Fallen means the
// pelvis has dropped below half its standing height; at rest means every part above
// the ground and slow.
inline constexpr float kFallenPelvisTop = 0.5f * kFigurePelvis;
inline constexpr float kRestSpeed = 0.5f;

inline bool PartAtRest(int32_t part, float height, float speed) {
    return height > -0.05f && (part != 0 || height < kFallenPelvisTop) && speed < kRestSpeed;
}

// A part that is not at rest: which figure and part, where and how fast.
struct RestlessPart {
    size_t figure;
    int32_t part;
    float height, speed;
};

// Every part finite and at rest, every pelvis low: the figures fell and lie still. When
// not, `restless` names the first part that is not.
inline bool FiguresAtRest(const std::vector<fzgl::CPhysRagdoll*>& figures, float groundTop,
                          RestlessPart* restless = nullptr) {
    for (size_t f = 0; f < figures.size(); ++f)
        for (int32_t p = 0; p < figures[f]->GetPartCount(); ++p) {
            const CPhysEntity* body = figures[f]->GetBody(p);
            const Vector4 c = body->GetShape()->GetCentre();
            const Vector4 v = body->m_linearVelocity;
            const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (!PartAtRest(p, c.y - groundTop, speed)) {
                if (restless) *restless = RestlessPart{f, p, c.y - groundTop, speed};
                return false;
            }
        }
    return !figures.empty();
}

}  // namespace jointscenes
