#pragma once
// The scene coordinators of the cloth-hair model kind (character models outside the
// actors' main lists) and the character shadow cascades' coordinator over it, with the
// kind's mesh draw.
#include "engine/model/BoneMatrixBinding.h"
#include "engine/cloth/ClothHairModelObject.h"
#include "game/render/SceneCoordinatorTemplate.h"

using CClothHairSceneCoordinator = fzgl::CSceneCoordinatorTemplate<TCoordinatorEntry<fzgl::CClothHairModelObject>>;

class CVeskShadowSceneCoordinator final : public fzgl::CShadowSceneCoordinator<CClothHairSceneCoordinator> {};

// Kinds 0 and 2 skinned; kind 1 rigid with the joint's palette bound first (the plain
// rigid set-up without palette tables); kind 3 tessellated (below).
void DrawPrimSetMesh(fzgl::CClothHairModelObject& object, const fzgl::S_MODEL_MESH& mesh,
                     const SCoordinatorDrawState& state, fzgl::CDX11SynergisticGraphicsContext* context,
                     fzgl::CShader* shader);
// A tessellated mesh: the shader's tessellation query on the entry of the state's
// tessellation table that the mesh's record number names, then, when it answers segment
// groups, the tessellated draw over both group counts. Nothing without a table (the
// state carries none), past its end, or for a shader that answers no groups.
void DrawClothHairTessellatedMesh(fzgl::CClothHairModelObject& object, const fzgl::S_MODEL_MESH& mesh,
                                  const SCoordinatorDrawState& state, fzgl::CDX11SynergisticGraphicsContext* context,
                                  fzgl::CShader* shader);

// The palette tables of the object's cloth table (`external`: its external skeleton's).
// Null until the cloth object set carries its joint tables (the cloth simulation, issue
// 94): joint-bound meshes then draw with the plain rigid set-up and copy no palette.
const fzgl::S_JOINT_PALETTE_TABLES* JointPaletteTablesOf(const fzgl::CClothHairModelObject& object, bool external);
// The publication finds a kind's tables by argument-dependent lookup: the kind's class
// lives in fzgl.
namespace fzgl {
using ::JointPaletteTablesOf;
} // namespace fzgl

// The palette binding of a mesh bound to one joint, bit 15 choosing the external
// skeleton's tables when the object had one as its list was built (`hasExternal`: the
// live link is the update side's). False when nothing was bound.
bool BindClothHairJointMatrix(const fzgl::CClothHairModelObject& object, bool hasExternal, fzgl::CShader* shader,
                              const fzgl::S_MODEL_MESH& mesh);
