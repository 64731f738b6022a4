// What the hair passes record on the null backend: the simulation's constants, spheres,
// bindings and dispatch; the tessellation's two stream-output draws and clump radius;
// the shared simulator and tessellator of the managers.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/model/Hair.h"
#include "engine/model/HairSimulator.h"
#include "engine/model/HairTessellator.h"
#include "engine/model/ModelObject.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/engine/model/HairFixture.h"
#include "tests/engine/model/ModelRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace fzgl;
using gfxtest::DecodedCommand;

namespace {

// Commands hold constants as raw 32-bit words, so a float is compared only after its bits are read
// back as one.
float WordFloat(std::uint32_t w) { return GfxBitsFloat(w); }

// Each test gets its own simulator and tessellator. The hair and the model come from Make, or, as
// in the manager test, the model is set directly and hair stays null, which is why TearDown checks
// every pointer.
class HairPasses : public ModelRig {
protected:
    // A skip in SetUp keeps the test body from running, but TearDown still runs, possibly with one
    // of the two pointers null.
    void SetUp() override {
        ModelRig::SetUp();
        simulator = CHairSimulator::Create(ModelTestDevice().gfx, &heap_);
        tessellator = CHairTessellator::Create(ModelTestDevice().gfx, &heap_);
        if (!simulator || !tessellator) GTEST_SKIP() << "no compiled programs";
    }
    // The hair goes before the model it was made from. The shared tables outlive every hair, so
    // they are let go by hand before the rig's tear-down counts the GPU objects left.
    void TearDown() override {
        if (hair) hair->Release();
        if (model) ReleaseRefLocked(model);
        if (simulator) simulator->Release();
        if (tessellator) tessellator->Release();
        ReleaseHairSharedTables();
        ModelRig::TearDown();
    }
    // Makes the hair of record 0 with the fixture's attachment as the source of its joint
    // matrices. The final false leaves out the buffers of the compute expansion, which no test
    // here needs.
    void Make(const std::vector<hairtest::Strand>& strands, const hairtest::Constants& c) {
        model = Load(hairtest::Model(strands, c));
        ASSERT_NE(model, nullptr);
        hair = CHairObject::Create(ModelTestDevice().gfx, model, 0, &attachment, &heap_, 0, false);
        ASSERT_NE(hair, nullptr);
    }
    std::vector<DecodedCommand> Step(bool tessellate) {
        CDX11GraphicsDevice* gfx = ModelTestDevice().gfx;
        // The write position is taken before the call, so that only the words this one step
        // records are decoded, not those of earlier steps or of the set-up.
        const std::uint32_t* from = gfx->m_write;
        hair->Simulate(gfx, 1.0f / 60.0f, simulator, tessellate ? tessellator : nullptr, Vector4{0, 0, 0, 1});
        return gfxtest::DecodeWords(from, gfx->m_write);
    }
    // The values written to a constant's handle by the last write of it.
    static std::vector<std::uint32_t> Written(const std::vector<DecodedCommand>& words, std::uint32_t op, std::uint32_t handle) {
        // The payload starts at words[2], behind the handle in words[1]. Each match replaces the
        // one before, and a constant that was never written gives an empty vector, on which the
        // callers' at() throws instead of reading past the end.
        std::vector<std::uint32_t> values;
        for (const DecodedCommand& c : words) {
            if (c.op == op && c.words[1] == handle) values.assign(c.words.begin() + 2, c.words.end());
        }
        return values;
    }
    // Commands name a constant by its handle, not by its place in the enumeration, so expected
    // constants are looked up through the simulator that records them.
    std::uint32_t Handle(CHairSimulator::E_CONSTANT c) const { return simulator->m_constants[c]; }

    CHairSimulator* simulator = nullptr;
    CHairTessellator* tessellator = nullptr;
    CModelData* model = nullptr;
    CHairObject* hair = nullptr;
    // Being a member, it stays alive until TearDown has released the hair that was given its
    // address. Tests change its joints between steps, and the next step sees the change.
    hairtest::Attachment attachment;
};

// Two strands give two dispatch groups, and 2 x (7 x 4 + 1) = 58 vertices in the tessellation
// test.
const std::vector<hairtest::Strand> kTwoStrands = {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 10}, {-1, 0, 0}}};

// Three steps on one hair: the first after creation, one after the joint has moved, and one with a
// matrix that has to be turned down.
TEST_F(HairPasses, ASimulationStepRecordsItsConstantsBindingsAndOneGroupAStrand) {
    hairtest::Constants c;
    c.gravity = 9.8f;
    c.rootStiffness = 0.75f;
    c.tipStiffness = 0.25f;
    c.recoveryThreshold = 0.5f;
    Make(kTwoStrands, c);
    // The last row holds the translation, so x = 5 is expected as word 12 of the sixteen written
    // for a transform.
    attachment.joints[13] = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}};
    std::vector<DecodedCommand> words = Step(false);
    ASSERT_FALSE(words.empty());
    // The pass flag has to enclose the whole step: set before any other command and cleared after
    // the last.
    EXPECT_EQ(words.front().op, kGfxSetPassFlag);
    EXPECT_EQ(words.back().op, kGfxClearPassFlag);
    EXPECT_EQ(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kIterations)), std::vector<std::uint32_t>{20u});
    // The record's gravity is multiplied by 100 on its way to the program: 9.8 becomes 980.
    EXPECT_EQ(WordFloat(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kGravity)).at(0)), 980.0f);
    EXPECT_EQ(WordFloat(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kBlendAxis)).at(0)), 0.1f);
    EXPECT_EQ(WordFloat(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kRootStiffness)).at(0)), 0.75f);
    EXPECT_EQ(WordFloat(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kRecoveryThreshold)).at(0)), 0.5f);
    // A new hair starts with its reset flag set. The first step passes that on as 1 and clears the
    // flag, as the check of m_reset below shows.
    EXPECT_EQ(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kIsFirst)), std::vector<std::uint32_t>{1u});
    // After a reset both transforms are the joint's.
    const std::vector<std::uint32_t> current = Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kCurrentTransform));
    const std::vector<std::uint32_t> previous = Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kPreviousTransform));
    ASSERT_EQ(current.size(), 16u);
    EXPECT_EQ(WordFloat(current[12]), 5.0f);
    EXPECT_EQ(current, previous);
    EXPECT_EQ(hair->m_reset, 0);

    // Only bindings with a non-zero operand are counted, since a zero operand unbinds a slot and
    // would inflate the totals.
    std::uint32_t dispatches = 0, views = 0, uavs = 0;
    for (const DecodedCommand& w : words) {
        if (w.op == kGfxDispatch) {
            ++dispatches;
            EXPECT_EQ(w.words[1], 2u) << "one group a strand";
            EXPECT_EQ(w.words[2], 1u);
        }
        if (w.op == kGfxSetBufferResource && w.Operand64(1) != 0) ++views;
        if (w.op == kGfxSetComputeUav && w.Operand64(1) != 0) ++uavs;
    }
    EXPECT_EQ(dispatches, 1u);
    EXPECT_EQ(views, 5u);
    EXPECT_EQ(uavs, 3u);
    EXPECT_EQ(ModelTestDevice().gfx->m_computeShader, nullptr) << "the program it bound is unbound again";
    for (plat::GpuUnorderedView* v : ModelTestDevice().gfx->m_computeUavs) EXPECT_EQ(v, nullptr);

    // The next step moves on from the joint's last place; an override replaces the 20
    // iterations; a joint matrix that is not affine leaves the last one in use.
    attachment.joints[13].m[3][0] = 9.0f;
    // With the reset flag cleared, the step passes the transform it kept (x = 5) as the previous
    // one and the joint's new place (x = 9) as the current one.
    words = Step(false);
    EXPECT_EQ(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kIsFirst)), std::vector<std::uint32_t>{0u});
    EXPECT_EQ(WordFloat(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kPreviousTransform)).at(12)), 5.0f);
    EXPECT_EQ(WordFloat(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kCurrentTransform)).at(12)), 9.0f);
    hair->m_iterations = 7;
    // An affine matrix has 1 in this corner; 2 is enough to have it refused. The x translation
    // stays 9, so it can't tell the refused matrix from the kept one.
    attachment.joints[13].m[3][3] = 2.0f;
    words = Step(false);
    EXPECT_EQ(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kIterations)), std::vector<std::uint32_t>{7u});
    EXPECT_EQ(WordFloat(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kCurrentTransform)).at(12)), 9.0f);
    // Word 15 is the corner itself: 1 proves that the kept matrix was written, as the refused one
    // would give 2.
    EXPECT_EQ(WordFloat(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kCurrentTransform)).at(15)), 1.0f);
}

TEST_F(HairPasses, EnabledAffineSpheresArePassedUpToSixteen) {
    Make(kTwoStrands, {});
    std::vector<S_MODEL_COLL_SHAPE> shapes;
    // Sphere i lies at x = i with radius 2 on joint i. All shapes are made before any is added,
    // because the hair keeps their addresses and a growing vector would move them.
    for (std::uint32_t i = 0; i < 20; ++i) shapes.push_back(hairtest::Sphere(static_cast<float>(i), 0, 0, 2.0f, i));
    // Joint 3's matrix is not affine: its sphere is skipped; joint 1 sits at x = 100.
    attachment.joints[3] = hairtest::Identity();
    attachment.joints[3].m[3][3] = 0.5f;
    attachment.joints[1] = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {100, 0, 0, 1}}};
    for (std::uint32_t i = 0; i < 4; ++i) ASSERT_NE(hair->AddCollider(&attachment, &shapes[i]), nullptr);
    // Of the four added, number 2 is switched off here and number 3 has the bad matrix, which
    // leaves 0 and 1 and a count of 2.
    hair->m_colliders[2].enabled = 0;
    std::vector<DecodedCommand> words = Step(false);
    EXPECT_EQ(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kSphereCount)), std::vector<std::uint32_t>{2u});
    for (CHairSimulator::E_CONSTANT array : {CHairSimulator::kSphereMatrices, CHairSimulator::kSphereInverses}) {
        // Points into words, so it may be used only until the next step replaces that vector.
        const DecodedCommand* found = nullptr;
        for (const DecodedCommand& w : words) {
            if (w.op == kGfxSetCsConstantArray && w.words[1] == Handle(array)) found = &w;
        }
        ASSERT_NE(found, nullptr);
        // The upper half of this word is the number of matrices. The 64 checked next equals
        // sixteen 4-byte floats, the size of one matrix.
        EXPECT_EQ(found->words[2] >> 16, 2u) << "spheres of joints 0 and 1";
        EXPECT_EQ(found->High(), 64u);
        // Sphere 1: radius 2 about x = 1 in joint 1's space, so centre 101 (inverse: -50.5).
        const float expected = array == CHairSimulator::kSphereMatrices ? 101.0f : -50.5f;
        // The matrices start at word 3; 16 more skips sphere 0, and 12 is the x translation. The
        // matrix scales by the radius and then moves, so its inverse holds -101 / 2 = -50.5 here
        // and 1 / 2 in element 0.
        EXPECT_FLOAT_EQ(WordFloat(found->words[3 + 16 + 12]), expected);
        EXPECT_FLOAT_EQ(WordFloat(found->words[3 + 16 + 0]), array == CHairSimulator::kSphereMatrices ? 2.0f : 0.5f);
    }
    // Seventeen valid spheres: sixteen go.
    hair->m_colliders[2].enabled = 1;
    attachment.joints[3] = hairtest::Identity();
    // Thirteen more make seventeen, one past the limit of a step. The hair's own list takes them
    // all; the cut to sixteen happens when the constants are written.
    for (std::uint32_t i = 4; i < 17; ++i) ASSERT_NE(hair->AddCollider(&attachment, &shapes[i]), nullptr);
    words = Step(false);
    EXPECT_EQ(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kSphereCount)), std::vector<std::uint32_t>{16u});
    for (const DecodedCommand& w : words) {
        if (w.op == kGfxSetCsConstantArray) {
            EXPECT_EQ(w.words[2] >> 16, 16u);
        }
    }
    // None: the count is 0 and no array is written.
    for (std::uint32_t i = 0; i < hair->m_colliderCount; ++i) hair->m_colliders[i].enabled = 0;
    // The zero has to be written even though no array follows, since the last count the program
    // was given is 16.
    words = Step(false);
    EXPECT_EQ(Written(words, kGfxSetCsConstants, Handle(CHairSimulator::kSphereCount)), std::vector<std::uint32_t>{0u});
    for (const DecodedCommand& w : words) EXPECT_NE(w.op, kGfxSetCsConstantArray);
}

// Its radii differ from the parameter set's (2, 0.5) in both places, so the test can tell which
// source was used. Operation 0 fills the first word and the other call the second.
class FixedRadii : public IHairRadiusProvider {
public:
    float GetHairRadius(std::uint32_t operation) override { return operation == 0 ? 3.0f : 0.25f; }
};

TEST_F(HairPasses, TessellationDrawsBothPassesOverTheHairsVertexList) {
    Make(kTwoStrands, {});
    // Two strands of 8 particles: 7 segments of 4 steps and the tip, each.
    EXPECT_EQ(hair->m_vertexCount, 58u);
    // One 16-byte position a vertex, 928 bytes in all, already allocated at creation before any
    // step has run.
    EXPECT_EQ(hair->m_tessellatedPositions->m_size, 58u * 16u);
    // Full density holds up to a distance of 200, and this hair is nearer than that, so the
    // density scale is expected to be 1 after the step.
    hair->SetLod(1, 200.0f, 500.0f, 0.05f);
    std::vector<DecodedCommand> words = Step(true);
    // These point into words and end with it: they must not be used after the second step below
    // assigns a new vector.
    std::vector<const DecodedCommand*> draws;
    for (const DecodedCommand& w : words) {
        if (w.op == kGfxDraw) draws.push_back(&w);
    }
    ASSERT_EQ(draws.size(), 2u);
    for (const DecodedCommand* d : draws) {
        EXPECT_EQ(d->High(), 0u) << "point lists";
        EXPECT_EQ(d->words[2], 58u);
    }
    // The ponytail's parameter set gives the radii (2, 0.5); a provider overrides them.
    std::vector<std::uint32_t> radius = Written(words, kGfxSetGsConstants, tessellator->m_clumpRadius);
    ASSERT_EQ(radius.size(), 2u);
    EXPECT_EQ(WordFloat(radius[0]), 2.0f);
    EXPECT_EQ(WordFloat(radius[1]), 0.5f);
    std::uint32_t outputs = 0;
    // As with the other bindings, a null target is an unbinding and isn't counted.
    for (const DecodedCommand& w : words) {
        if (w.op == kGfxSetStreamOutput && w.Operand64(2) != 0) ++outputs;
    }
    EXPECT_EQ(outputs, 3u) << "two targets for the first pass, one for the second";
    // Direct3D 11 doesn't allow a buffer to be a stream-output target and an input at once, so
    // targets left bound would get in the way of whoever reads the results.
    EXPECT_EQ(ModelTestDevice().gfx->m_geometryShader, nullptr);
    for (plat::GpuBuffer* b : ModelTestDevice().gfx->m_streamOut) EXPECT_EQ(b, nullptr);
    EXPECT_EQ(hair->m_densityScale, 1.0f) << "the level of detail follows the tessellation";

    FixedRadii radii;
    // Set on a living hair: the radii are asked for during the step, so the next one already uses
    // the provider.
    hair->m_radiusProvider = &radii;
    words = Step(true);
    radius = Written(words, kGfxSetGsConstants, tessellator->m_clumpRadius);
    ASSERT_EQ(radius.size(), 2u);
    EXPECT_EQ(WordFloat(radius[0]), 3.0f);
    EXPECT_EQ(WordFloat(radius[1]), 0.25f);
}

// Two managers over one model must end up with the same pair of programs, and the pair must go
// with the last manager.
TEST_F(HairPasses, ManagersShareOneSimulatorAndTessellatorWhileAnyLives) {
    fixtures::G1mModel twice = hairtest::Model(kTwoStrands, {});
    twice.hair->objects.push_back(twice.hair->objects[0]);
    model = Load(twice);
    ASSERT_NE(model, nullptr);
    CModelObject a, b;
    a.SetResources(model, nullptr, nullptr, nullptr);
    b.SetResources(model, nullptr, nullptr, nullptr);
    CHairManager* first = CHairManager::Create(ModelTestDevice().gfx, &a, &heap_, 0, false);
    CHairManager* second = CHairManager::Create(ModelTestDevice().gfx, &b, &heap_, 0, false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_simulator, second->m_simulator);
    EXPECT_EQ(first->m_tessellator, second->m_tessellator);
    // The count goes by manager, not by hair: the four hairs add nothing, nor does the simulator
    // the fixture made for itself.
    EXPECT_EQ(first->m_simulator->m_refCount, 3u) << "the shared slot and two managers";
    // Both records of a manager are simulated and tessellated.
    CDX11GraphicsDevice* gfx = ModelTestDevice().gfx;
    const std::uint32_t* from = gfx->m_write;
    first->Simulate(gfx, 1.0f / 60.0f, Vector4{0, 0, 0, 1}, false);
    std::uint32_t dispatches = 0, draws = 0;
    for (const DecodedCommand& w : gfxtest::DecodeWords(from, gfx->m_write)) {
        dispatches += w.op == kGfxDispatch;
        draws += w.op == kGfxDraw;
    }
    EXPECT_EQ(dispatches, 2u);
    // Two records with two passes each.
    EXPECT_EQ(draws, 4u);
    from = gfx->m_write;
    // The last argument leaves out only the tessellation.
    first->Simulate(gfx, 1.0f / 60.0f, Vector4{0, 0, 0, 1}, true);
    draws = 0;
    for (const DecodedCommand& w : gfxtest::DecodeWords(from, gfx->m_write)) draws += w.op == kGfxDraw;
    EXPECT_EQ(draws, 0u) << "tessellation skipped";

    // Fetched from the second manager, because the first may not be touched after its release.
    CHairSimulator* shared = second->m_simulator;
    first->Release();
    EXPECT_EQ(shared->m_refCount, 2u) << "kept for the other manager";
    // The count is 2 here, this manager and the shared slot. The slot's own reference has to go
    // along with the last manager's, or the pair would never be destroyed.
    second->Release();
    // The last release destroyed both; the rig's count of GPU objects shows their
    // programs gone at tear-down. A new manager makes a new pair.
    CHairManager* third = CHairManager::Create(ModelTestDevice().gfx, &a, &heap_, 0, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->m_simulator->m_refCount, 2u);
    third->Release();
    // Both objects let go of the model before TearDown releases the test's own reference.
    a.ReleaseResources();
    b.ReleaseResources();
}

} // namespace
