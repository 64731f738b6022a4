#pragma once
// The handlers of the touch events the damage collision queues, and the two contact
// rules that act while the contact is reported.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CVeskDataBase;

void PickUpItem(CVeskDataBase* unit, CVeskDataBase* item);
void TouchSpecialActor(CVeskDataBase* unit, CVeskDataBase* other);
void TouchMount(CVeskDataBase* unit, CVeskDataBase* other);
void ClashAttackObjects(CVeskDataBase* a, CVeskDataBase* b);
// An attack object touched the stage object `stageValue` with its collision object.
void TouchStage(CVeskDataBase* attackObject, std::uint32_t stageValue, std::int32_t collisionObject,
                const Vector4& contact);
void HandleCategory13Contact(std::uint32_t bodyActor, std::uint32_t other);
void HandleCategory14Contact(std::uint32_t a, std::uint32_t b);
