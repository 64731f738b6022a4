/*
 * Three shader accessories share one pattern here. ReserveConstants links an accessory's names
 * onto the chain of constant tables, Initialize gives starting values, and Apply brings the
 * shader's constant set up to date for a draw. Constants are reached by their offset from
 * m_constants.First(), so the order of the name tables is part of the code. The scar accessory
 * also holds two textures, which SetResource stores and Apply copies into the shader's pending
 * texture slots. RegisterGameShaderAccessories makes these kinds available together with the
 * lighting kinds.
 */
#include "game/render/GameShaderAccessories.h"

#include "game/render/PreLightAccessories.h"

namespace {

using fzgl::CShaderConstantSet;
using fzgl::S_SHADER_CONSTANT_DESC;

constexpr S_SHADER_CONSTANT_DESC kScarBlendNames[2] = {{"fDamageRate", 0x02, fzgl::kShaderFloat, 0, 0},
                                                       {"fDelayParam", 0x02, fzgl::kShaderFloat, 0, 0}};
constexpr S_SHADER_CONSTANT_DESC kColorControllerNames[1] = {{"ccrACol", 0x02, fzgl::kShaderFloat3, 0, 0}};
// The order matters to Apply: offsets 0 to 3 are only re-marked, while offsets 4 and 5 are
// rewritten as three floats. A name added or moved here needs the loop bounds there, the count
// given to Link and the creator's GetConstantCount changed with it.
constexpr S_SHADER_CONSTANT_DESC kQuenorNames[6] = {
    {"fQuenorThreshold", 0x02, fzgl::kShaderFloat, 0, 0},
    {"fQuenorAdditionalTexThreshold", 0x02, fzgl::kShaderFloat, 0, 0},
    {"fAdditionalTexUVScale", 0x02, fzgl::kShaderFloat, 0, 0},
    {"f2QuenorAdditionalTexOffset", 0x02, fzgl::kShaderFloat2, 0, 0},
    {"f3QuenorEmissive", 0x02, fzgl::kShaderFloat3, 0, 0},
    {"f3QuenorMaskBlendScale", 0x02, fzgl::kShaderFloat3, 0, 0},
};
constexpr std::uint32_t kScarResourceFirst = 134;

// A constant the game writes between draws is uploaded again when it is not held as a
// written value of its own kind (a library default or a bound value).
void GameAccessoryRemarkUnwritten(CShaderConstantSet* set, std::uint32_t index) {
    if (set->Slot(index)->storage != fzgl::kStorageSlot) set->MarkDirty(index);
}

} // namespace

// ---- "ScarBlend" ---------------------------------------------------------------------

CVESKScarBlendAccessory::~CVESKScarBlendAccessory() {
    // A non-null owner stands for a reference this accessory holds, and it is given back here. The
    // texture pointer carries no reference of its own, so it is dropped along with its owner.
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (m_owners[i]) fzgl::ReleaseRefLocked(m_owners[i]);
        m_owners[i] = nullptr;
        m_textures[i] = nullptr;
    }
}

const fzgl::CShaderConstantTable* CVESKScarBlendAccessory::ReserveConstants(const fzgl::CShaderConstantTable* chain) {
    // The 2 agrees with the creator's GetConstantCount. Initialize and Apply later reach the names
    // as First() and First() + 1.
    return m_constants.Link(chain, kScarBlendNames, 2);
}

bool CVESKScarBlendAccessory::Initialize(fzgl::CShader* shader) {
    // A shader without a constant set is no failure: the defaults are skipped and the accessory
    // still reports success.
    if (CShaderConstantSet* set = shader->m_constantSet) {
        fzgl::SetShaderParamFloat(set, m_constants.First(), 0.0f);
        fzgl::SetShaderParamFloat(set, m_constants.First() + 1, 0.0f);
    }
    return true;
}

void CVESKScarBlendAccessory::Apply(fzgl::CShader* shader) {
    if (CShaderConstantSet* set = shader->m_constantSet) {
        GameAccessoryRemarkUnwritten(set, m_constants.First());
        GameAccessoryRemarkUnwritten(set, m_constants.First() + 1);
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The slot is looked up again at each apply. A result at or past kShaderTextureSlots means
        // there is nowhere to put the texture, and it is skipped. A null m_textures[i] is still
        // written, which empties the pending slot after the resource was taken away.
        const std::uint32_t slot = fzgl::PendingSlotOfResource(shader, kScarResourceFirst + i);
        if (slot < fzgl::kShaderTextureSlots) shader->m_pendingTextures[slot] = m_textures[i];
    }
}

std::uint32_t CVESKScarBlendAccessory::SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture,
                                                   fzgl::CResource* owner, fzgl::CShader*) {
    // Returning 0 tells the caller that the id is not one of this accessory's, and nothing has
    // changed. Ids 134 and 135 return 1, also when a null owner clears the entry.
    if (id != kScarResourceFirst && id != kScarResourceFirst + 1) return 0;
    const std::uint32_t i = id - kScarResourceFirst;
    fzgl::ReplaceOwner(&m_owners[i], owner);
    // The binding is kept only while an owner is held with it, so a texture passed without an
    // owner is stored as null.
    m_textures[i] = owner ? texture : nullptr;
    return 1;
}

// ---- "ColorController" ---------------------------------------------------------------

namespace fzgl {

const CShaderConstantTable* CCCRAcc::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kColorControllerNames, 1);
}

bool CCCRAcc::Initialize(CShader* shader) {
    Apply(shader);
    return true;
}

void CCCRAcc::Apply(CShader* shader) {
    static const float kNoColour[3] = {0, 0, 0};
    // Zeros are written at each apply, so a colour put into this constant between draws is
    // replaced here.
    if (shader->m_constantSet) SetShaderParamFloat3(shader->m_constantSet, m_constants.First(), kNoColour);
}

} // namespace fzgl

// ---- "Qn" ----------------------------------------------------------------------------

const fzgl::CShaderConstantTable* CQuenorAccessory::ReserveConstants(const fzgl::CShaderConstantTable* chain) {
    return m_constants.Link(chain, kQuenorNames, 6);
}

bool CQuenorAccessory::Initialize(fzgl::CShader* shader) {
    // Only the threshold has a value of its own; the rest keep what the library gave.
    if (shader->m_constantSet) fzgl::SetShaderParamFloat(shader->m_constantSet, m_constants.First(), 1.0f);
    return true;
}

void CQuenorAccessory::Apply(fzgl::CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return;
    const std::uint32_t first = m_constants.First();
    // Offsets 0 to 3 are the three single floats and the two-float offset.
    for (std::uint32_t i = 0; i < 4; ++i) GameAccessoryRemarkUnwritten(set, first + i);
    // The two colours go up as three floats whatever form the game left them in.
    for (std::uint32_t i = 4; i < 6; ++i) {
        // A colour that is not dirty is left alone, which avoids marking it for upload without a
        // change.
        if (!set->IsDirty(first + i)) continue;
        // The value is copied out first because the write goes to the same constant it was read
        // from. The fourth float is dropped.
        const fzgl::S_FLOAT4 v = fzgl::SlotFloat4(set, first + i);
        fzgl::SetShaderParamFloat3(set, first + i, &v.x);
    }
}

void RegisterColorControllerAccessoryCreator() { fzgl::RegisterCreatorOnce<fzgl::CCCRAccCreator>(); }
void RegisterQuenorAccessoryCreator() { fzgl::RegisterCreatorOnce<CQuenorAccessoryCreator>(); }
void RegisterScarBlendAccessoryCreator() { fzgl::RegisterCreatorOnce<CVESKScarBlendAccessoryCreator>(); }

void RegisterGameShaderAccessories() {
    RegisterPreLightAccessoryCreator();
    RegisterLightMapAccessoryCreator();
    RegisterColorControllerAccessoryCreator();
    RegisterQuenorAccessoryCreator();
    RegisterScarBlendAccessoryCreator();
}
