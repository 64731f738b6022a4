/*
 * Drives a scene's ResolveModelShaders over hand-built models and checks what it writes back. A
 * mesh finds its shader slot through the hash of its name and receives the slot index in
 * shaderIndex; for category 0, the slot's shader then writes parameter ids into the bindingSlot of
 * the parameter sets behind the mesh's submeshes. BindingModel is filled through SetParams and
 * AddGroup and closed by Finish, which lends the model raw pointers into the fixture's vectors.
 * Fields start with marker values, so a skipped mesh or parameter is visible.
 */
#include "engine/model/ModelData.h"
#include "engine/model/Scene.h"
#include "engine/shader/Shader.h"
#include "tests/engine/model/ModelRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace fzgl;

namespace {

// Knows "gain" as its own constant 5 and "tint" as constant 3 of accessory 0.
class NamingShader final : public CShader {
public:
    // The shader is a plain member of the rig, so it starts with a reference of its own; the count
    // must be back at 1 once the slots are emptied.
    NamingShader() { m_refCount = 1; }
    // Writes each id in place. The counter goes up for unknown names too, so it gives the number
    // of entries seen.
    void ResolveParameterIds(S_PARAMETER_BINDING_LIST* list) override {
        for (std::uint32_t i = 0; i < list->count; ++i) {
            S_PARAMETER_BINDING& e = list->entries[i];
            // A std::string must not be built from a null pointer, so a missing name becomes an
            // empty one and ends up as 0xFFFF.
            const std::string name = e.name ? e.name : "";
            e.id = name == "gain" ? 5 : name == "tint" ? 0x4003 : 0xFFFF;
            ++resolved;
        }
    }
    int resolved = 0;
};

// A model record of hand-built mesh groups: each mesh a name and submesh indices, each
// submesh the parameter set it names.
struct BindingModel {
    // Members are initialized in declaration order, so the device is there before CreateEmpty
    // runs.
    fixtures::NullGraphics& device = ModelTestDevice();
    struct Mesh {
        const char* name;
        std::vector<std::uint32_t> submeshes;
    };
    CModelData* model = CModelData::CreateEmpty(nullptr);
    // Owns the zeroed blocks behind the mesh and group records. When the vector grows only the
    // owning pointers move, so record addresses already handed out stay valid.
    std::vector<std::unique_ptr<std::uint32_t[]>> storage;
    std::vector<S_MODEL_MESH_GROUP*> groups;
    std::vector<S_MODEL_SUBMESH> submeshes;
    std::vector<S_MODEL_PARAM_SET> sets;
    std::vector<std::vector<S_MODEL_SHADER_PARAM>> params;

    S_MODEL_MESH* AddMesh(const Mesh& m) {
        // The submesh indices follow the header in the same block, one word each: two submeshes
        // take the header plus 2 words.
        const std::size_t words = sizeof(S_MODEL_MESH) / 4 + m.submeshes.size();
        storage.emplace_back(new std::uint32_t[words]());
        auto* mesh = reinterpret_cast<S_MODEL_MESH*>(storage.back().get());
        mesh->nameHash = HashName(m.name, 33);
        // A marker that no check expects; it would show a mesh that the resolve passed over.
        mesh->shaderIndex = 0x1234;
        mesh->submeshCount = static_cast<std::uint32_t>(m.submeshes.size());
        for (std::size_t i = 0; i < m.submeshes.size(); ++i) mesh->Submeshes()[i] = m.submeshes[i];
        return mesh;
    }
    std::vector<S_MODEL_MESH*> AddGroup(std::uint32_t category, const std::vector<Mesh>& meshes) {
        // The mesh pointers follow the group header, so the size is worked out in bytes and then
        // turned into 32-bit words.
        const std::size_t words = (sizeof(S_MODEL_MESH_GROUP) + sizeof(void*) * meshes.size()) / 4;
        storage.emplace_back(new std::uint32_t[words + 2]());
        auto* group = reinterpret_cast<S_MODEL_MESH_GROUP*>(storage.back().get());
        group->flagWord = category;
        group->meshCountA = static_cast<std::uint32_t>(meshes.size());
        std::vector<S_MODEL_MESH*> out;
        for (std::size_t i = 0; i < meshes.size(); ++i) out.push_back(group->Meshes()[i] = AddMesh(meshes[i]));
        groups.push_back(group);
        return out;
    }
    // One parameter set per entry list; submesh i uses set i.
    void SetParams(const std::vector<std::vector<const char*>>& names) {
        for (const auto& list : names) {
            std::vector<S_MODEL_SHADER_PARAM> entries(list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                entries[i].name = list[i];
                // Tells an entry that was never visited (0xABCD) from one whose name the shader
                // did not know (0xFFFF).
                entries[i].bindingSlot = 0xABCD;
            }
            params.push_back(std::move(entries));
        }
        // Runs over all of params, not just the new lists, so SetParams is meant to be called once
        // per model.
        for (std::size_t i = 0; i < params.size(); ++i) {
            sets.push_back({static_cast<std::uint32_t>(params[i].size()), params[i].data()});
            S_MODEL_SUBMESH sub{};
            sub.paramSet = static_cast<std::uint32_t>(i);
            submeshes.push_back(sub);
        }
    }
    // Category 0 groups first, as the reader stores them.
    void Finish(std::uint32_t category0Groups) {
        // Call this last: the model gets the vectors' own arrays, and a later push_back could move
        // them.
        model->m_meshGroupCount = static_cast<std::uint32_t>(groups.size());
        model->m_meshGroups = groups.data();
        model->m_groupCount[0] = category0Groups;
        model->m_groupCount[1] = model->m_meshGroupCount - category0Groups;
        // Category 1 starts where category 0 ends: with two groups and category0Groups 1, the
        // counts are 1 and 1 and the first category-1 group is index 1.
        model->m_firstGroup[1] = category0Groups;
        model->m_submeshCount = static_cast<std::uint32_t>(submeshes.size());
        model->m_submeshes = submeshes.data();
        model->m_paramSetCount = static_cast<std::uint32_t>(sets.size());
        model->m_paramSets = sets.data();
    }
    // The destructor body runs before the members are destroyed, so the model goes while its
    // arrays still exist.
    ~BindingModel() { ReleaseRefLocked(model); }
};

struct SceneShaderRig {
    fixtures::NullGraphics& device = ModelTestDevice(); // the system the scene allocates from
    CScene* scene = CScene::Create(nullptr, nullptr);
    NamingShader skin, hair;
    // Releases the scene while both shaders are still alive.
    ~SceneShaderRig() { scene->Release(); }
};

TEST(SceneBinding, MeshesTakeTheLowestMatchingSlotAndCategoryZeroResolvesParameters) {
    SceneShaderRig r;
    // Slot 4 is named before slot 2, so the expected result depends on the index and not on the
    // order of registration.
    r.scene->SetSlotName(4, "PBB-ADsmN");
    r.scene->SetSlotName(2, "PBB-ADsmN");
    r.scene->SetSlotObject(2, &r.skin);
    r.scene->SetSlotObject(4, &r.hair);
    r.scene->SetSlotName(7, "Hair");
    r.scene->SetSlotObject(7, &r.hair);
    BindingModel m;
    m.SetParams({{"gain", "tint", "other"}, {"gain"}});
    const auto body = m.AddGroup(0, {{"PBB-ADsmN", {0, 1}}, {"Hair", {}}});
    const auto cloth = m.AddGroup(1, {{"Hair", {1}}});
    m.Finish(1);

    EXPECT_TRUE(r.scene->ResolveModelShaders(m.model));
    EXPECT_EQ(body[0]->shaderIndex, 2) << "the lowest of two slots named alike";
    EXPECT_EQ(body[1]->shaderIndex, 7) << "no submeshes: the index only";
    EXPECT_EQ(cloth[0]->shaderIndex, 7);
    EXPECT_EQ(m.params[0][0].bindingSlot, 5);
    EXPECT_EQ(m.params[0][1].bindingSlot, 0x4003);
    EXPECT_EQ(m.params[0][2].bindingSlot, 0xFFFF);
    EXPECT_EQ(m.params[1][0].bindingSlot, 5);
    // Submesh 0 brings three entries and submesh 1 one, 3 + 1 = 4. The cloth mesh also uses
    // submesh 1 but adds nothing.
    EXPECT_EQ(r.skin.resolved, 4);
    EXPECT_EQ(r.hair.resolved, 0) << "category-1 meshes resolve nothing";
    r.scene->SetSlotObject(2, nullptr);
    r.scene->SetSlotObject(4, nullptr);
    r.scene->SetSlotObject(7, nullptr);
    EXPECT_EQ(r.skin.m_refCount, 1u);
}

TEST(SceneBinding, FailuresVisitEveryMesh) {
    SceneShaderRig r;
    r.scene->SetSlotName(3, "Body");
    r.scene->SetSlotObject(3, &r.skin);
    // This slot has a name but no object, which is a different failure from a name that no slot
    // has.
    r.scene->SetSlotName(5, "Cleared");
    BindingModel m;
    m.SetParams({{"gain"}, {"gain"}});
    // "Missing" and "Body" share submesh 0, so set 0 can still be resolved through "Body" although
    // "Missing" fails first.
    const auto body = m.AddGroup(0, {{"Missing", {0}}, {"Cleared", {1}}, {"Body", {0}}, {"", {}}});
    const auto cloth = m.AddGroup(1, {{"AlsoMissing", {}}});
    m.Finish(1);

    EXPECT_FALSE(r.scene->ResolveModelShaders(m.model));
    EXPECT_EQ(body[0]->shaderIndex, 0xFFFF);
    EXPECT_EQ(body[1]->shaderIndex, 5) << "an empty slot keeps its index";
    EXPECT_EQ(m.params[1][0].bindingSlot, 0xABCD) << "and its parameters are untouched";
    EXPECT_EQ(body[2]->shaderIndex, 3) << "bound after the failures";
    EXPECT_EQ(m.params[0][0].bindingSlot, 5);
    EXPECT_EQ(body[3]->shaderIndex, 0) << "an empty name hashes to 0, the hash of every unnamed slot";
    EXPECT_EQ(cloth[0]->shaderIndex, 0xFFFF);

    // A slot registered after a failed call is found by the next one.
    r.scene->SetSlotName(9, "Missing");
    r.scene->SetSlotObject(9, &r.skin);
    r.scene->SetSlotObject(5, &r.skin);
    // Now each mesh finds a filled slot: 9, 5, 3 and 0 for the body group and 10 for the cloth.
    r.scene->SetSlotObject(0, &r.skin);
    r.scene->SetSlotName(10, "AlsoMissing");
    r.scene->SetSlotObject(10, &r.hair);
    EXPECT_TRUE(r.scene->ResolveModelShaders(m.model));
    EXPECT_EQ(body[0]->shaderIndex, 9);
    EXPECT_EQ(m.params[1][0].bindingSlot, 5);
    for (std::uint32_t slot : {0u, 3u, 5u, 9u, 10u}) r.scene->SetSlotObject(slot, nullptr);
}

TEST(SceneBinding, AModelWithoutMeshesIsBound) {
    SceneShaderRig r;
    BindingModel m;
    // All counts are zero, and having nothing to bind counts as success.
    m.Finish(0);
    EXPECT_TRUE(r.scene->ResolveModelShaders(m.model));
}

} // namespace
