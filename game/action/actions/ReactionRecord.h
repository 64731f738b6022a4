#pragma once
// A hit reaction as an action module keeps and takes it: what struck, from where and
// with which attack.
#include <cstdint>

struct SAttackRecordView;

struct SVeskReactionRecord {
    std::int32_t kind = -1;
    float angle = 6.2831855f; // none
    float value = -1.0f;
    // The attacker's actor id when taken from a module (-1 when its handle no longer
    // resolves); its handle when kept in one.
    std::int32_t attacker = -1;
    const SAttackRecordView* attackRecord = nullptr;
};
