#pragma once
// What the resource loader tells a unit's actor: one word per unit id (0..315), set
// by the loader's steps and read and cleared by the actor's code. Ids out of range
// are ignored.
#include <cstdint>

void RaiseActorNotification(std::uint32_t unitId, std::uint16_t bits);
// The word, cleared by the reading.
std::uint16_t TakeActorNotifications(std::uint32_t unitId);
void ClearActorNotifications();
