#pragma once
// The moving shapes that keep cloth and hair off the body: unit sphere, cylinder, plane
// and inner sphere carried by a world matrix, advanced one sub-step at a time from the
// previous step's matrix to the new one, with a swept contact (surface motion and
// friction) and a discrete push-out per kind.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

enum : std::uint32_t {
    kClothShapeSphere = 0,
    kClothShapeCylinder = 1,
    kClothShapePlane = 3,
    kClothShapeInnerSphere = 4,
};

struct alignas(16) S_CLOTH_COLLISION_SHAPE {
    std::int32_t remainingSubsteps; // the advance that brings it to 0 installs the target
    std::int32_t currentFrame;      // 0 or 1
    std::uint32_t kind;
    float enable; // advanced and tested only while >= 0
    Matrix44 world[2];
    Matrix44 inverse[2];
    Matrix44 normalMatrix;
    Matrix44 target;
    Matrix44 substepRotation;
    Vector4 substepTranslation;
};
static_assert(sizeof(S_CLOTH_COLLISION_SHAPE) == 480);

struct alignas(16) S_CLOTH_CONTACT {
    Vector4 position;     // w 1 with a contact in this pass, 0 without
    Vector4 normal;       // w: the fraction of the sub-step at the contact
    Vector4 displacement; // motion kept after the contact
};
static_assert(sizeof(S_CLOTH_CONTACT) == 48);

void AdvanceCollisionShapeFrame(S_CLOTH_COLLISION_SHAPE* shape);

bool SweptContactSphere(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float friction,
                        const S_CLOTH_COLLISION_SHAPE& shape);
bool SweptContactCylinder(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float friction,
                          const S_CLOTH_COLLISION_SHAPE& shape);
bool SweptContactPlane(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float friction,
                       const S_CLOTH_COLLISION_SHAPE& shape);
bool SweptContactInnerSphere(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current,
                             float friction, const S_CLOTH_COLLISION_SHAPE& shape);

void PushOutSphere(Vector4* point, const Vector4& direction, const S_CLOTH_COLLISION_SHAPE& shape);
void PushOutCylinder(Vector4* point, const Vector4& direction, const S_CLOTH_COLLISION_SHAPE& shape);
void PushOutPlane(Vector4* point, const Vector4& direction, const S_CLOTH_COLLISION_SHAPE& shape);
void PushOutInnerSphere(Vector4* point, const Vector4& direction, const S_CLOTH_COLLISION_SHAPE& shape);

// The swept test and the push-out of a shape kind; null for kinds that are advanced
// but never tested (the hair chains' own loops use them).
using ClothSweptContact = bool (*)(S_CLOTH_CONTACT*, const Vector4&, const Vector4&, float,
                                   const S_CLOTH_COLLISION_SHAPE&);
using ClothPushOut = void (*)(Vector4*, const Vector4&, const S_CLOTH_COLLISION_SHAPE&);
ClothSweptContact ClothSweptContactOf(std::uint32_t kind);
ClothPushOut ClothPushOutOf(std::uint32_t kind);

// One call per sub-step: each enabled shape is advanced once, then tested.
void CollideParticlesSwept(std::uint32_t first, std::uint32_t end, Vector4* previous, Vector4* current,
                           std::uint32_t shapeCount, S_CLOTH_COLLISION_SHAPE* shapes, float friction,
                           S_CLOTH_CONTACT* contacts);
void PushParticlesOut(std::uint32_t first, std::uint32_t end, Vector4* points, const Vector4* directions,
                      std::uint32_t shapeCount, S_CLOTH_COLLISION_SHAPE* shapes);

} // namespace fzgl
