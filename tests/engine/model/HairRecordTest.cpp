// The hair record's layout as the generated ponytail writes it, and the strands a hair
// object refuses to simulate.
#include "engine/model/HairRecord.h"
#include "tools/datagen/CharacterModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace fzgl;

namespace {

// Every ordered comparison with NaN is false, so a range check can let it through depending on how
// it is worded. The cases below make sure it is refused.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// The ponytail's record over copies of its arrays, which a case may bend.
struct PonytailRecord {
    fixtures::G1mObject object = datagen::CharacterPonytail().objects[0];
    S_MODEL_HAIR record{};
    // The header is copied but the arrays are only pointed to. SetWord therefore has to come
    // before Build to have an effect, and the record is good only while this struct lives and its
    // arrays keep their storage.
    S_MODEL_HAIR& Build() {
        std::memcpy(record.header, object.headerWords.data(), kHairHeaderBytes);
        for (int a = 0; a < 3; ++a) record.arrays[a] = object.arrays[a].data();
        return record;
    }
    // Takes a byte offset, as the kHair constants are, and turns it into a word index.
    void SetWord(std::uint32_t offset, std::uint32_t value) { object.headerWords[offset / 4] = value; }
    template <class T>
    void Patch(int array, std::size_t offset, T value) {
        // Offsets are in bytes from the array's start. A particle takes 28 bytes in array 0 and a
        // strand 12 in array 2, so 28 * 3 + 20 is the strand number of particle 3.
        std::memcpy(object.arrays[array].data() + offset, &value, sizeof value);
    }
};

TEST(HairRecord, ThePonytailReadsAsFourStrandsOfEightHangingFromTheHead) {
    PonytailRecord p;
    const S_MODEL_HAIR& record = p.Build();
    const S_HAIR_HEADER h = HairHeader(record);
    EXPECT_EQ(h.rootJoint, 13u);
    EXPECT_EQ(h.strandCount, 4u);
    EXPECT_EQ(h.particleCount, 32u);
    EXPECT_EQ(h.dispatchGroups, 4u);
    EXPECT_EQ(h.collisionCount, 1u);
    EXPECT_EQ(HairCollisionGroup(record, 0), 0u);
    EXPECT_FLOAT_EQ(h.gravity, 9.8f);
    EXPECT_EQ(h.parameterSet, 2u);
    const S_HAIR_STRAND third = HairStrand(record, 2);
    EXPECT_EQ(third.firstParticle, 16u);
    EXPECT_EQ(third.particleCount, 8u);
    // Each step 4 down and 1.5 back: sqrt(18.25) long.
    EXPECT_NEAR(third.length, 7.0f * 4.2720018f, 1e-4f);
    // Particle 23 is 16 + 7, the tip of the third strand. Seven steps from the root give y = 16 -
    // 28 = -12 and z = -9 - 10.5 = -19.5.
    const S_HAIR_PARTICLE tip = HairParticle(record, 23);
    EXPECT_EQ(tip.strand, 2u);
    EXPECT_EQ(tip.index, 7u);
    EXPECT_FLOAT_EQ(tip.position[0], 2.0f);
    EXPECT_FLOAT_EQ(tip.position[1], 16.0f - 28.0f);
    EXPECT_FLOAT_EQ(tip.position[2], -9.0f - 10.5f);
    EXPECT_FLOAT_EQ(tip.stiffness, 0.0f);
    EXPECT_TRUE(CheckHairRecord(record, 25, 1));
}

TEST(HairRecord, StrandsThatCannotBeSimulatedAreRefused) {
    // Each case breaks one rule, mostly by the smallest step: root joint 13 with 13 joints, 31 or
    // 33 particles where the strands take 32, 5 groups for 4 strands. The last two numbers are the
    // model's joint and collision group counts; 25 and 1 are accepted in the test above.
    const struct {
        const char* name;
        std::function<void(PonytailRecord&)> bend;
        std::uint32_t joints, groups;
    } cases[] = {
        {"root joint past the skeleton", [](PonytailRecord&) {}, 13, 1},
        {"a collision group the model lacks", [](PonytailRecord&) {}, 25, 0},
        {"dispatch groups not one a strand", [](PonytailRecord& p) { p.SetWord(kHairDispatchGroups, 5); }, 25, 1},
        {"no strands", [](PonytailRecord& p) { p.SetWord(kHairStrandCount, 0), p.SetWord(kHairDispatchGroups, 0); }, 25, 1},
        {"a strand past the particles", [](PonytailRecord& p) { p.SetWord(kHairParticleCount, 31); }, 25, 1},
        {"particles no strand takes", [](PonytailRecord& p) { p.SetWord(kHairParticleCount, 33); }, 25, 1},
        {"a strand starting out of order", [](PonytailRecord& p) { p.Patch<std::uint32_t>(2, 12, 9); }, 25, 1},
        {"a strand of one particle", [](PonytailRecord& p) { p.Patch<std::uint32_t>(2, 4, 1); }, 25, 1},
        {"a particle naming another strand", [](PonytailRecord& p) { p.Patch<std::uint32_t>(0, 28 * 3 + 20, 1); }, 25, 1},
        {"lengths not growing", [](PonytailRecord& p) { p.Patch<float>(0, 28 * 5 + 12, 1.0f); }, 25, 1},
        {"a NaN rest position", [](PonytailRecord& p) { p.Patch<float>(0, 28 * 2 + 4, kNan); }, 25, 1},
        {"a NaN gravity", [](PonytailRecord& p) {
             // Header fields are stored as words, so the NaN goes in by its bits; converting its
             // value to an integer would be undefined.
             std::uint32_t bits;
             std::memcpy(&bits, &kNan, 4);
             p.SetWord(kHairGravity, bits);
         }, 25, 1},
    };
    for (const auto& c : cases) {
        // A fresh record for each case, so that one bend can't cause the refusal expected of
        // another.
        PonytailRecord p;
        c.bend(p);
        EXPECT_FALSE(CheckHairRecord(p.Build(), c.joints, c.groups)) << c.name;
    }
}

} // namespace
