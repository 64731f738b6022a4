/*
 * Passes the camp's talk calls on to the town manager. The manager is looked up again on each call
 * and nothing is stored here, so one shared object serves the camp whether or not a town exists at
 * that moment.
 */
#include "game/app/town/CampTalkTown.h"

#include "game/app/town/TownManager.h"

bool CCampTalkTown::SelectUnit(std::uint32_t unitSlot, std::uint8_t flag) {
    CTownManager* town = CTownManager::GetInstance();
    return town != nullptr && town->SelectUnit(unitSlot, flag);
}

bool CCampTalkTown::StartTalkList(std::uint32_t unitSlot, std::uint8_t pickFlag) {
    CTownManager* town = CTownManager::GetInstance();
    return town != nullptr && town->StartTalkList(unitSlot, pickFlag);
}

std::int32_t CCampTalkTown::GetCurrentTalk() const {
    const CTownManager* town = CTownManager::GetInstance();
    return town != nullptr ? town->GetCurrentTalk() : -1;
}

std::int32_t CCampTalkTown::PeekNextTalk() const {
    const CTownManager* town = CTownManager::GetInstance();
    return town != nullptr ? town->PeekNextTalk() : -1;
}

std::int32_t CCampTalkTown::GetTalkCategory() const {
    const CTownManager* town = CTownManager::GetInstance();
    return town != nullptr ? town->GetTalkCategory() : -1;
}

// The index the town returns is dropped. A caller sees the end of the list through GetCurrentTalk,
// which gives -1 once the cursor has run out.
void CCampTalkTown::NextTalk() {
    if (CTownManager* town = CTownManager::GetInstance()) town->NextTalk();
}

bool CCampTalkTown::GetTalkFlag() const {
    const CTownManager* town = CTownManager::GetInstance();
    return town != nullptr && town->GetTalkFlag() != 0;
}

// Without a town this answers true, unlike GetTalkFlag: no manager also means no event.
bool CCampTalkTown::GetNoEvent() const {
    const CTownManager* town = CTownManager::GetInstance();
    return town == nullptr || town->GetNoEvent() != 0;
}

std::int32_t CCampTalkTown::ChooseForUnit(std::uint32_t unitSlot, bool yes) {
    CTownManager* town = CTownManager::GetInstance();
    // The rules take the window's own entry value: 0 yes, 1 no.
    return town != nullptr ? town->ChooseForUnit(unitSlot, yes ? 0 : 1) : -1;
}

void CCampTalkTown::ResetTalkList() {
    if (CTownManager* town = CTownManager::GetInstance()) town->ResetTalkList();
}

void InstallCampTalkTown() {
    // Static, because the camp is handed its address and goes on using it after this function
    // returns.
    static CCampTalkTown s_campTalkTown;
    SetCampConversation(&s_campTalkTown);
}
