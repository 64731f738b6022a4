#pragma once
// A model object with cloth and hair: the cloth object set the cloth workers simulate
// and the hair the drawing thread simulates. Cloth sets come with the cloth
// simulation; until then a set call holds what it is given (null).
#include "engine/model/ExpressiveModelObject.h"

namespace fzgl {

class CClothObjectSet;
class CHairManager;

class CClothHairModelObject : public CExpressiveModelObject {
public:
    // Holds the set (the previous one is the cloth simulation's to end).
    void SetClothObjectSet(CClothObjectSet* set) { m_clothSet = set; }
    CClothObjectSet* GetClothObjectSet() const { return m_clothSet; }
    // Drops the link to another model object's skeleton (the object, the root matrix
    // it lent, the attach joint) and the cloth's driving pose with it.
    void UnlinkClothModelObject();
    void SetHairObject(CHairManager* hair) { m_hair = hair; }
    CHairManager* GetHairObject() const { return m_hair; }

    CClothObjectSet* m_clothSet = nullptr;
    CHairManager* m_hair = nullptr;
};

} // namespace fzgl
