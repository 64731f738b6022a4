#pragma once
// The sound manager's count of archive reads in progress: its stream players look at
// it to ease off the disk while the game loads. Readers bracket every read of the
// archive body with the pair.
#include <cstdint>

// Both do nothing while no sound manager exists.
void BeginStreamFileAccess();
void EndStreamFileAccess();

// Whether a sound manager exists to count the reads (set by its start-up and
// shutdown), and the count it holds.
void SetStreamFileAccessManager(bool exists);
std::int32_t GetStreamFileAccessCount();
