#pragma once
// The battle result the camp shows first when it is entered after a battle: one static
// presenter whose bytes the camp arms and reads. Until the result menu exists it has
// nothing to show, so an armed presenter closes at its first update.
#include <cstdint>

class CBattleResultPresenter {
public:
    void Reset();
    void Shutdown() { Reset(); }
    void Update();
    void Draw() {}

    std::uint8_t active = 0;
    std::uint8_t closing = 0;
    // Set when the camp was entered from the end of a battle (camp request 3 or 4).
    std::uint8_t afterBattle = 0;
    std::int32_t firstWord = -1;
    std::int32_t secondWord = 0;
};

CBattleResultPresenter& GetBattleResultPresenter();
