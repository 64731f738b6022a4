#include "tools/datagen/CharacterModel.h"

#include "engine/model/HairRecord.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/ClothSheetWriter.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace datagen {

namespace {

struct SCharacterJoint {
    std::int32_t parent;
    float x, y, z;
    // The bind rotation (a quaternion); only the hair chains' joints turn.
    float qx = 0, qy = 0, qz = 0, qw = 1;
};

// Half turns' sines and cosines picked one ulp or two off so that each quaternion has
// length exactly 1 in float: normalising a bind rotation then changes no bit.
constexpr float kHalfSqrt2 = 0.707106829f;
constexpr float kSin15 = 0.258819044f, kCos15 = 0.965925872f;

// Centimetres, arms out to the sides. The chains' segments point along their own x:
// the braid's first turns x straight down behind the head, the ribbon's sags under the
// left forearm in three 30-degree bends from the elbow to the wrist.
constexpr SCharacterJoint kCharacterTableJoints[kSkirtFirstJoint] = {
    {-1, 0, 0, 0},    {0, 0, kRootHeight, 0}, {0, 0, 95, 0},    {2, 10, -5, 0},  {2, -10, -5, 0},
    {3, 0, -42, 0},   {4, 0, -42, 0},  {5, 0, -43, 0},   {6, 0, -43, 0},  {2, 0, 8, 0},
    {9, 0, 10, 0},    {10, 0, 10, 0},  {11, 0, 12, 0},   {12, 0, 15, 0},  {12, 6, 5, 0},
    {12, -6, 5, 0},   {14, 12, 0, 0},  {15, -12, 0, 0},  {16, 28, 0, 0},  {17, -28, 0, 0},
    {18, 25, 0, 0},   {19, -25, 0, 0}, {13, 0, 20, 0},   {7, 0, -5, 12},  {8, 0, -5, 12},
    {13, 0, 8, -12, 0, 0, -kHalfSqrt2, kHalfSqrt2},
    {25, kBraidSegmentLength, 0, 0}, {26, kBraidSegmentLength, 0, 0}, {27, kBraidSegmentLength, 0, 0},
    {28, kBraidSegmentLength, 0, 0},
    {kRibbonRootJoint, 0, -3, 0, 0, 0, -kSin15, kCos15},
    {30, kRibbonSegmentLength, 0, 0, 0, 0, kSin15, kCos15},
    {31, kRibbonSegmentLength, 0, 0, 0, 0, kSin15, kCos15},
};

fixtures::ClothSheet SkirtSheet() {
    fixtures::ClothSheet skirt;
    skirt.columns = kSkirtColumns;
    skirt.rows = kSkirtRows;
    skirt.ring = true;
    skirt.spacingX = 14.0f * 6.2831855f / static_cast<float>(kSkirtColumns); // a 14 cm waist
    skirt.flare = 3.0f;
    skirt.spacingY = 9.0f;
    skirt.origin[0] = 0.0f, skirt.origin[1] = -2.0f, skirt.origin[2] = 0.0f;
    skirt.rootBone = kSkirtRootJoint;
    skirt.collisionGroups = {1};
    return skirt;
}

// The top row's side bones ride the thighs (joints 3 and 4), the others the hips.
std::int32_t SkirtParent(std::uint32_t column) {
    if (column == kSkirtColumns / 4) return 3;
    if (column == 3 * kSkirtColumns / 4) return 4;
    return static_cast<std::int32_t>(kSkirtRootJoint);
}

SCharacterJoint CharacterJoint(std::uint32_t joint) {
    if (joint < kSkirtFirstJoint) return kCharacterTableJoints[joint];
    // A skirt bone sits at its particle's rest position, turned as the hips.
    const std::uint32_t k = joint - kSkirtFirstJoint;
    const auto p = fixtures::ClothSheetPositions(SkirtSheet())[k];
    const std::int32_t parent = k < kSkirtColumns ? SkirtParent(k) : static_cast<std::int32_t>(kSkirtRootJoint);
    SCharacterJoint j{parent, p[0], p[1], p[2]};
    if (parent != static_cast<std::int32_t>(kSkirtRootJoint)) {
        j.x -= kCharacterTableJoints[parent].x, j.y -= kCharacterTableJoints[parent].y, j.z -= kCharacterTableJoints[parent].z;
    }
    return j;
}

// Row-vector bind matrices: a joint's local matrix, then its parent's world.
using BindMatrix = std::array<std::array<float, 4>, 4>;

BindMatrix LocalBind(std::uint32_t joint) {
    const SCharacterJoint j = CharacterJoint(joint);
    const float x = j.qx, y = j.qy, z = j.qz, w = j.qw;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0},
             {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0},
             {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0},
             {j.x, j.y, j.z, 1}}};
}

BindMatrix Product(const BindMatrix& a, const BindMatrix& b) {
    BindMatrix r{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 4; ++c) r[i][c] += a[i][k] * b[k][c];
    return r;
}

BindMatrix WorldBindMatrix(std::uint32_t joint) {
    const std::int32_t parent = CharacterJoint(joint).parent;
    const BindMatrix local = LocalBind(joint);
    return parent < 0 ? local : Product(local, WorldBindMatrix(static_cast<std::uint32_t>(parent)));
}

constexpr float kWalkPi = 3.14159265f;
constexpr float kWalkSpeed = 4.0f; // centimetres per frame along z

std::array<float, 3> WorldBind(std::uint32_t joint) {
    const BindMatrix m = WorldBindMatrix(joint);
    return {m[3][0], m[3][1], m[3][2]};
}

// Two unit axes square to the bone from a to b and to each other, for a limb's rings: the
// world axes with the one nearest the bone left out, made square to it in order. An
// upright bone keeps x and z, an arm gets y and z: rings laid in x and z along an arm
// were flat, and the arms showed as a line at shoulder height.
struct RingAxes {
    float u[3], v[3];
};
RingAxes RingAxesAcross(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& c : d) c /= length;
    int along = 0;
    for (int c = 1; c < 3; ++c)
        if (std::fabs(d[c]) > std::fabs(d[along])) along = c;
    float axes[2][3];
    int made = 0;
    for (int w = 0; w < 3; ++w) {
        if (w == along) continue;
        float* e = axes[made];
        for (int c = 0; c < 3; ++c) e[c] = c == w ? 1.0f : 0.0f;
        const auto takeAway = [e](const float* from) {
            const float dot = e[0] * from[0] + e[1] * from[1] + e[2] * from[2];
            for (int c = 0; c < 3; ++c) e[c] -= dot * from[c];
        };
        takeAway(d);
        if (made == 1) takeAway(axes[0]);
        const float size = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        for (int c = 0; c < 3; ++c) e[c] /= size;
        ++made;
    }
    RingAxes out;
    for (int c = 0; c < 3; ++c) out.u[c] = axes[0][c], out.v[c] = axes[1][c];
    return out;
}

// The walk's tracks: {joint, kind}.
constexpr std::uint16_t kWalkTracks[][2] = {{1, 1}, {2, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                                            {16, 0}, {17, 0}, {18, 0}, {19, 0}};

void AppendF32(fixtures::Bytes& bytes, float v) {
    std::uint32_t word;
    std::memcpy(&word, &v, 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

fixtures::Bytes Float4Value(float a, float b, float c, float d) {
    fixtures::Bytes bytes;
    for (float v : {a, b, c, d}) AppendF32(bytes, v);
    return bytes;
}

template <class T>
fixtures::Bytes RecordBytes(const T* records, std::size_t count) {
    fixtures::Bytes bytes(sizeof(T) * count);
    if (count) std::memcpy(bytes.data(), records, bytes.size());
    return bytes;
}

} // namespace

fixtures::G1mContainer CharacterPonytail() {
    // Strands hang from the head joint (13, at the neck's top): roots on the back of the
    // head, 4 apart, each particle 4 lower and 1.5 further back than the one before.
    std::vector<fzgl::S_HAIR_PARTICLE> particles;
    std::vector<fzgl::S_HAIR_STRAND> strands;
    const float step = std::sqrt(4.0f * 4.0f + 1.5f * 1.5f);
    for (std::uint32_t s = 0; s < kPonytailStrands; ++s) {
        strands.push_back({s * kPonytailParticles, kPonytailParticles, step * (kPonytailParticles - 1)});
        const float x = -6.0f + 4.0f * static_cast<float>(s);
        for (std::uint32_t k = 0; k < kPonytailParticles; ++k) {
            const float f = static_cast<float>(k);
            const float stiffness = 1.0f - f / static_cast<float>(kPonytailParticles - 1);
            particles.push_back({{x, 16.0f - 4.0f * f, -9.0f - 1.5f * f}, step * f, stiffness, s, k});
        }
    }
    const std::uint32_t collisionGroups[1] = {0}; // the body's capsule
    fzgl::S_HAIR_HEADER header{};
    header.rootJoint = 13;
    header.particleCount = static_cast<std::uint32_t>(particles.size());
    header.collisionCount = 1;
    header.strandCount = kPonytailStrands;
    header.dispatchGroups = kPonytailStrands;
    header.gravity = 9.8f; // the simulator scales it by 100: centimetres a second squared
    header.rootStiffness = 0.9f;
    header.tipStiffness = 0.1f;
    header.attenuateStart = 0.2f;
    header.attenuateEnd = 0.8f;
    header.recoveryThreshold = 0.5f;
    header.parameterSet = kPonytailParameterSet;
    header.iterations = 0;
    fixtures::G1mObject hair;
    hair.headerWords.resize(fzgl::kHairHeaderBytes / 4);
    std::memcpy(hair.headerWords.data(), &header, sizeof header);
    hair.arrays = {RecordBytes(particles.data(), particles.size()), RecordBytes(collisionGroups, 1),
                   RecordBytes(strands.data(), strands.size())};
    return fixtures::G1mContainer{0x30303131, {hair}, {}, 0, {}, {}}; // "1100": the 52-byte header
}

std::int32_t CharacterParent(std::uint32_t joint) { return CharacterJoint(joint).parent; }

std::array<float, 4> CharacterBindRotation(std::uint32_t joint) {
    const SCharacterJoint j = CharacterJoint(joint);
    return {j.qx, j.qy, j.qz, j.qw};
}

fixtures::ClothChain CharacterBraid() {
    fixtures::ClothChain braid;
    braid.rootBone = kBraidRootJoint;
    for (std::uint32_t k = 0; k < kBraidSegments; ++k)
        braid.joints.push_back({kBraidFirstJoint + k, kBraidSegmentLength, 1.5f, 1.5f});
    braid.collisionGroups = {kBraidCollisionGroup};
    braid.params.rootSphereRadius = 1.0f;
    braid.params.rootSphereMask = 0x0F;
    return braid;
}

fixtures::ClothChain CharacterRibbon() {
    fixtures::ClothChain ribbon;
    ribbon.rootBone = kRibbonRootJoint;
    ribbon.tipBone = static_cast<std::int32_t>(kRibbonTipJoint);
    for (std::uint32_t k = 0; k < kRibbonSegments; ++k)
        ribbon.joints.push_back({kRibbonFirstJoint + k, kRibbonSegmentLength, 2.0f, 0.5f});
    ribbon.params.swingStiffnessY = 0.1f;
    ribbon.params.swingStiffnessZ = 0.1f;
    return ribbon;
}

namespace {

// The head sphere, the shoulder cylinders and a plane 6 cm behind the given bone.
fixtures::G1mCollGroup UpperBodyCollision(std::uint32_t planeBone) {
    fixtures::G1mCollGroup group;
    group.kind = 1;
    const float upright[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The plane's outside is its z: backwards, behind the bone.
    const float backwards[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    const float head[3] = {11, 11, 11}, headCentre[3] = {0, 10, 0};
    const float shoulder[3] = {6, 5, 5};
    const float leftCentre[3] = {6, 0, 0}, rightCentre[3] = {-6, 0, 0};
    const float plane[3] = {1, 1, 1}, planeCentre[3] = {0, 0, -6};
    group.shapes.push_back(fixtures::ClothCollisionShapeRecord(0, 13, head, upright, headCentre));
    group.shapes.push_back(fixtures::ClothCollisionShapeRecord(1, 14, shoulder, upright, leftCentre));
    group.shapes.push_back(fixtures::ClothCollisionShapeRecord(1, 15, shoulder, upright, rightCentre));
    group.shapes.push_back(fixtures::ClothCollisionShapeRecord(3, planeBone, plane, backwards, planeCentre));
    return group;
}

} // namespace

fixtures::G1mCollGroup CharacterHairCollision() { return UpperBodyCollision(12); }

// The braid hangs 12 cm behind the head: past a 60-degree turn of the head its root
// would lie in front of a plane on the chest, which no push can move, and the chain
// would hang stretched against it. Its plane turns with the head instead; with the
// head straight it is the chest's plane.
fixtures::G1mCollGroup CharacterBraidCollision() { return UpperBodyCollision(kBraidRootJoint); }

fixtures::ClothSheet CharacterSash() {
    fixtures::ClothSheet sash;
    sash.columns = kSashColumns;
    sash.rows = kSashRows;
    sash.spacingX = 3.0f;
    sash.spacingY = 4.0f;
    // In the hips' space: a flap over the front of the hips, its top row at the belt.
    sash.origin[0] = -7.5f, sash.origin[1] = 0.0f, sash.origin[2] = 13.0f;
    sash.rootBone = kSashRootJoint;
    sash.bindingList = 2;
    sash.collisionGroups = {1};
    return sash;
}

fixtures::ClothSheet CharacterCape() {
    fixtures::ClothSheet cape;
    cape.columns = kCapeColumns;
    cape.rows = kCapeRows;
    cape.spacingX = 3.0f;
    cape.spacingY = 6.0f;
    // In the chest's space: across the shoulders, a hand's breadth behind the back.
    cape.origin[0] = -16.5f, cape.origin[1] = 4.0f, cape.origin[2] = -9.0f;
    cape.rootBone = kCapeRootJoint;
    cape.bindingList = 3;
    cape.collisionGroups = {1, 2}; // the legs and hips, the head, shoulders and back
    return cape;
}

fixtures::SkinnedSheet CharacterSkirt() {
    fixtures::SkinnedSheet skirt;
    skirt.sheet = SkirtSheet();
    fzgl::S_VERLET_CLOTH_SETTINGS& s = skirt.settings;
    // A closed ring has no one sideways direction: no angle limits about a cloth frame.
    s.azimuthStrength = s.polarStrength = 0.0f;
    s.shearStiffness = 0.5f;
    const std::uint32_t N = kSkirtColumns * kSkirtRows;
    for (std::uint32_t k = 0; k < N; ++k) skirt.bones.push_back(static_cast<std::int32_t>(kSkirtFirstJoint + k));
    for (std::uint32_t k = 0; k < kSkirtColumns; ++k) {
        fzgl::S_SKINNED_CLOTH_BINDING b{};
        b.vertex = k;
        b.count = 1;
        b.bones[0] = static_cast<std::int32_t>(kSkirtFirstJoint + k);
        b.weights[0] = 1.0f;
        skirt.bindings.push_back(b);
    }
    skirt.ranges = {{kSkirtColumns, N - 1}};
    // The middle row keeps nine tenths of each step's motion: the hem swings freest.
    for (std::uint32_t k = 0; k < N; ++k) skirt.blendWeights.push_back(k / kSkirtColumns == 1 ? 0.9f : 1.0f);
    return skirt;
}

fixtures::G1mCollGroup CharacterSashCollision() {
    fixtures::G1mCollGroup group;
    group.kind = 1; // the model's own shapes: every cloth section listing it collides
    const float down[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    const float upright[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Thighs and shins as cylinders along their bones, the hips as a sphere.
    const float thigh[3] = {21, 7, 7}, thighCentre[3] = {0, -21, 0};
    const float shin[3] = {21.5f, 6, 6}, shinCentre[3] = {0, -21.5f, 0};
    const float hips[3] = {11, 11, 11}, hipsCentre[3] = {0, -4, 0};
    for (std::uint32_t leg : {3u, 4u}) group.shapes.push_back(fixtures::ClothCollisionShapeRecord(1, leg, thigh, down, thighCentre));
    for (std::uint32_t leg : {5u, 6u}) group.shapes.push_back(fixtures::ClothCollisionShapeRecord(1, leg, shin, down, shinCentre));
    group.shapes.push_back(fixtures::ClothCollisionShapeRecord(0, kSashRootJoint, hips, upright, hipsCentre));
    return group;
}

std::array<float, 3> CharacterBindTranslation(std::uint32_t joint) {
    const SCharacterJoint j = CharacterJoint(joint);
    return {j.x, j.y, j.z};
}

std::array<float, 3> WalkCurve(std::uint16_t joint, std::uint16_t kind, float frame) {
    const float phase = 2.0f * kWalkPi * frame / kWalkFrames;
    const float s = std::sin(phase);
    if (joint == 1) return {0.0f, kRootHeight, kWalkSpeed * frame};
    if (joint == 2 && kind == 1) return {0.0f, 95.0f + 2.0f * std::cos(2.0f * phase), 0.0f};
    if (joint == 2) return {0.0f, 0.08f * s, 0.0f};
    if (joint == 3 || joint == 4) return {(joint == 3 ? 0.5f : -0.5f) * s, 0.0f, 0.0f};
    if (joint == 5 || joint == 6) {
        const float c = std::cos(phase);
        return {0.4f + 0.35f * (joint == 5 ? c : -c), 0.0f, 0.0f};
    }
    if (joint == 16 || joint == 17) return {(joint == 16 ? -0.4f : 0.4f) * s, 0.0f, joint == 16 ? -1.2f : 1.2f};
    return {0.0f, 0.0f, (joint == 18 ? 0.3f : -0.3f) * (1.0f + 0.5f * s)};
}

fixtures::G2aMotion CharacterWalkCycle() {
    fixtures::G2aMotion motion;
    motion.frameRate = 30.0f;
    motion.frameCount = kWalkFrames;
    for (const auto& track : kWalkTracks) {
        if (motion.joints.empty() || motion.joints.back().id != track[0]) motion.joints.push_back({track[0], {}});
        fixtures::G2aTrack out;
        out.kind = track[1];
        for (std::uint16_t f = 0; f < kWalkFrames; f = static_cast<std::uint16_t>(f + kWalkKeyStep)) {
            // Slopes per interval from central differences of the curve.
            auto slope = [&](float at) {
                const auto a = WalkCurve(track[0], track[1], at - 0.5f), b = WalkCurve(track[0], track[1], at + 0.5f);
                return fixtures::G2aVector{(b[0] - a[0]) * kWalkKeyStep, (b[1] - a[1]) * kWalkKeyStep,
                                           (b[2] - a[2]) * kWalkKeyStep};
            };
            const float end = static_cast<float>(f + kWalkKeyStep);
            out.keyFrames.push_back(f);
            out.segments.push_back(fixtures::G2aHermite(WalkCurve(track[0], track[1], f),
                                                        WalkCurve(track[0], track[1], end), slope(f), slope(end)));
        }
        motion.joints.back().tracks.push_back(out);
    }
    return motion;
}

void AddCharacterVertexBuffer(fixtures::G1mGeometry& g, const fixtures::Bytes& vertices) {
    fixtures::G1mVertexBuffer buffer;
    buffer.stride = 36;
    buffer.data = vertices;
    g.vertexBuffers.push_back(buffer);
    fixtures::G1mLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 1, 0}, {0, 20, 5, 0, 2, 0}, {0, 24, 2, 0, 3, 0}};
    g.layouts.push_back(layout);
}

fixtures::G1mModel CharacterModel() {
    using namespace fixtures;
    G1mModel model;
    G1mSkeleton skeleton;
    skeleton.segments = {static_cast<std::uint16_t>(kCharacterJointCount - 1)};
    for (std::uint32_t j = 0; j < kCharacterJointCount; ++j) {
        skeleton.idMap.push_back(static_cast<std::uint16_t>(j));
        G1mJoint joint;
        const SCharacterJoint at = CharacterJoint(j);
        joint.parent = at.parent;
        joint.translation[0] = at.x;
        joint.translation[1] = at.y;
        joint.translation[2] = at.z;
        const auto q = CharacterBindRotation(j);
        for (int k = 0; k < 4; ++k) joint.rotation[k] = q[k];
        skeleton.joints.push_back(joint);
    }
    model.skeletons.push_back(skeleton);
    // Inverse bind matrices (every bind rotation is a pure rotation: the transpose).
    for (std::uint32_t j = 0; j < kCharacterJointCount; ++j) {
        const BindMatrix m = WorldBindMatrix(j);
        std::array<float, 16> inverse{};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) inverse[4 * r + c] = m[c][r];
            inverse[12 + r] = -(m[3][0] * m[r][0] + m[3][1] * m[r][1] + m[3][2] * m[r][2]);
        }
        inverse[15] = 1.0f;
        model.matrices.push_back(inverse);
    }
    G1mGeometry g;
    g.version = G1mVersion("4400");
    g.boxMin[0] = -70, g.boxMin[1] = 0, g.boxMin[2] = -20;
    g.boxMax[0] = 70, g.boxMax[1] = 180, g.boxMax[2] = 20;
    // A sub-mesh's vertex-format number is also the skinning mode the mesh draw hands the
    // shader (the number of weights it blends): every vertex here carries two, so every
    // sub-mesh names record 2. Under mode 0 the shader placed each vertex by palette entry
    // 0 alone, and the whole body rode the hips in its bind pose, the arms straight out.
    std::array<std::uint8_t, 64> format{};
    format[28] = 0x13; // skinned, two weights
    g.formats.assign(kCharacterSkinningMode + 1, format);
    for (std::uint16_t m = 0; m < 2; ++m) {
        G1mMaterial material;
        material.a = 1;
        G1mTexture texture;
        texture.words[0] = m; // texture m of the container's texture file
        material.textures.push_back(texture);
        g.materials.push_back(material);
        g.paramSets.push_back({G1mParam{"fBW", 0, 0xFFFF, 1, 1, Float4Value(1.0f, 0, 0, 0)},
                               G1mParam{"vColor", 0, 0xFFFF, 4, 1, Float4Value(0.8f, 0.7f - 0.2f * m, 0.6f, 1.0f)}});
        g.paramSets.back()[0].value.resize(4);
    }
    // The ponytail's parameter set: its strands' density, width and clump radii, and the
    // colours its strands are drawn in (dark brown at the root, lighter at the tip).
    g.paramSets.push_back({G1mParam{"fDensity", 0, 0xFFFF, 1, 1, Float4Value(1.0f, 0, 0, 0)},
                           G1mParam{"fWidth", 0, 0xFFFF, 1, 1, Float4Value(0.3f, 0, 0, 0)},
                           G1mParam{"fRootRadius", 0, 0xFFFF, 1, 1, Float4Value(2.0f, 0, 0, 0)},
                           G1mParam{"fTipRadius", 0, 0xFFFF, 1, 1, Float4Value(0.5f, 0, 0, 0)},
                           G1mParam{"fDeviationScale", 0, 0xFFFF, 1, 1, Float4Value(0.2f, 0, 0, 0)}});
    for (G1mParam& p : g.paramSets.back()) p.value.resize(4);
    g.paramSets.back().push_back(G1mParam{"vRootColor", 0, 0xFFFF, 4, 1, Float4Value(0.20f, 0.11f, 0.06f, 1.0f)});
    g.paramSets.back().push_back(G1mParam{"vTipColor", 0, 0xFFFF, 4, 1, Float4Value(0.45f, 0.30f, 0.17f, 1.0f)});
    // Two palettes: the body's joints 2..24 and the head's 12, 13, 22.
    std::vector<G1mPaletteEntry> body, head;
    for (std::uint32_t j = 2; j < kCharacterJointCount; ++j) body.push_back({j, 0, j});
    for (std::uint32_t j : {12u, 13u, 22u}) head.push_back({j, 0, j});
    // The sash's binding list: the identity bind matrix (joint 0's, at the origin) on
    // the hips, so its fixed row rides the hips exactly where the rest shape puts it.
    const std::vector<G1mPaletteEntry> sashBinding = {{0, kSashRootJoint, kSashRootJoint}};
    const std::vector<G1mPaletteEntry> capeBinding = {{0, kCapeRootJoint, kCapeRootJoint}};
    g.palettes = {body, head, sashBinding, capeBinding};
    auto slotOf = [](const std::vector<G1mPaletteEntry>& palette, std::uint32_t joint) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (palette[i].target == joint) return static_cast<std::uint8_t>(i);
        }
        return std::uint8_t{0};
    };
    // Capsule-like limbs: a ring of six vertices at three heights per bone, each
    // vertex weighted between the bone's joint and its parent.
    Bytes vertices;
    std::vector<std::uint32_t> indices[2];
    std::uint32_t vertexCount = 0;
    const std::uint32_t bones[][3] = {{3, 5, 0}, {4, 6, 0}, {5, 7, 0},   {6, 8, 0},   {7, 23, 0}, {8, 24, 0},
                                      {9, 10, 0}, {10, 11, 0}, {11, 12, 0}, {14, 16, 0}, {15, 17, 0},
                                      {16, 18, 0}, {17, 19, 0}, {18, 20, 0}, {19, 21, 0}, {13, 22, 1}};
    std::uint32_t firstIndex[2] = {0, 0};
    for (const auto& bone : bones) {
        const std::uint32_t part = bone[2];
        const auto& palette = part ? head : body;
        const auto a = WorldBind(bone[0]), b = WorldBind(bone[1]);
        const float radius = part ? 9.0f : 5.0f;
        const RingAxes axes = RingAxesAcross(a, b);
        const std::uint32_t base = vertexCount;
        for (int ring = 0; ring < 3; ++ring) {
            const float f = ring * 0.5f;
            for (int k = 0; k < 6; ++k) {
                const float angle = k * kWalkPi / 3.0f;
                const float cu = std::cos(angle), sv = std::sin(angle);
                float n[3];
                for (int c = 0; c < 3; ++c) {
                    n[c] = cu * axes.u[c] + sv * axes.v[c];
                    AppendF32(vertices, a[c] + (b[c] - a[c]) * f + radius * n[c]);
                }
                AppendF32(vertices, 0.5f + 0.5f * f);
                AppendF32(vertices, 0.5f - 0.5f * f);
                const std::int32_t parent = CharacterJoint(bone[0]).parent;
                vertices.push_back(slotOf(palette, bone[0]));
                vertices.push_back(slotOf(palette, static_cast<std::uint32_t>(parent)));
                vertices.push_back(0);
                vertices.push_back(0);
                for (float v : n) AppendF32(vertices, v);
                ++vertexCount;
            }
        }
        for (std::uint32_t ring = 0; ring < 2; ++ring) {
            for (std::uint32_t k = 0; k < 6; ++k) {
                const std::uint32_t i0 = base + ring * 6 + k, i1 = base + ring * 6 + (k + 1) % 6;
                for (std::uint32_t i : {i0, i1, i0 + 6, i1, i1 + 6, i0 + 6}) indices[part].push_back(i);
            }
        }
    }
    // The sash: its rest grid in model space, skinned whole to the hips (body slot 0),
    // drawn as the cloth mesh of section 0.
    const fixtures::ClothSheet sash = CharacterSash();
    const auto sashPoints = fixtures::ClothSheetPositions(sash);
    const auto hips = WorldBind(kSashRootJoint);
    const std::uint32_t sashBase = vertexCount;
    for (const auto& p : sashPoints) {
        AppendF32(vertices, p[0] + hips[0]);
        AppendF32(vertices, p[1] + hips[1]);
        AppendF32(vertices, p[2] + hips[2]);
        AppendF32(vertices, 1.0f);
        AppendF32(vertices, 0.0f);
        vertices.push_back(slotOf(body, kSashRootJoint));
        vertices.push_back(slotOf(body, kSashRootJoint));
        vertices.push_back(0);
        vertices.push_back(0);
        AppendF32(vertices, 0.0f);
        AppendF32(vertices, 0.0f);
        AppendF32(vertices, 1.0f);
        ++vertexCount;
    }
    std::vector<std::uint32_t> sashIndices;
    for (std::uint32_t r = 0; r + 1 < sash.rows; ++r)
        for (std::uint32_t c = 0; c + 1 < sash.columns; ++c) {
            const std::uint32_t i0 = sashBase + r * sash.columns + c, i1 = i0 + 1;
            for (std::uint32_t i : {i0, i1, i0 + sash.columns, i1, i1 + sash.columns, i0 + sash.columns})
                sashIndices.push_back(i);
        }
    // The cape: one vertex per particle (the Verlet sheet's mesh), skinned whole to the
    // chest, drawn as the cloth mesh of the Verlet table's section 0.
    const fixtures::ClothSheet cape = CharacterCape();
    const auto chest = WorldBind(kCapeRootJoint);
    const std::uint32_t capeBase = vertexCount;
    for (const auto& p : fixtures::ClothSheetPositions(cape)) {
        AppendF32(vertices, p[0] + chest[0]);
        AppendF32(vertices, p[1] + chest[1]);
        AppendF32(vertices, p[2] + chest[2]);
        AppendF32(vertices, 1.0f);
        AppendF32(vertices, 0.0f);
        vertices.push_back(slotOf(body, kCapeRootJoint));
        vertices.push_back(slotOf(body, kCapeRootJoint));
        vertices.push_back(0);
        vertices.push_back(0);
        AppendF32(vertices, 0.0f);
        AppendF32(vertices, 0.0f);
        AppendF32(vertices, -1.0f);
        ++vertexCount;
    }
    std::vector<std::uint32_t> capeIndices;
    for (std::uint32_t r = 0; r + 1 < cape.rows; ++r)
        for (std::uint32_t c = 0; c + 1 < cape.columns; ++c) {
            const std::uint32_t i0 = capeBase + r * cape.columns + c, i1 = i0 + 1;
            for (std::uint32_t i : {i0, i0 + cape.columns, i1, i1, i0 + cape.columns, i1 + cape.columns})
                capeIndices.push_back(i);
        }
    // The skirt: one vertex a particle at its bone, skinned whole to it (the skinned
    // cloth writes the bones' draw matrices); both faces drawn.
    const std::uint32_t skirtBase = vertexCount;
    for (std::uint32_t k = 0; k < kSkirtColumns * kSkirtRows; ++k) {
        const auto at = WorldBind(kSkirtFirstJoint + k);
        for (float v : at) AppendF32(vertices, v);
        AppendF32(vertices, 1.0f);
        AppendF32(vertices, 0.0f);
        vertices.push_back(slotOf(body, kSkirtFirstJoint + k));
        vertices.push_back(slotOf(body, kSkirtFirstJoint + k));
        vertices.push_back(0);
        vertices.push_back(0);
        // The bone's frame turns its y onto the sheet's outward normal.
        AppendF32(vertices, 0.0f);
        AppendF32(vertices, 1.0f);
        AppendF32(vertices, 0.0f);
        ++vertexCount;
    }
    std::vector<std::uint32_t> skirtIndices;
    for (std::uint32_t r = 0; r + 1 < kSkirtRows; ++r)
        for (std::uint32_t c = 0; c < kSkirtColumns; ++c) {
            const std::uint32_t i0 = skirtBase + r * kSkirtColumns + c;
            const std::uint32_t i1 = skirtBase + r * kSkirtColumns + (c + 1) % kSkirtColumns;
            const std::uint32_t j0 = i0 + kSkirtColumns, j1 = i1 + kSkirtColumns;
            for (std::uint32_t i : {i0, j0, i1, i1, j0, j1, i0, i1, j0, i1, j1, j0}) skirtIndices.push_back(i);
        }
    // The braid and the ribbon: a tube of rings at each segment's start and the last
    // segment's end, each ring skinned whole to its segment's bone, so the chains'
    // simulated bones carry them.
    std::vector<std::uint32_t> chainIndices;
    const auto chainTube = [&](std::uint32_t first, std::uint32_t count, float length, float radiusY, float radiusZ) {
        const std::uint32_t base = vertexCount;
        for (std::uint32_t ring = 0; ring <= count; ++ring) {
            const std::uint32_t bone = first + (ring < count ? ring : count - 1);
            const BindMatrix m = WorldBindMatrix(bone);
            const float along = ring < count ? 0.0f : length;
            for (int k = 0; k < 6; ++k) {
                const float angle = k * kWalkPi / 3.0f;
                const float cy = std::cos(angle), sz = std::sin(angle);
                float n[3];
                for (int c = 0; c < 3; ++c) {
                    n[c] = cy * m[1][c] + sz * m[2][c];
                    AppendF32(vertices, m[3][c] + along * m[0][c] + radiusY * cy * m[1][c] + radiusZ * sz * m[2][c]);
                }
                AppendF32(vertices, 1.0f);
                AppendF32(vertices, 0.0f);
                vertices.push_back(slotOf(body, bone));
                vertices.push_back(slotOf(body, bone));
                vertices.push_back(0);
                vertices.push_back(0);
                for (float v : n) AppendF32(vertices, v);
                ++vertexCount;
            }
        }
        for (std::uint32_t ring = 0; ring < count; ++ring)
            for (std::uint32_t k = 0; k < 6; ++k) {
                const std::uint32_t i0 = base + ring * 6 + k, i1 = base + ring * 6 + (k + 1) % 6;
                for (std::uint32_t i : {i0, i1, i0 + 6, i1, i1 + 6, i0 + 6}) chainIndices.push_back(i);
            }
    };
    chainTube(kBraidFirstJoint, kBraidSegments, kBraidSegmentLength, 1.8f, 1.8f);
    chainTube(kRibbonFirstJoint, kRibbonSegments, kRibbonSegmentLength, 0.6f, 2.5f);
    AddCharacterVertexBuffer(g, vertices);
    G1mIndexBuffer all;
    all.indices = indices[0];
    firstIndex[1] = static_cast<std::uint32_t>(all.indices.size());
    all.indices.insert(all.indices.end(), indices[1].begin(), indices[1].end());
    const std::uint32_t sashFirst = static_cast<std::uint32_t>(all.indices.size());
    all.indices.insert(all.indices.end(), sashIndices.begin(), sashIndices.end());
    const std::uint32_t chainFirst = static_cast<std::uint32_t>(all.indices.size());
    all.indices.insert(all.indices.end(), chainIndices.begin(), chainIndices.end());
    const std::uint32_t capeFirst = static_cast<std::uint32_t>(all.indices.size());
    all.indices.insert(all.indices.end(), capeIndices.begin(), capeIndices.end());
    const std::uint32_t skirtFirst = static_cast<std::uint32_t>(all.indices.size());
    all.indices.insert(all.indices.end(), skirtIndices.begin(), skirtIndices.end());
    g.indexBuffers.push_back(all);
    for (std::uint32_t part = 0; part < 2; ++part) {
        G1mSubmesh submesh;
        submesh.flags = 1;
        submesh.format = kCharacterSkinningMode;
        submesh.palette = part;
        submesh.highestBone = static_cast<std::uint32_t>((part ? head : body).size() - 1);
        submesh.paramSet = part;
        submesh.material = part;
        // Kind 3: the indices are a triangle list (kind 4 would read them as a strip).
        submesh.ranges.push_back({3, static_cast<std::int32_t>(firstIndex[part]),
                                  static_cast<std::int32_t>(indices[part].size())});
        g.submeshes.push_back(submesh);
    }
    G1mSubmesh sashSubmesh;
    sashSubmesh.flags = 1;
    sashSubmesh.format = kCharacterSkinningMode;
    sashSubmesh.palette = 0;
    sashSubmesh.highestBone = static_cast<std::uint32_t>(body.size() - 1);
    sashSubmesh.paramSet = 1;
    sashSubmesh.material = 1;
    sashSubmesh.ranges.push_back({3, static_cast<std::int32_t>(sashFirst), static_cast<std::int32_t>(sashIndices.size())});
    g.submeshes.push_back(sashSubmesh);
    G1mSubmesh chainSubmesh = sashSubmesh;
    chainSubmesh.paramSet = 0;
    chainSubmesh.material = 0;
    chainSubmesh.ranges = {{3, static_cast<std::int32_t>(chainFirst), static_cast<std::int32_t>(chainIndices.size())}};
    g.submeshes.push_back(chainSubmesh);
    G1mSubmesh capeSubmesh = sashSubmesh;
    capeSubmesh.ranges = {{3, static_cast<std::int32_t>(capeFirst), static_cast<std::int32_t>(capeIndices.size())}};
    g.submeshes.push_back(capeSubmesh);
    G1mSubmesh skirtSubmesh = sashSubmesh;
    skirtSubmesh.ranges = {{3, static_cast<std::int32_t>(skirtFirst), static_cast<std::int32_t>(skirtIndices.size())}};
    g.submeshes.push_back(skirtSubmesh);
    G1mMeshGroup group;
    // Each mesh names the scene slot of the character shader meant for it: both parts
    // draw with the physically based shader of the character table's first row.
    // The sash follows the body, whose palette it shares: counted once in the palette total.
    // The braid and the ribbon are a second submesh of the body's mesh, on its palette.
    // The cape follows the sash on the same palette; the skirt is a third submesh of
    // the body's mesh.
    group.meshesA = {G1mMesh{"PBB-AN", 0, 0, 0, 0, {0, 3, 5}}, G1mMesh{"PBB-AN", 1, 0, 2, 0, {2}},
                     G1mMesh{"PBB-AN", 1, 0, 2, kVerletMeshRecordBase, {4}}, G1mMesh{"PBB-AN", 0, 0, 1, 0, {1}}};
    g.groups.push_back(group);
    model.geometry.push_back(g);
    model.collisionPresent = true;
    G1mCollGroup coll;
    std::array<float, 24> capsule{};
    capsule[4] = 15, capsule[5] = 40, capsule[6] = 15;
    capsule[8] = 1, capsule[13] = 1, capsule[18] = 1;
    capsule[20] = 0, capsule[21] = 20, capsule[22] = 0, capsule[23] = 1;
    coll.shapes.push_back(capsule);
    model.collision.push_back(coll);
    model.collision.push_back(CharacterSashCollision());
    model.collision.push_back(CharacterHairCollision());
    model.collision.push_back(CharacterBraidCollision());
    model.nuno = fixtures::ClothContainer({fixtures::ClothSheetObject(sash), fixtures::ClothChainObject(CharacterBraid()),
                                           fixtures::ClothChainObject(CharacterRibbon())});
    model.nunv = fixtures::ClothContainer({fixtures::VerletSheetObject(cape, fixtures::VerletSheetSettings())});
    model.nuns = fixtures::ClothContainer({fixtures::SkinnedSheetObject(CharacterSkirt())});
    // Blend between chest and left hand: full within 10, none beyond 40.
    std::array<std::uint8_t, 48> item{};
    const std::int32_t joints[2] = {12, 20};
    const float values[10] = {0, 0, 0, 0, 0, 0, 40, 10, 0, 0};
    std::memcpy(item.data(), joints, 8);
    std::memcpy(item.data() + 8, values, 40);
    model.extra.push_back(item);
    model.hair = CharacterPonytail();
    return model;
}

bool WriteCharacterModels(EntrySink& sink) {
    fixtures::G1tFile textures;
    textures.textures = {fixtures::G1tPlainTexture(0, 3, 3, 1), fixtures::G1tPlainTexture(0, 2, 2, 1)};
    fixtures::PackedContainerWriter container(0);
    container.Add(fixtures::WriteG1m(CharacterModel())).Add(fixtures::WriteG1t(textures));
    return sink.PutRaw(Writer::CharacterModels, kCharacterModelId, container.Build());
}

bool WriteActorModels(EntrySink& sink) {
    fixtures::G1tFile textures;
    textures.textures = {fixtures::G1tPlainTexture(0, 2, 2, 1)};
    for (std::uint32_t resource : {300u, 700u, 701u, 1130u}) {
        fixtures::PackedContainerWriter container(0);
        container.Add(fixtures::WriteG1m(resource == 1130u ? MapMarkerModel() : StageRockModel()))
            .Add(fixtures::WriteG1t(textures));
        if (!sink.PutRaw(Writer::ActorModels, resource + kCharacterModelId, container.Build())) return false;
    }
    // The gold's drop look: a coin on a texture of one gold colour.
    fixtures::G1tFile gold;
    gold.textures = {fixtures::G1tPlainTexture(0, 2, 2, 1)};
    fixtures::Bytes texels;
    for (std::uint32_t i = 0; i < 16; ++i) texels.insert(texels.end(), {235, 185, 45, 255});
    gold.textures[0].pixels = texels;
    fixtures::PackedContainerWriter coin(0);
    coin.Add(fixtures::WriteG1m(GoldCoinModel())).Add(fixtures::WriteG1t(gold));
    return sink.PutRaw(Writer::ActorModels, kGoldCoinModel + kCharacterModelId, coin.Build());
}

namespace {

void PutFloat(fixtures::Bytes& bytes, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// One light curve: the key count, the default, the lowest and highest value in the
// header's eight floats, then keys of eight floats (time, value, ..., the value held
// after the last key at the fifth).
fixtures::Bytes LightCurve(float first, float last, float lowest, float highest) {
    fixtures::Bytes bytes;
    for (float f : {2.0f, 0.0f, first, lowest, highest, 0.0f, 0.0f, 0.0f}) PutFloat(bytes, f);
    for (float f : {0.0f, first, 0.0f, 0.0f, first, 0.0f, 0.0f, 0.0f}) PutFloat(bytes, f);
    for (float f : {60.0f, last, 0.0f, 0.0f, last, 0.0f, 0.0f, 0.0f}) PutFloat(bytes, f);
    return bytes;
}

} // namespace

bool WriteDirectorActorData(EntrySink& sink) {
    // The scene lights' curves by number: the outer and inner cone angles (degrees), the
    // range ratio, the falloff exponent and the range; the first three items are also the
    // families' director data.
    fixtures::PackedContainerWriter container(0);
    container.Add(LightCurve(40.0f, 46.0f, 1.0f, 120.0f));
    container.Add(LightCurve(24.0f, 30.0f, 1.0f, 120.0f));
    container.Add(LightCurve(0.8f, 0.8f, 0.1f, 4.0f));
    container.Add(LightCurve(1.0f, 1.5f, 0.0f, 8.0f));
    container.Add(LightCurve(600.0f, 700.0f, 10.0f, 5000.0f));
    return sink.PutRaw(Writer::DirectorData, 3438, container.Build());
}

} // namespace datagen
