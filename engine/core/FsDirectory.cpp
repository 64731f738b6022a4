// Directory operations of the engine file system. They run on the calling thread
// and leave the file-system lock before they call the operating system.
#include "engine/core/Fs.h"
#include "engine/core/FsBlockCache.h"
#include "engine/core/FsInternal.h"
#include "engine/core/FsMirror.h"
#include "engine/core/FsPath.h"

#include <cstring>

namespace fzgl {

namespace {

// Resolves path to its mount, its path within the mount ('/'), and the native path.
std::int32_t ResolveNative(FsContext* fs, const char16_t* path, FsMountEntry** mount, char16_t* inMount,
                           char16_t* native) {
    // A path that resolves to no mount is refused with the same error as one that does not
    // resolve, so callers can rely on a non-null mount after success.
    if (FsResolvePath(fs, path, mount, inMount, u'/') != kFsOk || !*mount) return kFsErrPath;
    return FsFormNativePath(*mount, inMount, native, kFsPathUnits);
}

// Block cache keys use '/' where native paths use '\\': "C:\data\a.bin" is looked up as
// "C:/data/a.bin". The length is not checked, so key must have room for all of native and its
// terminator.
void CacheKey(const char16_t* native, char16_t* key) {
    std::int32_t i = 0;
    for (; native[i]; ++i) key[i] = native[i] == u'\\' ? u'/' : native[i];
    key[i] = 0;
}

// Drops what both caches hold of the file; file-system lock held.
void DropCached(FsContext* fs, FsMountEntry* mount, const char16_t* inMount, const char16_t* native) {
    // The two caches name a file differently: the mirror by mount and path within it, the block
    // cache by native path. The block cache is optional.
    FsMirrorDropFile(fs->mirror, mount, inMount);
    if (fs->blockCache) {
        char16_t key[kFsPathUnits];
        CacheKey(native, key);
        FsBlockCacheDropFile(fs->blockCache, key);
    }
}

struct Resolved {
    FsMountEntry* mount;
    char16_t inMount[kFsPathUnits];
    char16_t native[kFsPathUnits];
};

// Resolves under the file-system lock (which is left again before the operating
// system is called); drops what the caches hold of the file when asked.
std::int32_t ResolveStarted(FsContext* fs, const char16_t* path, Resolved* at, bool dropCaches) {
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    if (std::int32_t e = ResolveNative(fs, path, &at->mount, at->inMount, at->native)) return e;
    // Dropped before the operating system is called, so contents of the old file are not left
    // behind by a successful delete or rename. If the operation then fails, the file merely has to
    // be cached again.
    if (dropCaches) DropCached(fs, at->mount, at->inMount, at->native);
    return kFsOk;
}

using WideOp = std::int32_t (*)(FsContext*, const char16_t*);

std::int32_t CallWide(FsContext* fs, const char* path, WideOp op) {
    char16_t p[kFsPathUnits];
    // Tested here because the wide functions take the lock through fs without testing it
    // themselves.
    if (!fs) return kFsErrArgument;
    if (FsToWide(path, p)) return kFsErrText;
    return op(fs, p);
}

// Any failure to read the attributes counts as not existing, even when the entry is there but
// cannot be queried. The callers then try to create it and report the error of that attempt.
bool Exists(const char16_t* native, std::uint32_t* attributes) {
    return plat::GetFileAttributes(native, attributes) == 0;
}

} // namespace

std::int32_t FsFillFindInfo(FsFileSlot* slot, const plat::FindData& data, FsInfo* info) {
    std::memset(info, 0, sizeof *info);
    info->type = (data.attributes & plat::kAttrDirectory) ? kFsInfoDirectory : kFsInfoFile;
    info->storage = slot->mount && slot->mount->device ? FsStorageCode(slot->mount->device->kind) : 0;
    info->size = data.size;
    FsDateFromFileTime(data.times.creation, &info->creation);
    FsDateFromFileTime(data.times.lastWrite, &info->lastWrite);
    FsDateFromFileTime(data.times.lastAccess, &info->lastAccess);
    // The mount's name is copied without a length check, hence the extra kFsNameUnits; the loops
    // after it stop at kFsPathUnits.
    char16_t name[kFsPathUnits + kFsNameUnits];
    std::int32_t n = 0;
    if (slot->mount) {
        plat::Lock lock(slot->mount->lock);
        for (const char16_t* p = slot->mount->name; *p; ++p) name[n++] = *p;
    }
    const char16_t* slash = FsFindLastPathChar(slot->path, u'/');
    const std::int32_t keep = slash ? static_cast<std::int32_t>(slash - slot->path) + 1 : 0;
    // A directory part cut short here does not pass unnoticed: no room is left for the entry's
    // name, and the next loop answers kFsErrText.
    for (std::int32_t i = 0; i < keep && n + 1 < kFsPathUnits; ++i) name[n++] = slot->path[i];
    for (const char16_t* p = data.name; *p; ++p) {
        if (n + 1 >= kFsPathUnits) return kFsErrText;
        name[n++] = *p;
    }
    name[n] = 0;
    return FsToMultibyte(name, info->name, sizeof info->name);
}

std::int32_t FsGetPathInfoA(FsContext* fs, const char* path, FsInfo* info) {
    char16_t p[kFsPathUnits], inMount[kFsPathUnits], native[kFsPathUnits];
    if (!fs) return kFsErrArgument;
    if (!info) return kFsErrArgument;
    if (FsToWide(path, p)) return kFsErrText;
    // Cleared before the steps that can still fail, so an error from here on does not leave old
    // values in info.
    std::memset(info, 0, sizeof *info);
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    FsMountEntry* mount = nullptr;
    if (std::int32_t e = FsResolvePath(fs, p, &mount, inMount, u'/')) return e;
    if (!mount) return kFsErrPath;
    if (FsFormNativePath(mount, inMount, native, kFsPathUnits) != kFsOk) return kFsErrText;
    char16_t name[kFsPathUnits + kFsNameUnits];
    std::int32_t n = 0;
    {
        plat::Lock lock(mount->lock);
        for (const char16_t* q = mount->name; *q; ++q) name[n++] = *q;
    }
    for (const char16_t* q = inMount; *q && n + 1 < kFsPathUnits; ++q) name[n++] = *q;
    name[n] = 0;
    const std::uint32_t storage = FsStorageCode(mount->device->kind);
    locked.Leave();
    plat::Find* find = nullptr;
    plat::FindData data;
    // The attributes, size and times come from a directory search, so the file itself is not
    // opened. The name answered is the one asked for, not the spelling the search found.
    if (std::uint32_t os = plat::FindFirst(native, &find, &data)) return FsMapError(os);
    plat::FindClose(find);
    info->type = (data.attributes & plat::kAttrDirectory) ? kFsInfoDirectory : kFsInfoFile;
    info->storage = storage;
    info->size = data.size;
    FsDateFromFileTime(data.times.creation, &info->creation);
    FsDateFromFileTime(data.times.lastWrite, &info->lastWrite);
    FsDateFromFileTime(data.times.lastAccess, &info->lastAccess);
    return FsToMultibyte(name, info->name, sizeof info->name);
}

std::int32_t FsCreateDirectoryW(FsContext* fs, const char16_t* path) {
    Resolved at;
    if (std::int32_t e = ResolveStarted(fs, path, &at, false)) return e;
    const char16_t* native = at.native;
    std::uint32_t attributes;
    // A directory that already exists is a success, so the call can be repeated; a file of that
    // name is an error.
    if (Exists(native, &attributes)) return (attributes & plat::kAttrDirectory) ? kFsOk : kFsErrPath;
    return FsMapError(plat::CreateDirectory(native));
}

std::int32_t FsCreateDirectoriesW(FsContext* fs, const char16_t* path) {
    Resolved at;
    if (std::int32_t e = ResolveStarted(fs, path, &at, false)) return e;
    const char16_t* native = at.native;
    // Creation starts after the first backslash beyond the first unit, so the part before it must
    // exist already. For "C:\a\b" the walk starts as "C:" and then creates "C:\a" and "C:\a\b".
    // The test for an empty path keeps native + 1 inside the string.
    const char16_t* first = native[0] ? FsFindPathChar(native + 1, u'\\') : nullptr;
    if (!first) return kFsErrPath;
    char16_t walk[kFsPathUnits];
    std::int32_t n = static_cast<std::int32_t>(first - native);
    for (std::int32_t i = 0; i < n; ++i) walk[i] = native[i];
    walk[n] = 0;
    const char16_t* p = first + 1;
    while (*p) {
        const char16_t* start = p;
        while (*p && !FsIsSeparator(*p)) ++p;
        // Two separators in a row would give an empty component, which is refused.
        if (p == start) return kFsErrPath;
        // Room for the separator, the component and the terminator is checked before anything is
        // written to walk.
        if (n + 1 + (p - start) + 1 > kFsPathUnits) return kFsErrText;
        walk[n++] = u'\\';
        for (const char16_t* q = start; q < p; ++q) walk[n++] = *q;
        walk[n] = 0;
        std::uint32_t attributes;
        if (!Exists(walk, &attributes)) {
            // Parents come first, and a failure ends the walk without removing the directories
            // already created.
            if (std::uint32_t os = plat::CreateDirectory(walk)) return FsMapError(os);
        } else if (!(attributes & plat::kAttrDirectory)) {
            return kFsErrPath;
        }
        if (*p) ++p; // a trailing separator ends the walk
    }
    return kFsOk;
}

std::int32_t FsRemoveDirectoryW(FsContext* fs, const char16_t* path) {
    Resolved at;
    if (std::int32_t e = ResolveStarted(fs, path, &at, false)) return e;
    const char16_t* native = at.native;
    return FsMapError(plat::RemoveDirectory(native));
}

std::int32_t FsDeleteFileW(FsContext* fs, const char16_t* path) {
    Resolved at;
    if (std::int32_t e = ResolveStarted(fs, path, &at, true)) return e;
    return FsMapError(plat::DeleteFile(at.native));
}

std::int32_t FsRenameFileW(FsContext* fs, const char16_t* path, const char16_t* newName) {
    // Renaming stays inside the directory: a new name that could lead elsewhere is refused.
    const std::int32_t nameLen = FsPathLength(newName);
    // A length that does not end at the terminator means the name is longer than FsPathLength
    // counts, so it is refused instead of being cut.
    if (nameLen == 0 || newName[nameLen] != 0) return kFsErrPath;
    for (std::int32_t i = 0; i < nameLen; ++i)
        if (FsIsSeparator(newName[i]) || newName[i] == u':') return kFsErrPath;
    if ((nameLen == 1 && newName[0] == u'.') || (nameLen == 2 && newName[0] == u'.' && newName[1] == u'.'))
        return kFsErrPath;
    Resolved at;
    if (std::int32_t e = ResolveStarted(fs, path, &at, true)) return e;
    const char16_t* native = at.native;
    // A path ending in a separator names no file to rename.
    if (!FsPathFileName(native)) return kFsErrPath;
    const char16_t* sep = FsFindLastPathChar(native, u'\\');
    const std::int32_t keep = sep ? static_cast<std::int32_t>(sep - native) + 1 : 0;
    // The limit includes the terminator: with 250 units kept, a new name of 9 units fits exactly
    // (260) and one of 10 is refused.
    if (keep + nameLen + 1 > 260) return kFsErrText;
    char16_t target[kFsPathUnits];
    for (std::int32_t i = 0; i < keep; ++i) target[i] = native[i];
    // Runs to nameLen inclusive, so the terminator is copied too.
    for (std::int32_t i = 0; i <= nameLen; ++i) target[keep + i] = newName[i];
    return FsMapError(plat::MoveFile(native, target));
}

std::int32_t FsSetFileTimesW(FsContext* fs, const char16_t* path, const FsDate* creation, const FsDate* lastWrite,
                             const FsDate* lastAccess) {
    Resolved at;
    if (std::int32_t e = ResolveStarted(fs, path, &at, false)) return e;
    const char16_t* native = at.native;
    std::uint64_t times[3];
    const FsDate* dates[3] = {creation, lastWrite, lastAccess};
    // All dates are converted before the file is opened, so an invalid one leaves the file
    // untouched. A null date leaves its entry in times unset, and a null pointer is passed for it
    // below.
    for (int i = 0; i < 3; ++i)
        if (dates[i] && !FsDateToFileTime(*dates[i], &times[i])) return kFsErrArgument;
    plat::FileHandle f;
    if (std::uint32_t os = plat::OpenFile(native, plat::kAccessWrite, plat::kShareNone, plat::Disposition::OpenExisting, &f))
        return FsMapError(os);
    const std::uint32_t os = plat::SetFileTimes(f, creation ? &times[0] : nullptr, lastWrite ? &times[1] : nullptr,
                                                lastAccess ? &times[2] : nullptr);
    // Closed before the result is looked at, so a failure to set the times does not leave the file
    // open.
    plat::CloseFile(f);
    return FsMapError(os);
}

std::int32_t FsCreateDirectory(FsContext* fs, const char* path) { return CallWide(fs, path, FsCreateDirectoryW); }
std::int32_t FsCreateDirectories(FsContext* fs, const char* path) { return CallWide(fs, path, FsCreateDirectoriesW); }
std::int32_t FsRemoveDirectory(FsContext* fs, const char* path) { return CallWide(fs, path, FsRemoveDirectoryW); }
std::int32_t FsDeleteFile(FsContext* fs, const char* path) { return CallWide(fs, path, FsDeleteFileW); }

std::int32_t FsRenameFile(FsContext* fs, const char* path, const char* newName) {
    char16_t p[kFsPathUnits], n[kFsPathUnits];
    if (!fs) return kFsErrArgument;
    // Both texts are converted before the file-system lock is taken, and either one failing ends
    // the call before anything is dropped or renamed.
    if (FsToWide(path, p) || FsToWide(newName, n)) return kFsErrText;
    return FsRenameFileW(fs, p, n);
}

std::int32_t FsSetFileTimes(FsContext* fs, const char* path, const FsDate* creation, const FsDate* lastWrite,
                            const FsDate* lastAccess) {
    char16_t p[kFsPathUnits];
    if (!fs) return kFsErrArgument;
    if (FsToWide(path, p)) return kFsErrText;
    return FsSetFileTimesW(fs, p, creation, lastWrite, lastAccess);
}

} // namespace fzgl
