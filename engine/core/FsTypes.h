#pragma once
// Records, flags and error codes of the engine file system (see Fs.h).
#include "engine/core/FsHooks.h"

#include <cstdint>

namespace fzgl {

struct FsContext;

// Configuration flags.
constexpr std::uint32_t kFsStartDisc = 1u << 0;
constexpr std::uint32_t kFsStartHdd = 1u << 1;
constexpr std::uint32_t kFsStartNw = 1u << 2;
constexpr std::uint32_t kFsSlashRooted = 1u << 16;
constexpr std::uint32_t kFsMountCurrentDirectory = 1u << 17;
constexpr std::uint32_t kFsNativeFallback = 1u << 18;
constexpr std::uint32_t kFsBlockCache = 1u << 19;
constexpr std::uint32_t kFsMirrorCache = 1u << 20;
constexpr std::uint32_t kFsUtf8 = 1u << 21;


// Open flags.
constexpr std::uint32_t kFsOpenRead = 0x1;
constexpr std::uint32_t kFsOpenWrite = 0x2;
constexpr std::uint32_t kFsOpenAccessMask = 0x3;
constexpr std::uint32_t kFsOpenCreate = 0x4;     // with write access
constexpr std::uint32_t kFsOpenKeepExisting = 0x8; // with kFsOpenCreate: open or create, else truncate
constexpr std::uint32_t kFsOpenBlockCache = 0x40;
constexpr std::uint32_t kFsOpenMirror = 0x80;
constexpr std::uint32_t kFsOpenNativePath = 0x1000;
constexpr std::uint32_t kFsOpenNoFallback = 0x2000;

// Seek origins.
constexpr std::uint32_t kFsSeekStart = 0;
constexpr std::uint32_t kFsSeekCurrent = 1;
constexpr std::uint32_t kFsSeekEnd = 2;

constexpr std::uint64_t kFsCurrentPosition = ~0ull;

// Error codes (0 is success).
enum FsError : std::int32_t {
    kFsOk = 0,
    kFsErrArgument = -1,
    kFsErrRegistered = -2,
    kFsErrStarted = -3,
    kFsErrNoMount = -4,
    kFsErrNoSlot = -5,
    kFsErrPath = -6,
    kFsErrMountExists = -7,
    kFsErrBusy = -8,
    kFsErrNothingPending = -9,
    kFsErrNoDevice = -10,
    kFsErrAlreadyOpen = -11,
    kFsErrNotStarted = -12,
    kFsErrNoCurrentDirectory = -13,
    kFsErrInternal = -14,
    kFsErrText = -15,
    kFsErrHandle = -16,
    kFsErrThread = -17,
    kFsErrKind = -18,
    kFsErrNotOpen = -19,
    kFsErrCancelled = -20,
    kFsErrShort = -21,
    kFsErrNotReadable = -22,
    kFsErrNotWritable = -23,
    kFsErrNoMoreEntries = -24,
    kFsErrNotFound = -26,
    kFsErrSystem = -28,
    kFsErrExists = -34,
};

// Request states, answered by FsGetFileState.
enum FsState : std::uint32_t {
    kFsStateNotOpen = 0,
    kFsStateReady = 1,
    kFsStateOpening = 2,
    kFsStateClosing = 3,
    kFsStateReading = 4,
    kFsStateWriting = 5,
    kFsStateFlushing = 6,
    kFsStateCancelling = 7,
    kFsStateFailed = 8,
};

// Local time, to the second.
struct FsDate {
    std::uint16_t year;
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t zero;
};

constexpr std::uint32_t kFsInfoFile = 1;
constexpr std::uint32_t kFsInfoDirectory = 2;

struct FsInfo {
    std::uint32_t type;    // kFsInfoFile or kFsInfoDirectory
    std::uint32_t storage; // 4 disc, 2 local disk, 0 network; a callback file's own code
    std::uint64_t size;
    FsDate creation;
    FsDate lastWrite;
    FsDate lastAccess;
    char name[1024]; // in the file system's code page
};

// A file whose I/O is carried out by the caller's functions on a device's worker.
// Zero step sizes and bursts of 0 or less take the device's own.
struct FsCallbackFileDesc {
    std::uint32_t storage; // 4 disc, 3 network, 0-2 local disk
    std::uint64_t firstReadStep, nextReadStep, firstWriteStep, nextWriteStep;
    std::int32_t readBurst, writeBurst;
    std::int32_t (*open)(const char* path, std::uint32_t openFlags, void** context, void* user);
    void (*close)(void* context, void* user);
    std::int32_t (*read)(void* context, void* buffer, std::uint64_t count, std::uint64_t* done, void* user);
    std::int32_t (*write)(void* context, const void* buffer, std::uint64_t count, std::uint64_t* done, void* user);
    std::int32_t (*seek)(void* context, std::uint64_t position, std::uint32_t origin, std::uint64_t* newPosition,
                         void* user);
    std::int32_t (*getSize)(void* context, std::uint64_t* size, void* user);
    std::int32_t (*getTimes)(void* context, FsDate* creation, FsDate* lastWrite, FsDate* lastAccess, void* user);
    std::int32_t (*flush)(void* context, void* user);
};

} // namespace fzgl
