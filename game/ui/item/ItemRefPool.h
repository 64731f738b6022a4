#pragma once
// The program-wide pool of item references the menus build their item arrays from, so
// that no menu allocates while its screen runs. The screen installs it in its start
// step and removes it in its end step; entries are never returned one by one. A
// sub-pool is one stretch of it a menu takes again from its start each time it
// rebuilds. Main thread only.
#include <cstdint>

struct ItemRef;

// Allocates n entries, each {0, -1}, with nothing handed out; a failed allocation
// leaves the capacity 0, so every request fails. An installed pool is removed first.
void InstallItemRefPool(std::uint32_t n);
void RemoveItemRefPool();
// The next n entries, or null: no pool, or fewer than n left (never part of a run).
ItemRef* TakeItemRefs(std::uint32_t n);
// Takes n entries of the pool as the sub-pool (none when they do not fit), nothing of
// it handed out yet.
void OpenItemRefSubPool(std::uint32_t n);
void CloseItemRefSubPool();
void RewindItemRefSubPool();
ItemRef* TakeSubItemRefs(std::uint32_t n);

std::uint32_t GetItemRefPoolCapacity();
std::uint32_t GetItemRefPoolUsed();
std::uint32_t GetItemRefSubPoolUsed();
