#pragma once
// A model object over one mesh group built by hand, for the display lists' tests.
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "game/action/model/MainModelObject.h"

#include <cstdint>
#include <new>
#include <vector>

// One model's mesh group built by hand: `opaque` opaque meshes then `translucent` ones,
// each with its shader slot.
struct HandModel {
    HandModel(std::vector<std::uint16_t> slots, std::uint32_t opaque, std::uint32_t cull = 0)
        : meshes(slots.size()), pointers(slots.size()) {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            meshes[i] = {};
            meshes[i].shaderIndex = slots[i];
            meshes[i].value = static_cast<std::uint8_t>(cull);
            pointers[i] = &meshes[i];
        }
        block.resize(sizeof(fzgl::S_MODEL_MESH_GROUP) + pointers.size() * sizeof(void*));
        auto* group = new (block.data()) fzgl::S_MODEL_MESH_GROUP{};
        group->meshCountA = opaque;
        group->meshCountB = static_cast<std::uint32_t>(slots.size()) - opaque;
        for (std::size_t i = 0; i < pointers.size(); ++i) group->Meshes()[i] = pointers[i];
        groupPointer = group;
        data = fzgl::CModelData::CreateEmpty(nullptr);
        data->m_meshGroups = &groupPointer;
        data->m_meshGroupCount = 1;
        data->m_groupCount[0] = 1;
        object.modelData = data;
    }
    ~HandModel() {
        object.modelData = nullptr;
        data->m_meshGroups = nullptr;
        data->m_meshGroupCount = 0;
        data->m_groupCount[0] = 0;
        fzgl::ReleaseRefLocked(data);
    }
    const fzgl::S_MODEL_MESH* Mesh(std::size_t i) const { return &meshes[i]; }

    std::vector<fzgl::S_MODEL_MESH> meshes;
    std::vector<fzgl::S_MODEL_MESH*> pointers;
    std::vector<std::uint8_t> block;
    fzgl::S_MODEL_MESH_GROUP* groupPointer = nullptr;
    fzgl::CModelData* data = nullptr;
    CVeskMainModelObject object;
};
