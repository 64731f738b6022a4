#pragma once
// The thin platform file interface of the system layer, over the engine file
// system held by the engine system object. Status: 0 success, 7 file not found,
// 52 any other failure.
#include <cstdint>

constexpr std::uint32_t kSysFileOk = 0;
constexpr std::uint32_t kSysFileNotFound = 7;
constexpr std::uint32_t kSysFileFailed = 52;

// The first value is always 0, the second the size.
struct SFileSizeRecord {
    std::uint64_t high;
    std::uint64_t size;
};

// "./" counts as an existing directory of size 0 without asking the file system.
std::uint32_t PlatformPathStat(const char* path, SFileSizeRecord* sizeRecord);
std::uint32_t PlatformFileDelete(const char* path);
// Free space always reads as 0 blocks.
std::uint32_t PlatformGetFreeSpace(const char* path, std::uint64_t* blockSize, std::uint64_t* blockCount);
// Read access only; both flags must be 0.
std::uint32_t PlatformFileOpen(const char* path, std::uint64_t* handle, std::uint32_t flagA, std::uint32_t flagB);
std::uint32_t PlatformFileClose(std::uint64_t handle);
std::uint32_t PlatformFileRead(std::uint64_t handle, void* buffer, std::uint64_t size, std::uint64_t* count);
std::uint32_t PlatformFileWrite(std::uint64_t handle, const void* buffer, std::uint64_t size, std::uint64_t* count);
std::uint32_t PlatformFileGetSize(std::uint64_t handle, SFileSizeRecord* sizeRecord);
std::int32_t ClearFileSizeRecord(SFileSizeRecord* record);
