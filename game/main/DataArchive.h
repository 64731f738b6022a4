#pragma once
// Reads of game files by numeric id from the data archive (ids 0-7008 are archive
// entries, 7009-7508 registered loose downloadable-content files).
#include <cstdint>

namespace fzgl {
class IMemoryAllocator;
}

// The file's size in bytes; 0 for an unknown id.
std::uint32_t GetArchiveFileSize(std::int32_t fileId);

// Reads the file (or `length` bytes from `offset`; 0 and 0 mean all of it) into
// `buffer`, or into a new block from `allocator` (the system heap when null) when
// `buffer` is null. Answers the buffer holding the data, or null.
void* ReadArchiveFile(std::int32_t fileId, void* buffer, std::uint32_t offset, std::uint32_t length,
                      fzgl::IMemoryAllocator* allocator);

// Test hook: called with the id of every ReadArchiveFile request, before the read and
// whether or not it succeeds, so a test can see which entries a loader opened. Null
// (the default) turns it off. Set it while no other thread reads the archive.
using ArchiveReadObserver = void (*)(std::int32_t fileId);
void SetArchiveReadObserver(ArchiveReadObserver observer);

// Called with the file's size after every read by id that delivered its bytes, on the
// thread that read (the main thread or "BackRead"); null (the default) turns it off.
// A hook may still run once just after it was replaced, so it must not reach an object
// its setter may delete.
using ArchiveReadCompletedHook = void (*)(std::uint32_t size);
void SetArchiveReadCompletedHook(ArchiveReadCompletedHook hook);

// Loads the index and starts the decoding pipeline and the background-read thread;
// false (start-up must end) when the index is missing or too short.
bool OpenDataArchive();
// Stops the threads, frees the pipeline's memory and closes the archive body.
void CloseDataArchive();
