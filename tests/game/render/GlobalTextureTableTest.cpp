// The global slot table: entries and their references, the scene's 138 named slots,
// binding and unbinding, and a mesh finding its shader through its material's name.
#include "engine/model/ModelData.h"
#include "engine/model/Scene.h"
#include "engine/shader/Shader.h"
#include "game/render/GlobalTextureTable.h"
#include "game/render/RenderManager.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using fzgl::CScene;
using fzgl::CShader;

// A shader whose references the test counts: it begins with the test's one.
class SlotTableShader final : public CShader {
public:
    SlotTableShader() { m_refCount = 1; }
    // Only counts, and never frees: the shaders live on the stack or in unique_ptrs, so deleting
    // here would free them twice, and the tests still read them after the last release.
    void Destroy() override { ++destroyed; }
    int destroyed = 0;
};

struct SlotTableRig {
    // Declared ahead of the scene, so the device exists before CScene::Create runs.
    fixtures::NullGraphics device{16ull << 20};
    CScene* scene = CScene::Create(nullptr, nullptr);
    CGlobalTextureTable table;
    // The destructor's body runs before the members are destroyed, so the scene is released while
    // the device is still there.
    ~SlotTableRig() { scene->Release(); }
};

TEST(GlobalTextureTable, EntriesTakeTheCallersReferenceAndA257thAnswers256) {
    CGlobalTextureTable table;
    EXPECT_EQ(table.GetSlotId(0), CGlobalTextureTable::kUninitialized);
    // A null scene is accepted: entries can be registered and released without one, and only the
    // slot ids change from kUninitialized to kNoSlot.
    table.Initialize(nullptr);
    EXPECT_EQ(table.GetSlotId(0), CGlobalTextureTable::kNoSlot);
    EXPECT_EQ(table.Register(7, nullptr), 0xFFFFFFFFu) << "no object";
    std::vector<std::unique_ptr<SlotTableShader>> shaders;
    // One more than the table's 256 entries, so that the last shader can meet a full table.
    for (std::uint32_t i = 0; i < 257; ++i) shaders.push_back(std::make_unique<SlotTableShader>());
    for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(table.Register(i, shaders[i].get()), i);
    EXPECT_EQ(table.Register(3, shaders[256].get()), 256u);
    EXPECT_EQ(shaders[256]->m_refCount, 1u) << "the caller keeps its reference";
    EXPECT_EQ(table.Get(256), nullptr);
    EXPECT_EQ(table.Find(5), 5u);
    // Register took over the caller's reference without adding one, so false leaves the count at 1
    // for the caller, while true would drop it. The argument is the entry that Register returned,
    // which here happens to equal the slot id.
    table.Unregister(5, false);
    // An entry past the end is ignored.
    table.Unregister(300, true);
    EXPECT_EQ(shaders[5]->m_refCount, 1u) << "no release asked: the reference goes back to the caller";
    EXPECT_EQ(shaders[5]->destroyed, 0);
    EXPECT_EQ(table.Find(5), CGlobalTextureTable::kFull);
    EXPECT_EQ(table.GetSlotId(5), CGlobalTextureTable::kNoSlot);
    EXPECT_EQ(table.Register(42, shaders[256].get()), 5u) << "the freed entry is the first free";
    EXPECT_EQ(table.GetShaders()[256], nullptr) << "the override entry";
    table.Unregister(6, true);
    EXPECT_EQ(shaders[6]->destroyed, 1) << "released: the table held the one reference";
    table.Terminate();
    // Shader 256 is among those released, since it took over entry 5. Shader 5 had gone back to
    // the test, and shader 6 was released before Terminate.
    for (std::uint32_t i = 0; i < 257; ++i) {
        if (i == 5 || i == 6) continue;
        EXPECT_EQ(shaders[i]->destroyed, 1) << i;
    }
}

TEST(GlobalTextureTable, TheSlotsAreNamedInOrder) {
    const struct {
        std::uint32_t slot;
        const char* name;
    } names[] = {{0, "PBAS-AN"},   {2, "PBAS-AN"},      {3, "PBAS-AIriN"},     {27, "PBB-AN"},  {84, "THAIR"},
                 {87, "EYET"},     {90, "PBB-ANT0T2Tn"}, {92, "PBB"},           {128, "SWATER"}, {129, "SHADOW"},
                 {130, "SHADOW"},  {131, "SDCTH"},      {132, "SDCTH"},        {133, "SMTRCP"}, {134, "SMTHAIR"},
                 {135, "G1E"},     {137, "G1ED"}};
    for (const auto& n : names) EXPECT_STREQ(CGlobalTextureTable::SlotName(n.slot), n.name) << n.slot;
    EXPECT_EQ(CGlobalTextureTable::SlotName(138), nullptr);
    EXPECT_EQ(CGlobalTextureTable::FindSlot("EYET"), 87u);
    EXPECT_EQ(CGlobalTextureTable::FindSlot("body"), CGlobalTextureTable::kNoSlot);

    SlotTableRig r;
    r.table.Initialize(r.scene);
    // The scene keeps hashes, not strings. A mesh's nameHash is made with the same second
    // argument, 33, so equal names give equal values.
    EXPECT_EQ(r.scene->m_slotNames[129], fzgl::HashName("SHADOW", 33));
    // Names repeat, so a hash alone does not single out a slot; for this name FindSlot and the
    // mesh lookup both settle on 27, the lower of the two.
    EXPECT_EQ(r.scene->m_slotNames[27], r.scene->m_slotNames[29]);
    EXPECT_NE(r.scene->m_slotNames[29], r.scene->m_slotNames[30]);
    EXPECT_EQ(r.scene->m_slotNames[138], 0u) << "the scene's other slots are not named";
}

TEST(GlobalTextureTable, BindingPutsTheObjectInItsSlotAndTerminateUnbindsAll) {
    SlotTableRig r;
    r.table.Initialize(r.scene);
    // Declared after the rig and so destroyed before it: the table and the scene must have let go
    // of all three by the end of the test.
    SlotTableShader eye, hair, loose;
    const std::uint32_t eyeEntry = r.table.Register(87, &eye);
    const std::uint32_t hairEntry = r.table.Register(84, &hair);
    // An object without a slot still gets an entry, but binding that entry puts nothing in the
    // scene.
    const std::uint32_t looseEntry = r.table.Register(CGlobalTextureTable::kNoSlot, &loose);
    EXPECT_EQ(r.scene->m_slotObjects[87], nullptr) << "registering binds nothing";
    r.table.Bind(eyeEntry);
    r.table.Bind(hairEntry);
    r.table.Bind(looseEntry);
    EXPECT_EQ(r.scene->m_slotObjects[87], &eye);
    EXPECT_EQ(eye.m_refCount, 2u) << "the scene holds its own";
    for (std::uint32_t s = 0; s < CScene::kSlotCount; ++s) {
        if (s == 87 || s == 84) continue;
        EXPECT_EQ(r.scene->m_slotObjects[s], nullptr) << s;
    }
    r.table.Unregister(looseEntry, false);
    EXPECT_EQ(loose.m_refCount, 1u);
    // Binding had raised the count to 2; unbinding drops the scene's reference, and false leaves
    // the other to the caller.
    r.table.Unregister(hairEntry, false);
    EXPECT_EQ(r.scene->m_slotObjects[84], nullptr) << "unregistering unbinds";
    EXPECT_EQ(hair.m_refCount, 1u);
    r.table.Terminate();
    EXPECT_EQ(r.scene->m_slotObjects[87], nullptr);
    EXPECT_EQ(eye.destroyed, 1) << "the table's reference given back, the scene's too";
    EXPECT_EQ(r.table.GetScene(), nullptr);
}

TEST(GlobalTextureTable, AMeshWhoseMaterialNamesASlotDrawsWithTheShaderRegisteredThere) {
    SlotTableRig r;
    // Declared after the rig, so the manager and its shader table go before the scene they point
    // to is released.
    CRenderManager manager;
    manager.GetShaderTable().Initialize(r.scene);
    SlotTableShader skin;
    // Unlike the table's own Register, this adds a reference for the table and binds at once: 1 +
    // 1 + 1 = 3.
    const std::uint32_t entry = manager.RegisterShader(CGlobalTextureTable::FindSlot("PBB-AN"), &skin);
    ASSERT_LT(entry, CGlobalTextureTable::kEntries);
    EXPECT_EQ(skin.m_refCount, 3u) << "the caller's, the table's and the scene's";

    // One category-0 group of one mesh named by its material, no submeshes.
    std::vector<std::uint32_t> meshWords(sizeof(fzgl::S_MODEL_MESH) / 4 + 1, 0);
    auto* mesh = reinterpret_cast<fzgl::S_MODEL_MESH*>(meshWords.data());
    mesh->nameHash = fzgl::HashName("PBB-AN", 33);
    // The extra pointer size is room for the one mesh pointer written through Meshes(). Dividing
    // by 4 rounds down, so the added words keep the buffer long enough, and the zero fill leaves
    // the other counts at 0.
    std::vector<std::uint32_t> groupWords((sizeof(fzgl::S_MODEL_MESH_GROUP) + sizeof(void*)) / 4 + 2, 0);
    auto* group = reinterpret_cast<fzgl::S_MODEL_MESH_GROUP*>(groupWords.data());
    group->meshCountA = 1;
    group->Meshes()[0] = mesh;
    fzgl::S_MODEL_MESH_GROUP* groups[1] = {group};
    fzgl::CModelData* model = fzgl::CModelData::CreateEmpty(nullptr);
    ASSERT_NE(model, nullptr);
    model->m_meshGroupCount = 1;
    model->m_meshGroups = groups;
    model->m_groupCount[0] = 1;
    EXPECT_TRUE(r.scene->ResolveModelShaders(model));
    EXPECT_EQ(mesh->shaderIndex, 27);
    EXPECT_EQ(r.scene->m_slotObjects[mesh->shaderIndex], &skin);
    // The group list is on the stack and the group in a vector, so both are detached before the
    // model is released and its teardown cannot reach them.
    model->m_meshGroupCount = 0;
    model->m_meshGroups = nullptr;
    fzgl::ReleaseRefLocked(model);

    // Needed before the test ends, as skin is destroyed before the manager; it drops the table's
    // and the scene's references, 3 - 2 = 1.
    manager.UnregisterShader(entry);
    EXPECT_EQ(skin.m_refCount, 1u);
    EXPECT_EQ(r.scene->m_slotObjects[27], nullptr);
}

} // namespace
