// The model file reader: what a well-formed file gives, the format's version and
// layout variants, and one refusal per check, each leaving nothing allocated.
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/model/ModelRig.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

using fixtures::G1mModel;
using fixtures::G1mVersion;

class G1mReader : public ModelRig {};

TEST(G1mHash, AddsEachCharacterTimesPowersOf31UpToTheLimit) {
    // 'a' + 'a' x 31 + 'b' x 961 + 0 x 29791
    EXPECT_EQ(fzgl::HashName("ab", 33), 97u + 97u * 31u + 98u * 961u);
    // The limit of 2 stops the sum before 'c', which leaves 97 + 3007 + 94178 = 97282, the hash of
    // "ab". The limit is a cap and not a length: the two-character name hashed with 33 above gives
    // the same value.
    EXPECT_EQ(fzgl::HashName("abc", 2), 97u + 97u * 31u + 98u * 961u);
    // The first character read is the terminating zero, so the sum both starts and ends at 0.
    EXPECT_EQ(fzgl::HashName("", 33), 0u);
}

TEST_F(G1mReader, ReadsEveryChunkKindIntoItsRecords) {
    // Load hands back a model with one reference that belongs to the test. Any model loaded here
    // has to be given back through ReleaseRefLocked, or its blocks and streams stay allocated.
    fzgl::CModelData* model = Load(fixtures::G1mSampleModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->m_refCount, 1u);
    ASSERT_EQ(model->m_skeletonCount, 1u);
    const fzgl::S_MODEL_SKELETON& skeleton = *model->m_skeletons[0];
    EXPECT_EQ(skeleton.jointCount, 3u);
    EXPECT_EQ(skeleton.posedCount, 3u);
    // Ids and joint indexes are separate numberings. The map turns id 2 into joint 2, and both
    // ways of having no joint give the same -1, so a caller has one value to test before using the
    // result as an index.
    EXPECT_EQ(skeleton.JointOfId(2), 2);
    EXPECT_EQ(skeleton.JointOfId(3), -1); // 0xFFFF: absent
    EXPECT_EQ(skeleton.JointOfId(4), -1); // beyond the map
    EXPECT_EQ(model->m_skeletonJoints[0][2].parent, 1);
    EXPECT_EQ(model->m_matrixCount, 3u);
    EXPECT_FLOAT_EQ(model->m_matrices[2].m[3][1], -2.0f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(model->m_matrices) % 16, 0u);
    EXPECT_EQ(model->m_boxMin.w, 1.0f);
    EXPECT_EQ(model->m_boxMax.x, 1.0f);

    // Materials keep their texture entries; "fBW" binds as kind 2; vectors sit on 16 bytes.
    ASSERT_EQ(model->m_materialCount, 2u);
    EXPECT_EQ(model->m_materials[1].textureCount, 1u);
    EXPECT_EQ(model->m_materials[1].textures[0].textureIndex, 1u);
    EXPECT_EQ(model->m_materials[1].textures[0].alphaBlend, 4u);
    ASSERT_EQ(model->m_paramSetCount, 1u);
    const fzgl::S_MODEL_PARAM_SET& set = model->m_paramSets[0];
    ASSERT_EQ(set.count, 3u);
    EXPECT_STREQ(set.params[0].name, "fBW");
    EXPECT_EQ(set.params[0].bindingKind, 2u);
    EXPECT_EQ(set.params[2].bindingKind, 1u);
    EXPECT_EQ(set.params[1].valueSize, 16u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(set.params[1].value) % 16, 0u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(set.params[2].value)[2], 3u);
    // The value pointer has no type. Copying four bytes out of it reads the float without claiming
    // that a float object lives at that address.
    float fbw;
    std::memcpy(&fbw, set.params[0].value, 4);
    EXPECT_EQ(fbw, 1.0f);

    // Buffers: 4 vertices of 12 bytes; 3 16-bit indices and their 2 padding bytes.
    ASSERT_EQ(model->m_vertexBufferCount, 1u);
    EXPECT_EQ(model->m_vertexBuffers[0].stride, 12u);
    EXPECT_EQ(model->m_vertexBuffers[0].stream->m_size, 48u);
    ASSERT_EQ(model->m_indexBufferCount, 2u);
    // Three 16-bit indices take 6 bytes and the padding brings them to 8. The count has to stay 3,
    // because 4 would turn the padding into an index that can be drawn.
    EXPECT_EQ(model->m_indexBuffers[0].stream->m_indexCount, 3u);
    EXPECT_EQ(model->m_indexBuffers[1].stream->m_format, plat::GpuFormat::R32Uint);
    ASSERT_EQ(model->m_layoutCount, 1u);
    EXPECT_NE(model->m_layouts[0].declaration, nullptr);

    // Palette bases: a repeated palette counts once; a mesh opening with the previous
    // mesh's palette points at that palette's start.
    ASSERT_EQ(model->m_groupCount[0], 1u);
    ASSERT_EQ(model->m_groupCount[1], 1u);
    const fzgl::S_MODEL_MESH_GROUP* group = model->Group(0, 0);
    // Two entries lie before base 2 and one from there on, so the total is 2 + 1 = 3. Mesh 1
    // starts at 0 again because its first palette is the one mesh 0 has already counted; appending
    // it afresh would move the later bases and raise the total.
    EXPECT_EQ(group->paletteTotal, 3u);
    ASSERT_EQ(group->MeshCount(), 3u);
    EXPECT_EQ(group->Meshes()[0]->paletteBase, 0u);
    EXPECT_EQ(group->Meshes()[1]->paletteBase, 0u);
    EXPECT_EQ(group->Meshes()[2]->paletteBase, 2u);
    EXPECT_EQ(group->Meshes()[0]->nameHash, fzgl::HashName("first", 33));
    EXPECT_EQ(group->Meshes()[0]->shaderIndex, 0xFFFFu);
    const fzgl::S_MODEL_MESH_GROUP* shadow = model->Group(1, 0);
    EXPECT_EQ(shadow->paletteTotal, 3u);
    // Bases of 2 and then 0 cannot come from a running count. A category-1 mesh carries a position
    // among the category-0 meshes and takes over the base of the mesh it finds there, so the bases
    // of category 0 have to be settled first.
    EXPECT_EQ(shadow->Meshes()[0]->paletteBase, 2u);
    EXPECT_EQ(shadow->Meshes()[1]->paletteBase, 0u);

    // The collision axes take the lengths of the extents; a zero-length axis stays.
    ASSERT_NE(model->m_collision, nullptr);
    ASSERT_EQ(model->m_collision->count, 1u);
    const fzgl::S_MODEL_COLL_GROUP& coll = model->m_collision->Records<fzgl::S_MODEL_COLL_GROUP>()[0];
    EXPECT_EQ(coll.shapeCount, 1u);
    // The 4x4 matrix starts at values[8], so its diagonal sits at 8, 13 and 18: a row of four and
    // one more each time. The third axis has no length to divide by, so it has to be left alone,
    // as scaling it would give a NaN in place of 0.
    EXPECT_FLOAT_EQ(coll.shapes[0].values[8], 5.0f);
    EXPECT_FLOAT_EQ(coll.shapes[0].values[13], 6.0f);
    EXPECT_FLOAT_EQ(coll.shapes[0].values[18], 0.0f);

    ASSERT_NE(model->m_extra, nullptr);
    EXPECT_EQ(model->m_extra->count, 1u);
    EXPECT_EQ(model->m_extra->external, 0u);
    ASSERT_NE(model->m_hair, nullptr);
    const auto& hair = model->m_hair->Records<fzgl::S_MODEL_HAIR>()[0];
    // An array without items becomes a null pointer but keeps its slot, so the strands stay at
    // index 2 even though index 1 is empty. Code that walks the arrays has to test each pointer.
    EXPECT_NE(hair.arrays[0], nullptr);
    EXPECT_EQ(hair.arrays[1], nullptr); // no 4-byte items
    EXPECT_NE(hair.arrays[2], nullptr);
    ASSERT_NE(model->m_nuno1, nullptr);
    ASSERT_NE(model->m_nuno2, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(model->m_nuno1->Records<fzgl::S_MODEL_NUNO1>()[0].arrays[2]) % 16, 0u);
    ASSERT_NE(model->m_nuns, nullptr);
    // No 8-byte items: one item (0, L - 1) stands in.
    const auto* item = reinterpret_cast<const std::uint32_t*>(model->m_nuns->Records<fzgl::S_MODEL_NUNS>()[0].arrays[7]);
    EXPECT_EQ(item[0], 0u);
    EXPECT_EQ(item[1], 2u);
    ASSERT_NE(model->m_nunv, nullptr);
    fzgl::ReleaseRefLocked(model);
}

TEST_F(G1mReader, AcceptsFileVersions3300To6300Only) {
    // The four digits are ASCII with the first one in the lowest byte, so 0x30303336 reads '6',
    // '3', '0', '0', or 6300. The rows hold both ends of the accepted span and the values one step
    // outside it, 2300 and 7300.
    const struct {
        std::uint32_t version;
        bool accepted;
    } cases[] = {{0x30303332, false}, {0x30303333, true}, {0x30303336, true}, {0x30303337, false}};
    for (const auto& c : cases) {
        G1mModel m = fixtures::G1mSampleModel();
        m.version = c.version;
        fzgl::CModelData* model = Load(m);
        EXPECT_EQ(model != nullptr, c.accepted) << std::hex << c.version;
        if (model) fzgl::ReleaseRefLocked(model);
    }
}

TEST_F(G1mReader, ShortTotalsBodiesCountTheirMissingFieldsAsZero) {
    // "0200" reads 128 bytes: the extra-record total at 140 is then 0, so the same
    // model without its extra record loads and with it is refused.
    G1mModel m = fixtures::G1mSampleModel();
    // Offset 140 counts from the start of the chunk. Past the 12-byte chunk header it is 128 in
    // the body, so a 128-byte body ends just before this total, and the 132-byte body of "1200"
    // just takes it in.
    m.totalsVersion = G1mVersion("0200");
    // These chunks go so that the extra record is the sole difference between the load refused
    // here and the one accepted after it.
    m.hair.reset();
    m.nuns.reset();
    m.nunv.reset();
    // A total the body does not reach still acts as a limit: one extra record is more than 0
    // allows, so the file is refused and the record is not quietly dropped.
    EXPECT_EQ(Load(m), nullptr);
    m.extra.clear();
    fzgl::CModelData* model = Load(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->m_extra, nullptr);
    fzgl::ReleaseRefLocked(model);
    m.totalsVersion = G1mVersion("1200"); // 132 bytes: the extra-record total is there
    // The record cleared above comes back from a fresh sample. The content that was refused under
    // "0200" is now covered by its total.
    m.extra = fixtures::G1mSampleModel().extra;
    model = Load(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->m_extra->count, 1u);
    fzgl::ReleaseRefLocked(model);
}

TEST_F(G1mReader, LayoutVariants) {
    // Each row edits its own copy of the sample, so the edits do not add up, and its check runs on
    // a model that has already been accepted.
    const struct {
        const char* name;
        std::function<void(G1mModel&)> change;
        std::function<void(const fzgl::CModelData&)> check;
    } cases[] = {
        {"chunk count 1: totals only",
         [](G1mModel& m) { m.chunkCount = 1; },
         [](const fzgl::CModelData& d) {
             // The counts tell what has been read, so they stay 0 when the chunks that would raise
             // them are not walked.
             EXPECT_EQ(d.m_skeletonCount, 0u);
             EXPECT_EQ(d.m_meshGroupCount, 0u);
         }},
        {"collision presence 0 skips the chunk and goes on",
         [](G1mModel& m) {
             m.collisionPresent = false;
             m.collision.clear();
             m.collision.push_back({});
         },
         [](const fzgl::CModelData& d) {
             EXPECT_EQ(d.m_collision, nullptr);
             // Finding the hair shows that the skip landed on the next chunk header and that an
             // absent collision does not end the walk.
             EXPECT_NE(d.m_hair, nullptr);
         }},
        {"empty cloth blocks leave their kind absent",
         [](G1mModel& m) {
             m.nuns->objects.clear();
             m.nunv->objects.clear();
             m.nuns->emptyBlocks = {1};
             m.nunv->emptyBlocks = {1};
         },
         [](const fzgl::CModelData& d) {
             // Without objects the kind's pointer is null; there is no set with a count of 0.
             // Users therefore test the pointer before they read the count. The cloth kind the
             // edit did not touch still loads.
             EXPECT_EQ(d.m_nuns, nullptr);
             EXPECT_EQ(d.m_nunv, nullptr);
             EXPECT_NE(d.m_nuno1, nullptr);
         }},
        {"long file header and a skip before the joints",
         [](G1mModel& m) {
             // The stored header size decides where the first chunk starts, here 40 where 24 is
             // the least accepted, and the joints are found 12 bytes further on through their
             // offset. Reading from assumed places would miss the 2.0 checked below.
             m.headerSize = 40;
             m.skeletons[0].gapBeforeJoints = 12;
         },
         [](const fzgl::CModelData& d) { EXPECT_FLOAT_EQ(d.m_skeletonJoints[0][2].translation[1], 2.0f); }},
        {"geometry 1300: short headers, matrix ranges from the palettes, own positions",
         [](G1mModel& m) {
             m.geometry[0].version = G1mVersion("1300");
             // Position 9 would be refused if it were read: there are three category-0 meshes, and
             // even position 3 is too far. The reader uses the mesh's own index, 0, in its place.
             m.geometry[0].groups[1].meshesA[0].position = 9; // not read before 4400
         },
         [](const fzgl::CModelData& d) {
             const fzgl::S_MODEL_MESH_GROUP* g = d.Group(0, 0);
             // These group headers store no ranges, so the reader takes them from the palette
             // entries: matrices 0 to 2 give first 0 and span 2 - 0 + 1 = 3. With no external
             // matrix in use, first is 0xFFFFFFFF and the span 0.
             EXPECT_EQ(g->firstMatrix, 0u);
             EXPECT_EQ(g->matrixSpan, 3u);
             EXPECT_EQ(g->firstExternalMatrix, 0xFFFFFFFFu);
             EXPECT_EQ(g->externalSpan, 0u);
             EXPECT_EQ(d.Group(1, 0)->Meshes()[0]->position, 0u);
             EXPECT_EQ(d.Group(1, 0)->Meshes()[1]->paletteBase, 0u);
         }},
        {"geometry 2400 keeps the header's ranges and passes tessellated meshes over",
         [](G1mModel& m) {
             auto& g = m.geometry[0];
             g.version = G1mVersion("2400");
             // The four values are kept as stored even though the model has just 3 matrices.
             // Ranges worked out from the palettes would give 0 and 3, as in the row above, so 7
             // and 10 show which source was used.
             g.groups[0].ranges = {7, 8, 9, 10};
             g.groups[0].meshesA[1].kind = 3;
             // A kind-3 mesh's record has to name a hair object that exists. The sample has one,
             // so a second object widens the accepted records to 0 and 1.
             m.hair->objects.push_back(m.hair->objects[0]);
         },
         [](const fzgl::CModelData& d) {
             const fzgl::S_MODEL_MESH_GROUP* g = d.Group(0, 0);
             EXPECT_EQ(g->firstMatrix, 7u);
             EXPECT_EQ(g->externalSpan, 10u);
             // The tessellated mesh takes the running total as its base, 2 after mesh 0, and adds
             // nothing to it. Mesh 2 therefore starts at 2 as well, and its one entry brings the
             // total to 3.
             EXPECT_EQ(g->Meshes()[1]->paletteBase, 2u);
             EXPECT_EQ(g->paletteTotal, 3u);
             EXPECT_EQ(g->Meshes()[2]->paletteBase, 2u);
         }},
        {"a category-1 group stored first still follows category 0",
         [](G1mModel& m) { std::swap(m.geometry[0].groups[0], m.geometry[0].groups[1]); },
         [](const fzgl::CModelData& d) { EXPECT_EQ(d.Group(0, 0)->MeshCount(), 3u); }},
        {"a 16-byte name without its zero",
         [](G1mModel& m) { m.geometry[0].groups[0].meshesA[0].name = "abcdefghijklmnop"; },
         [](const fzgl::CModelData& d) {
             // The name fills its field, so no zero ends it there. The hash limit of 33 is larger
             // than 16 and would not stop the sum either; the reader has to end the name at the
             // field's edge, or bytes of the next field would enter the hash.
             EXPECT_EQ(d.Group(0, 0)->Meshes()[0]->nameHash, fzgl::HashName("abcdefghijklmnop", 33));
         }},
        {"hair 0100: 48-byte headers", [](G1mModel& m) { m.hair->version = 0x30303130; },
         [](const fzgl::CModelData& d) { EXPECT_EQ(d.m_hair->Records<fzgl::S_MODEL_HAIR>()[0].header[48], 20u); }},
        {"cloth before 4200: short headers", [](G1mModel& m) { m.nuno->version = 0x30303233; },
         [](const fzgl::CModelData& d) { EXPECT_EQ(d.m_nuno2->count, 1u); }},
        {"a section of an unknown kind is stepped over",
         [](G1mModel& m) { m.geometry[0].extraSections.push_back({12, fixtures::Bytes(8, 1)}); },
         [](const fzgl::CModelData& d) { EXPECT_EQ(d.m_submeshCount, 3u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        G1mModel m = fixtures::G1mSampleModel();
        c.change(m);
        fzgl::CModelData* model = Load(m);
        // ASSERT leaves the whole test on a null, which protects the check below from
        // dereferencing it but also means that the rows after a failing one do not run.
        ASSERT_NE(model, nullptr);
        c.check(*model);
        fzgl::ReleaseRefLocked(model);
    }
}

TEST_F(G1mReader, ACloneSharesRecordsAndKeepsItsSourcesAlive) {
    fzgl::CModelData* model = Load(fixtures::G1mSampleModel());
    ASSERT_NE(model, nullptr);
    fzgl::CModelData* clone = fzgl::CModelData::Clone(model);
    ASSERT_NE(clone, nullptr);
    fzgl::CModelData* second = fzgl::CModelData::Clone(clone);
    ASSERT_NE(second, nullptr);
    // The pointers are equal, so a clone refers to the source's records and holds no copies.
    // Freeing the source while a clone exists would leave these pointers dangling, which is why a
    // clone takes a reference on it.
    EXPECT_EQ(second->m_meshGroups, model->m_meshGroups);
    // Sharing does not extend to everything: the sample has a hair record, yet the clone's pointer
    // is null.
    EXPECT_EQ(second->m_hair, nullptr);
    // The three references are those of model, clone and second, one for each.
    EXPECT_EQ(model->m_vertexBuffers[0].stream->m_refCount, 3u);
    fzgl::ReleaseRefLocked(model);
    fzgl::ReleaseRefLocked(clone);
    // Both sources live on through the last clone.
    EXPECT_EQ(second->m_source->m_source->m_submeshCount, 3u);
    // The count has not fallen from 3, because the two releases dropped just the test's own
    // references: second holds clone, clone holds model, and each of them still holds the stream.
    EXPECT_EQ(second->m_vertexBuffers[0].stream->m_refCount, 3u);
    // This is the last outside reference, so its release unwinds the chain from second through
    // clone to model.
    fzgl::ReleaseRefLocked(second);
}

class G1mRefusal : public ModelRig {};

TEST_F(G1mRefusal, EveryBadFileAnswersNullAndLeavesNothing) {
    using fixtures::Bytes;
    // Each row damages a sample that loads when left alone, so a null can be put down to the row's
    // own edit.
    const struct {
        const char* name;
        std::function<void(G1mModel&)> change;
    } cases[] = {
        {"a total one short", [](G1mModel& m) { m.totalOverrides[100] = 0; }},
        {"header size below 24", [](G1mModel& m) { m.headerSize = 20; }},
        {"more chunks than the file holds", [](G1mModel& m) { m.chunkCount = 20; }},
        {"a chunk size below its header", [](G1mModel& m) { m.chunkSizes[1] = 11; }},
        {"a section running past its chunk", [](G1mModel& m) { m.chunkSizes[3] = 200; }},
        {"17 textures", [](G1mModel& m) { m.geometry[0].materials[0].textures.resize(17); }},
        {"nine skeletons", [](G1mModel& m) { m.skeletons.resize(9, m.skeletons[0]); }},
        {"more segments than table entries", [](G1mModel& m) { m.skeletons[0].flags = 2; }},
        {"a posed count that wraps", [](G1mModel& m) {
             m.skeletons[0].segments.push_back(0);
             m.totalOverrides[16] = 0xFFFF;
         }},
        {"a parent after its joint", [](G1mModel& m) { m.skeletons[0].joints[1].parent = 2; }},
        {"a parent before its segment root", [](G1mModel& m) {
             // Two segments start at joints 0 and 1, so joint 2 belongs to the second. Its parent
             // 0 does come before it, which satisfies the order rule of the row above, but it lies
             // outside the segment that begins at 1.
             m.skeletons[0].flags = 2;
             m.skeletons[0].segments = {0, 1};
             m.skeletons[0].joints[2].parent = 0;
         }},
        {"joint data offset inside the tables", [](G1mModel& m) { m.skeletons[0].jointOffset = 30; }},
        {"a draw range past its index buffer", [](G1mModel& m) { m.geometry[0].submeshes[0].ranges[0].count = 4; }},
        {"an index at the vertex count", [](G1mModel& m) { m.geometry[0].indexBuffers[0].indices[1] = 4; }},
        {"8-bit indices", [](G1mModel& m) { m.geometry[0].indexBuffers[0].width = 8; }},
        {"33 vertex elements", [](G1mModel& m) { m.geometry[0].layouts[0].elements.resize(33); }},
        {"129 palette entries", [](G1mModel& m) { m.geometry[0].palettes[1].resize(129, {2, 2, 2}); }},
        {"a layout naming a missing buffer", [](G1mModel& m) { m.geometry[0].layouts[0].buffers[0] = 1; }},
        {"a submesh naming a missing layout", [](G1mModel& m) { m.geometry[0].submeshes[0].layout = 1; }},
        {"a submesh naming a missing palette", [](G1mModel& m) { m.geometry[0].submeshes[0].palette = 2; }},
        {"a submesh naming a missing format", [](G1mModel& m) { m.geometry[0].submeshes[0].format = 1; }},
        {"a submesh naming a missing parameter set", [](G1mModel& m) { m.geometry[0].submeshes[0].paramSet = 1; }},
        {"a submesh naming a missing material", [](G1mModel& m) { m.geometry[0].submeshes[0].material = 2; }},
        {"a submesh naming a missing index buffer", [](G1mModel& m) { m.geometry[0].submeshes[0].indexBuffer = 2; }},
        {"a mesh naming a missing submesh", [](G1mModel& m) { m.geometry[0].groups[0].meshesA[0].submeshes[0] = 3; }},
        {"a group naming a missing skeleton", [](G1mModel& m) { m.geometry[0].groups[0].skeleton = 1; }},
        {"category 2", [](G1mModel& m) { m.geometry[0].groups[1].flagWord = 2; }},
        {"a category-1 position past the meshes", [](G1mModel& m) { m.geometry[0].groups[1].meshesA[0].position = 3; }},
        {"a palette joint past the posed count", [](G1mModel& m) { m.geometry[0].palettes[0][0].target = 3; }},
        {"a palette matrix past the matrices", [](G1mModel& m) { m.geometry[0].palettes[0][0].matrix = 3; }},
        {"a cloth mesh naming a missing cloth object", [](G1mModel& m) {
             m.geometry[0].groups[0].meshesA[0].kind = 1;
             m.geometry[0].groups[0].meshesA[0].record = 10001;
         }},
        {"a tessellated mesh naming a missing strand", [](G1mModel& m) {
             m.geometry[0].groups[0].meshesA[0].kind = 3;
             // The sample's one hair object has index 0, so 1 is the first record out of range.
             m.geometry[0].groups[0].meshesA[0].record = 1;
         }},
        {"hair version 0200", [](G1mModel& m) { m.hair->version = 0x30303230; }},
        {"a block size below what it holds", [](G1mModel& m) { m.nunv->blockSize = 20; }},
        {"a second matrix chunk", [](G1mModel& m) { m.unknownChunks.clear(); m.totalOverrides[24] = 6; m.unknownChunks.push_back({0x47314D4D, Bytes{3, 0, 0, 0}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        G1mModel m = fixtures::G1mSampleModel();
        c.change(m);
        EXPECT_EQ(Load(m), nullptr);
        // Counting inside the loop ties a leak to the row that caused it. Much of the damage comes
        // to light after earlier chunks have been built, so a refusal has to undo those as well.
        EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
        // GPU objects are counted apart from heap blocks: a stream freed without its buffer would
        // still leave the heap count at 0. The comparison is with the number alive beforehand,
        // since the device outlives a single load.
        EXPECT_EQ(ModelTestDevice().gpu->LiveObjects(), liveBefore_);
    }
    // Every cut of the file is a short read.
    const Bytes whole = fixtures::WriteG1m(fixtures::G1mSampleModel());
    // The cuts start with an empty file and stop short of the whole one, which would load. Because
    // 7 and 4 share no factor, the lengths 0, 7, 14 and 21 leave remainders 0, 3, 2 and 1, so cuts
    // fall inside 4-byte fields as well as between them.
    for (std::size_t size = 0; size < whole.size(); size += 7) {
        EXPECT_EQ(Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size))), nullptr) << size;
    }
    EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
}

} // namespace
