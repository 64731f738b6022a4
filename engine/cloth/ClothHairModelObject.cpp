/*
 * Resets the skeleton link fields and unbinds the cloth set's pose; the set itself stays.
 */
#include "engine/cloth/ClothHairModelObject.h"

namespace fzgl {

void CClothHairModelObject::UnlinkClothModelObject() {
    external = nullptr;
    m_rootMatrix = nullptr;
    m_attachJoint = -1;
    if (m_clothSet != nullptr) m_clothSet->UnbindPose();
}

} // namespace fzgl
