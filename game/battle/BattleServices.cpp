/*
 * Keeps one atomic pointer to the installed services, stored with release and loaded with acquire,
 * and falls back to a shared neutral object when it is null.
 */
#include "game/battle/BattleServices.h"

#include <atomic>

namespace {
IBattleServices g_neutralBattleServices;
std::atomic<IBattleServices*> g_battleServices{nullptr};
} // namespace

void SetBattleServices(IBattleServices* services) { g_battleServices.store(services, std::memory_order_release); }

IBattleServices& GetBattleServices() {
    IBattleServices* services = g_battleServices.load(std::memory_order_acquire);
    return services != nullptr ? *services : g_neutralBattleServices;
}
