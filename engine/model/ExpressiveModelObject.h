#pragma once
// A model object with one more shared resource, the expression resource, handed over
// with the model's other resources.
#include "engine/model/ModelObject.h"

namespace fzgl {

class CExpressiveModelObject : public CModelObject {
public:
    void SetResources(CModelData* modelData, CResource* resource2, CResource* resource3, CResource* resource4,
                      CResource* expression);
    void ReleaseResources() override;

    CResource* m_expression = nullptr;
};

} // namespace fzgl
