#pragma once
// The generated character of the default archive: a 25-joint skeleton numbered as the
// actor code expects (joint 1 the motion root and joint 2 the hips under joint 0; legs
// 3/5/7/23 and 4/6/8/24; arms 14/16/18/20 and 15/17/19/21) and the hair chains' bones,
// capsule limbs skinned to two bones per vertex, two materials with their parameter
// sets, an extra record, three collision groups (the hair's capsule; the legs' and hips'
// shapes the sash collides with; the braid's), a ponytail hair record, a spring-cloth
// sash on the hips drawn as its cloth mesh, a braid and a ribbon drawn as tubes on
// their chains' bones, a Verlet cape drawn from its particles, a skinned skirt drawn on
// its bones; and its walk cycle with root motion on joint 1, bound for the main motion pack
// (kMainMotionPackId).
#include "tools/datagen/IdPlan.h"
#include "tools/fixtures/ClothSheetWriter.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/G2aWriter.h"

#include <array>
#include <cstdint>

namespace datagen {

class EntrySink;

// Body-model resource 0: its container is archive file 0 + 806 (item 0 the model,
// item 1 its textures).
constexpr std::uint32_t kCharacterModelId = 806;
// The body's 25 joints, then the hair chains' bones: a five-segment braid under the head
// (joints 25-29) and a three-segment ribbon under the left forearm pinned to the wrist
// (joints 30-32).
constexpr std::uint32_t kCharacterBodyJointCount = 25;
constexpr std::uint32_t kBraidRootJoint = 13;
constexpr std::uint32_t kBraidFirstJoint = 25;
constexpr std::uint32_t kBraidSegments = 5;
constexpr float kBraidSegmentLength = 8.0f;
constexpr std::uint32_t kRibbonRootJoint = 18;
constexpr std::uint32_t kRibbonTipJoint = 20;
constexpr std::uint32_t kRibbonFirstJoint = 30;
constexpr std::uint32_t kRibbonSegments = 3;
constexpr float kRibbonSegmentLength = 9.0f;
// Then the skirt's bones: 3 rows of 8 around the hips (joints 33-56), one a particle of
// its skinned cloth, the top row's on the hips but for the two over the thighs.
constexpr std::uint32_t kSkirtRootJoint = 2;
constexpr std::uint32_t kSkirtFirstJoint = 33;
constexpr std::uint32_t kSkirtColumns = 8;
constexpr std::uint32_t kSkirtRows = 3;
constexpr std::uint32_t kCharacterJointCount = kSkirtFirstJoint + kSkirtColumns * kSkirtRows;
// Every vertex blends two joints: the sub-meshes' skinning mode (their vertex-format number).
constexpr std::uint32_t kCharacterSkinningMode = 2;
// The root joint (joint 1, the motion root beside the hips under joint 0) stands in the
// body at the hips' height, as the game reads a model's root: the draw position the
// cameras look at, blows carry from and homing shots aim at is off the ground.
constexpr float kRootHeight = 95.0f;
// Frames of one walk cycle at 30 frames a second, and the keys' spacing.
constexpr std::uint16_t kWalkFrames = 32;
constexpr std::uint16_t kWalkKeyStep = 4;

// The character's vertex stream (36-byte vertices: position, joint weights and indices,
// normal, texture coordinates) and its layout, added to a geometry; bodies on the
// character's joints share it.
void AddCharacterVertexBuffer(fixtures::G1mGeometry& g, const fixtures::Bytes& vertices);
fixtures::G1mModel CharacterModel();
// A short ponytail on the head: kPonytailStrands strands of kPonytailParticles
// particles, respecting the body's collision group, its parameters in set 2.
constexpr std::uint32_t kPonytailStrands = 4;
constexpr std::uint32_t kPonytailParticles = 8;
constexpr std::uint32_t kPonytailParameterSet = 2;
fixtures::G1mContainer CharacterPonytail();
fixtures::G2aMotion CharacterWalkCycle();
// The spring-cloth sash on the hips: a 6 x 8 sheet (its top row sewn to the hips) in
// the model's cloth container, colliding with collision group 1 (cylinders on the
// thighs and shins, a sphere on the hips).
constexpr std::uint32_t kSashRootJoint = 2;
constexpr std::uint32_t kSashColumns = 6;
constexpr std::uint32_t kSashRows = 8;
// The Verlet cape: 12 x 8 particles hung from the chest.
constexpr std::uint32_t kCapeRootJoint = 12;
constexpr std::uint32_t kCapeColumns = 12;
constexpr std::uint32_t kCapeRows = 8;
// Mesh records name the Verlet-cloth table's sections from here on.
constexpr std::uint16_t kVerletMeshRecordBase = 10000;
fixtures::ClothSheet CharacterSash();
// The skirt: a flared ring in the hips' space, its top row bound to its own bones, the
// lower two simulated and colliding with the legs and hips (group 1).
fixtures::SkinnedSheet CharacterSkirt();
fixtures::ClothSheet CharacterCape();
fixtures::G1mCollGroup CharacterSashCollision();
// The hair chains in the cloth container (type 2): the braid collides with its own group
// (a head sphere, shoulder cylinders, a plane behind the head) and has root spheres; the
// ribbon's end is pinned to the wrist. Group 2 is the same with the plane behind the
// chest, for the cape.
constexpr std::int32_t kBraidCollisionGroup = 3;
fixtures::ClothChain CharacterBraid();
fixtures::ClothChain CharacterRibbon();
fixtures::G1mCollGroup CharacterHairCollision();
fixtures::G1mCollGroup CharacterBraidCollision();
// The curve the walk cycle encodes: joint, track kind, frame -> value.
std::array<float, 3> WalkCurve(std::uint16_t joint, std::uint16_t kind, float frame);
// The bind translation of a joint relative to its parent, and its parent.
std::array<float, 3> CharacterBindTranslation(std::uint32_t joint);
std::int32_t CharacterParent(std::uint32_t joint);
// The bind rotation of a joint relative to its parent (x, y, z, w; identity for the body).
std::array<float, 4> CharacterBindRotation(std::uint32_t joint);

bool WriteCharacterModels(EntrySink& sink);
// The models the character wears and carries beside its body: part model 0 (resource
// 300) and weapon models 0 and 1 (700, 701), each a rigid rock, and item model 30
// (1130, the common model: the world map's marker crystal), each with one texture in
// the container of its resource id + 806; and item model 33 (1133), the gold coin a
// felled monster's gold drops as.
constexpr std::uint32_t kGoldCoinModel = 1133;
bool WriteActorModels(EntrySink& sink);
// The scene director's light curves (file 3438): five curves, cone angles, range ratio,
// falloff and range, which the scene lights name by number; items 0..2 are also the
// director data of the generated families' motion sets (director ids 0..2).
bool WriteDirectorActorData(EntrySink& sink);

} // namespace datagen
