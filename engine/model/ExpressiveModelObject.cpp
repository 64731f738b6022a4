#include "engine/model/ExpressiveModelObject.h"

#include "engine/core/Resource.h"

namespace fzgl {

void CExpressiveModelObject::SetResources(CModelData* modelData, CResource* resource2, CResource* resource3,
                                          CResource* resource4, CResource* expression) {
    // Taken before the base's release runs, which drops the old expression.
    if (expression) AddRefLocked(expression);
    CModelObject::SetResources(modelData, resource2, resource3, resource4);
    m_expression = expression;
}

void CExpressiveModelObject::ReleaseResources() {
    if (m_expression) ReleaseRefLocked(m_expression);
    m_expression = nullptr;
    CModelObject::ReleaseResources();
}

} // namespace fzgl
