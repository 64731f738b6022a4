/*
 * Checks the per-instance vertex streams of instanced models, from the context that fills them to
 * the model data drawn with them. A write cycle starts with BeginWrite, which maps a copy of the
 * streams; LayoutSections then gives each entry its range of records and FillInstanceTransform
 * writes them one by one. EndFill closes the cycle, makes that copy the one to read and resets the
 * counter. The later tests extend a model's vertex layouts with the instance elements and
 * replicate its indices, and show what a refused set-up or a clone's set-up leaves unchanged.
 */
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "tests/engine/model/InstancedModelRig.h"
#include "tests/engine/model/ModelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace fzgl;

namespace {

// The rig on the model tests' shared device.
struct InstancedModel : InstancedModelRig {
    explicit InstancedModel(std::uint16_t capacity, bool withIndexStream = true)
        : InstancedModelRig(ModelTestDevice().gfx, capacity, withIndexStream) {}
};

TEST(InstanceContext, CopiesRotateAndShareStreamsWhenNotExtra) {
    InstancedModel m(4);
    struct Case {
        std::uint32_t extra;
        // The copy written in each of four cycles. The rotation has extra + 1 steps: two extra
        // copies give 0, 1, 2 and then 0 again.
        std::uint8_t writes[4];
    } const cases[] = {{0, {0, 0, 0, 0}}, {1, {0, 1, 0, 1}}, {2, {0, 1, 2, 0}}};
    for (const Case& c : cases) {
        CModelInstanceContext* context = m.Context(c.extra);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->m_slots[0], 31);
        // One instance takes 48 bytes, three rows of four floats, so four of them need 192.
        EXPECT_EQ(context->Stream(0, 0)->m_size, 4u * 48u);
        // Copies past the extra count share the previous copy's stream.
        EXPECT_EQ(context->Stream(1, 0) == context->Stream(0, 0), c.extra < 1);
        // With one extra, copy 1 has its own stream and copy 2 falls back on it; with none, all
        // three are the same stream.
        EXPECT_EQ(context->Stream(2, 0) == context->Stream(1, 0), c.extra < 2);
        EXPECT_FALSE(context->BeginWrite()) << "no callback";
        context->SetFillCallback(FillInstanceTransform, false);
        for (int cycle = 0; cycle < 4; ++cycle) {
            EXPECT_EQ(context->m_writeCopy, c.writes[cycle]) << "extra " << c.extra << " cycle " << cycle;
            // A cycle can't be nested: a second BeginWrite is refused until EndFill has closed the
            // first.
            ASSERT_TRUE(context->BeginWrite());
            EXPECT_NE(context->m_mapped[0], nullptr);
            // The stream itself is mapped, contents discarded: no copy of it is read back
            // first, which would wait for the commands queued before it.
            const CDX11VertexStream* written = context->Stream(context->m_writeCopy, 0);
            EXPECT_EQ(written->m_lock.staging, nullptr) << "extra " << c.extra << " cycle " << cycle;
            EXPECT_EQ(written->m_lock.mode, 3u);
            EXPECT_FALSE(context->BeginWrite()) << "already writing";
            context->EndFill();
            // EndFill makes the copy just written the readable one and moves m_writeCopy on, which
            // the top of the next round checks.
            EXPECT_EQ(context->m_readCopy, c.writes[cycle]);
            EXPECT_EQ(context->m_mapped[0], nullptr);
        }
        context->Release();
    }
    InstancedModel unbuilt(4, false);
    EXPECT_EQ(unbuilt.Context(0), nullptr) << "no index stream yet";
}

TEST(InstanceContext, SectionsAreLaidOutAdjacentAndFilledLastToFirst) {
    InstancedModel m(8);
    CModelInstanceContext* context = m.Context(1);
    ASSERT_NE(context, nullptr);
    context->SetFillCallback(FillInstanceTransform, false);
    ASSERT_TRUE(context->BeginWrite());
    S_INSTANCE_SECTION_ENTRY a{}, b{};
    // A zeroed first[0] would read as a valid start at record 0, so the marker has to be set by
    // hand before an entry is laid out.
    for (S_INSTANCE_SECTION_ENTRY* e : {&a, &b}) e->first[0] = S_INSTANCE_SECTION_ENTRY::kNotLaidOut;
    context->AddEntry(1, &a);
    context->AddEntry(2, &b);
    EXPECT_EQ(context->FindEntry(1), &a);
    EXPECT_EQ(a.owner, context);
    // The counts are by section, and total is their sum. Each start is the sum of the counts
    // before it: section 9 follows the single instance of section 0 and starts at 1, and section
    // 15 starts at 1 + 3 = 4.
    a.remaining[0] = 1, a.remaining[9] = 3, a.total = 4;
    b.remaining[2] = 2, b.total = 2;
    ASSERT_TRUE(context->LayoutSections(&a));
    ASSERT_TRUE(context->LayoutSections(&b));
    EXPECT_EQ(a.first[0], 0);
    EXPECT_EQ(a.first[9], 1);
    EXPECT_EQ(a.first[15], 4);
    EXPECT_EQ(b.first[2], 4) << "the second entry starts where the first ends";
    // The counter is the next free record: 4 of the first entry and 2 of the second.
    EXPECT_EQ(context->m_counter, 6);

    // Section 9 (group 1, index 1) of three instances: written at first + 2, + 1, + 0,
    // complete on the third.
    const auto* stream = static_cast<const float*>(context->m_mapped[0]);
    for (int k = 0; k < 3; ++k) {
        const Matrix44 world{{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10.0f + k, 11, 12, 1}}};
        // The caller counts down before it fills, and what remains is the index within the
        // section: 2, 1, 0. Filling before the decrement would write one record too far.
        --a.remaining[9];
        --a.total;
        S_INSTANCE_FILL_ARGS args{1, 1, &a, &world};
        // Completion goes by the section, not by the entry: total is still 1 on the third call,
        // for the instance of section 0 that was never filled.
        EXPECT_EQ(FillInstanceTransform(nullptr, &args), k == 2) << k;
        // A record is 12 floats. The section starts at record 1, so the three calls write records
        // 3, 2 and 1.
        const float* record = stream + 12 * (1 + 2 - k);
        // Row r is column r of the matrix, translation in w.
        const float expected[12] = {1, 4, 7, 10.0f + k, 2, 5, 8, 11, 3, 6, 9, 12};
        EXPECT_EQ(std::memcmp(record, expected, sizeof expected), 0) << k;
    }
    // The context keeps only pointers to entries that belong to the caller. Removing one clears
    // its owner, and a key that isn't there changes nothing.
    context->RemoveEntry(1);
    EXPECT_EQ(context->FindEntry(1), nullptr);
    EXPECT_EQ(a.owner, nullptr);
    EXPECT_EQ(context->FindEntry(2), &b);
    context->RemoveEntry(7);
    EXPECT_EQ(context->FindEntry(2), &b);
    context->EndFill();
    // Back to 0, so that the next cycle lays its entries out from the first record again.
    EXPECT_EQ(context->m_counter, 0);
    context->Release();
}

TEST(InstanceContext, EntriesPastTheStreamsAreNotLaidOutAndIndicesPastThemRefused) {
    InstancedModel m(2);
    CModelInstanceContext* context = m.Context(0, 1); // 2 x 2 = 4 instances per stream
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->StreamInstances(), 4u);
    context->SetFillCallback(FillInstanceTransform, false);
    ASSERT_TRUE(context->BeginWrite());
    S_INSTANCE_SECTION_ENTRY fits{}, over{};
    fits.first[0] = over.first[0] = S_INSTANCE_SECTION_ENTRY::kNotLaidOut;
    context->AddEntry(1, &fits);
    context->AddEntry(2, &over);
    // 3 + 2 = 5 is more than the 4 instances of a stream. The second entry is refused as a whole:
    // it keeps its marker, and the counter stays at 3.
    fits.remaining[0] = 3;
    over.remaining[0] = 2;
    EXPECT_TRUE(context->LayoutSections(&fits));
    EXPECT_FALSE(context->LayoutSections(&over));
    EXPECT_EQ(over.first[0], S_INSTANCE_SECTION_ENTRY::kNotLaidOut);
    EXPECT_EQ(context->m_counter, 3);
    const Matrix44 world{};
    S_INSTANCE_FILL_ARGS args{0, 0, &over, &world};
    EXPECT_FALSE(FillInstanceTransform(nullptr, &args)) << "not laid out: nothing written";
    // The entry starts at 0, so the index is 0 + 7 = 7. The fill has to check it against the
    // stream itself, because the counts belong to the owner and may have changed since the layout.
    fits.remaining[0] = 7; // an owner that counted more than it laid out
    args.entry = &fits;
    EXPECT_FALSE(FillInstanceTransform(nullptr, &args)) << "index 7 lies past the 4 instances";
    context->EndFill();
    context->Release();
}

// The six values after the stream number are taken two by two, one pair for each element. The
// elements lie 16 bytes apart and together make up the 48 bytes of an instance.
TEST(InstanceContext, InstanceVertexElements) {
    S_VERTEX_ELEMENT e[3];
    ASSERT_EQ(MakeInstanceVertexElements(e, 31, 5, 5, 5, 7, 4, 0), 3u);
    const std::uint8_t expected[24] = {31, 0, 0, 0, 3, 0, 5, 5, 31, 0, 16, 0, 3, 0, 5, 7, 31, 0, 32, 0, 3, 0, 4, 0};
    EXPECT_EQ(std::memcmp(e, expected, sizeof expected), 0);
}

class Instancing : public ModelRig {
protected:
    // The indices of an index stream, read back through its lock.
    static std::vector<std::uint8_t> Indices(CDX11IndexStream* stream) {
        void* data = nullptr;
        stream->Lock(&data, 0, 0, 0);
        // If the lock gives no data, the result is zeros of the right size and there is nothing to
        // unlock.
        std::vector<std::uint8_t> out(stream->ByteSize());
        if (data) std::memcpy(out.data(), data, out.size());
        if (data) stream->Unlock();
        return out;
    }
};

TEST_F(Instancing, ExtendsEveryLayoutAndReplicatesTheIndices) {
    CModelData* model = Load(fixtures::G1mSampleModel());
    ASSERT_NE(model, nullptr);
    CDX11IndexStream* indices = model->m_indexBuffers[0].stream;
    // The indices and the element counts are copied before the set-up, which replaces the
    // declarations and makes the index stream longer.
    const std::vector<std::uint8_t> before = Indices(indices);
    ASSERT_FALSE(before.empty());
    std::vector<std::uint32_t> ownCounts;
    for (std::uint32_t i = 0; i < model->m_layoutCount; ++i) ownCounts.push_back(model->m_layouts[i].declaration->m_elementCount);

    S_VERTEX_ELEMENT e[3];
    MakeInstanceVertexElements(e, 31, 5, 5, 5, 7, 4, 0);
    ASSERT_TRUE(model->SetUpInstancing(e, 3, 4, 0));
    EXPECT_EQ(model->m_instanceStreamCount, 1);
    EXPECT_EQ(model->m_instanceStreams[0], 31);
    // 0xFF marks a place in the list that no stream uses.
    EXPECT_EQ(model->m_instanceStreams[1], 0xFF);
    EXPECT_EQ(model->m_instanceStrides[0], 48);
    EXPECT_EQ(model->m_instanceCapacity, 4);
    for (std::uint32_t i = 0; i < model->m_layoutCount; ++i) {
        S_VERTEX_ELEMENT all[kMaxVertexElements];
        const std::uint32_t n = model->m_layouts[i].declaration->GetElements(all);
        ASSERT_EQ(n, ownCounts[i] + 3);
        EXPECT_EQ(std::memcmp(&all[n - 3], e, sizeof e), 0) << "the instance elements follow the model's own";
    }
    // Four copies one after the other, the first where the indices were.
    EXPECT_EQ(indices->m_copies, 4u);
    const std::vector<std::uint8_t> after = Indices(indices);
    ASSERT_EQ(after.size(), 4 * before.size());
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin() + k * before.size())) << "copy " << k;
    }
    // The stream's count now covers all four copies, so a quarter of it belongs to one instance.
    // The limit keeps instances times indices within 32 bits.
    const std::uint32_t perInstance = indices->m_indexCount / 4;
    EXPECT_EQ(model->GetMaxInstanceCount(), 0xFFFFFFFFu / perInstance);
    // Instancing is set up only once. The refused call asks for 8, and the copies stay at 4.
    EXPECT_FALSE(model->SetUpInstancing(e, 3, 8, 0)) << "a second set-up";
    EXPECT_EQ(indices->m_copies, 4u);
    ReleaseRefLocked(model);
}

TEST_F(Instancing, RefusalsLeaveInstancingUnset) {
    auto element = [](std::int16_t stream, std::int16_t offset) { return S_VERTEX_ELEMENT{stream, offset, 3, 0, 5, 5}; };
    const struct {
        const char* name;
        std::vector<S_VERTEX_ELEMENT> elements;
    } cases[] = {
        {"five streams", {element(5, 0), element(6, 0), element(7, 0), element(8, 0), element(9, 0)}},
        {"a stream the model's own elements use", {element(0, 0)}},
        {"a stream number past 31", {element(32, 0)}},
    };
    // Each case gets a freshly loaded model, so that no refusal depends on what an earlier one
    // left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CModelData* model = Load(fixtures::G1mSampleModel());
        ASSERT_NE(model, nullptr);
        CDX11VertexDeclaration* own = model->m_layouts[0].declaration;
        EXPECT_FALSE(model->SetUpInstancing(c.elements.data(), static_cast<std::uint32_t>(c.elements.size()), 2, 0));
        EXPECT_EQ(model->m_instanceStreamCount, 0);
        EXPECT_EQ(model->m_instanceStreams[0], 0xFF);
        // Without instancing the capacity is 1, not 0.
        EXPECT_EQ(model->m_instanceCapacity, 1);
        // The same pointer as before the call: a refusal may not leave a layout replaced or half
        // extended.
        EXPECT_EQ(model->m_layouts[0].declaration, own) << "the model's layouts stay";
        ReleaseRefLocked(model);
    }
}

TEST_F(Instancing, AClonesSetUpLeavesItsSourceAlone) {
    CModelData* model = Load(fixtures::G1mSampleModel());
    ASSERT_NE(model, nullptr);
    CModelData* clone = CModelData::Clone(model);
    ASSERT_NE(clone, nullptr);
    // Read after cloning, so it includes the reference the clone holds on the shared declaration.
    const std::uint32_t refs = model->m_layouts[0].declaration->m_refCount;
    S_VERTEX_ELEMENT e[3];
    MakeInstanceVertexElements(e, 31, 5, 5, 5, 6, 5, 7);
    ASSERT_TRUE(clone->SetUpInstancing(e, 3, 2, 1));
    // The clone needs its own array of layouts before it puts in the extended declarations;
    // writing to the shared one would change the source as well.
    EXPECT_NE(clone->m_layouts, model->m_layouts);
    EXPECT_EQ(model->m_instanceStreamCount, 0);
    EXPECT_EQ(model->m_layouts[0].declaration->m_refCount, refs - 1) << "the clone let go of its reference";
    ReleaseRefLocked(clone);
    ReleaseRefLocked(model);
}

} // namespace
