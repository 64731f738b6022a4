/*
 * Model lays out particles strand by strand, then writes them, one record per strand and a header
 * as raw bytes into the character's first hair object, for the model reader to take in like file
 * data. Attachment and Sphere supply the surroundings of that hair: joint matrices, and shapes
 * that name a joint by the same kind of number. A test fills Attachment's joints before its
 * matrices are asked for, as a joint without an entry answers with the identity.
 */
#pragma once
// Hair test models: the generated character with its ponytail replaced by straight
// strands of 8 particles 4 apart (one strand a root and direction), the record's
// constants as given and no collision groups; an attachment answering one matrix a
// joint; sphere shapes as collision descriptors.
#include "engine/model/HairRecord.h"
#include "engine/model/ModelObject.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/G1mWriter.h"

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace hairtest {

constexpr std::uint32_t kParticles = 8;
constexpr float kSpacing = 4.0f;

struct Strand {
    float root[3];
    float direction[3]; // unit length
};

struct Constants {
    float gravity = 9.8f;
    float rootStiffness = 0.0f;
    float tipStiffness = 0.0f;
    float recoveryThreshold = 0.0f;
    std::uint32_t iterations = 0;
};

inline fixtures::G1mModel Model(const std::vector<Strand>& strands, const Constants& c) {
    fixtures::G1mModel model = datagen::CharacterModel();
    std::vector<fzgl::S_HAIR_PARTICLE> particles;
    std::vector<fzgl::S_HAIR_STRAND> records;
    for (std::uint32_t s = 0; s < strands.size(); ++s) {
        // The record holds first particle, count and rest length. Strand 1 starts at particle 8
        // and has 8 of them, with 7 gaps of 4 making a length of 28.
        records.push_back({s * kParticles, kParticles, kSpacing * (kParticles - 1)});
        for (std::uint32_t k = 0; k < kParticles; ++k) {
            const float f = kSpacing * static_cast<float>(k);
            const Strand& t = strands[s];
            // The distance f is true arc length only while the direction has unit length. The
            // value after it falls from 1 at the root to 0 at the tip, 1 - k / 7; the cast keeps
            // the division from being done in integers.
            particles.push_back({{t.root[0] + f * t.direction[0], t.root[1] + f * t.direction[1], t.root[2] + f * t.direction[2]},
                                 f, 1.0f - static_cast<float>(k) / (kParticles - 1), s, k});
        }
    }
    fzgl::S_HAIR_HEADER h{};
    h.rootJoint = 13;
    h.particleCount = static_cast<std::uint32_t>(particles.size());
    h.strandCount = static_cast<std::uint32_t>(strands.size());
    h.dispatchGroups = h.strandCount;
    h.gravity = c.gravity;
    h.rootStiffness = c.rootStiffness;
    h.tipStiffness = c.tipStiffness;
    h.attenuateStart = 0.0f;
    h.attenuateEnd = 1.0f;
    h.recoveryThreshold = c.recoveryThreshold;
    h.parameterSet = datagen::kPonytailParameterSet;
    h.iterations = c.iterations;
    fixtures::G1mObject& hair = model.hair->objects[0];
    // The copy neither checks nor grows its target, so headerWords must already have room for the
    // whole header.
    std::memcpy(hair.headerWords.data(), &h, sizeof h);
    auto bytes = [](const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        return fixtures::Bytes(p, p + size);
    };
    // The order is fixed by position: particles, the empty middle array, then strands.
    hair.arrays = {bytes(particles.data(), particles.size() * sizeof particles[0]), {},
                   bytes(records.data(), records.size() * sizeof records[0])};
    return model;
}

inline Matrix44 Identity() { return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

class Attachment : public fzgl::IModelAttachment {
public:
    Matrix44* GetBoneMatrix(std::uint32_t joint, Matrix44* out) override {
        Matrix44* m = GetBoneMatrixPointer(joint);
        *out = *m;
        return m;
    }
    void GetBoneMatrixInverse(std::uint32_t, Matrix44* out) override { *out = Identity(); }
    void TransformByBone(std::uint32_t joint, Matrix44* out, const Matrix44*) override { GetBoneMatrix(joint, out); }
    void GetAttachPointMatrix(std::uint32_t joint, Matrix44* out) override { GetBoneMatrix(joint, out); }
    Matrix44* GetBoneMatrixPointer(std::uint32_t joint) override {
        auto found = joints.find(joint);
        // Missing joints share one identity, so writing through this pointer would alter it for
        // all of them. Entries in a std::map do not move, and a returned pointer outlasts later
        // insertions.
        return found == joints.end() ? &identity : &found->second;
    }
    void ReleaseResources() override {}

    std::map<std::uint32_t, Matrix44> joints;
    Matrix44 identity = Identity();
};

// A sphere of radius r about (x, y, z) in the space of `joint`.
inline fzgl::S_MODEL_COLL_SHAPE Sphere(float x, float y, float z, float r, std::uint32_t joint = 0) {
    fzgl::S_MODEL_COLL_SHAPE s{};
    // The joint number goes in as raw bits; assigning it would convert it to a float value.
    std::memcpy(&s.values[1], &joint, 4);
    s.values[4] = s.values[5] = s.values[6] = r;
    s.values[8] = s.values[13] = s.values[18] = r;
    // Row 3 of the matrix that begins at values[8] starts at 8 + 3 x 4 = 20 and holds the centre.
    s.values[20] = x, s.values[21] = y, s.values[22] = z, s.values[23] = 1;
    return s;
}

} // namespace hairtest
