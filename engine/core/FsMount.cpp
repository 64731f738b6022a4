// Mounts of the engine file system and the resolution of paths through them.
#include "engine/core/Fs.h"
#include "engine/core/FsBlockCache.h"
#include "engine/core/FsInternal.h"
#include "engine/core/FsMirror.h"
#include "engine/core/FsPath.h"
#include "platform/Drive.h"

#include <cwctype>

namespace fzgl {

namespace {

// Keeps a table of named mounts, each tying a name to a native root, a device and a current
// directory, and turns engine paths into a mount plus a path inside it. The slashRooted setting
// picks the naming scheme: "/C/play" compared exactly, or "C:play" compared without ASCII case.
// FsResolvePath does the lookup, FsChooseNativePath adds the fallback to native paths, and
// FsFormNativePath puts the mount's root back in front. Entries move between a free list and a
// mounted list under FsLocked, while each entry's own lock guards its strings. The
// narrow-character functions convert their text and pass it to the wide ones.
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// A shorter string mismatches at its terminator, so the zero test on a alone is enough to end an
// equal pair.
bool NamesEqual(const char16_t* a, const char16_t* b, bool exact) {
    for (;; ++a, ++b) {
        if (exact ? *a != *b : AsciiLower(*a) != AsciiLower(*b)) return false;
        if (*a == 0) return true;
    }
}

bool IsNameChar(char16_t c) { return c == u'_' || std::iswalnum(static_cast<wint_t>(c)); }

// Truncates silently at capacity - 1 units and always terminates, so callers that must reject long
// text check the length first.
void CopyUnits(char16_t* out, const char16_t* in, std::int32_t capacity) {
    std::int32_t i = 0;
    for (; in[i] && i + 1 < capacity; ++i) out[i] = in[i];
    out[i] = 0;
}

// Case matters only in slash-rooted mode; otherwise "c:" finds the mount "C:".
FsMountEntry* FindMount(FsContext* fs, const char16_t* name) {
    for (FsMountEntry* m = fs->mountList; m; m = m->next)
        if (NamesEqual(m->name, name, fs->slashRooted != 0)) return m;
    return nullptr;
}

// Joins rest onto the mount's current directory (or an empty base when rest starts
// with a separator).
std::int32_t JoinInMount(FsMountEntry* mount, const char16_t* rest, char16_t* out, char16_t separator) {
    // The leading separator is skipped because the empty base already stands for the mount's top.
    // Anything else is relative to this mount's own current directory, even when another mount is
    // current.
    if (FsIsSeparator(rest[0])) return FsJoinPath(u"", rest + 1, out, kFsPathUnits, separator);
    plat::Lock lock(mount->lock);
    return FsJoinPath(mount->currentDir, rest, out, kFsPathUnits, separator);
}

// A null result has two meanings: known is false for a drive type with no slot here, and true when
// the slot exists but holds no device. FsMountW reports these as different errors.
FsDevice* DeviceForDriveType(FsContext* fs, plat::DriveType type, bool* known) {
    *known = true;
    switch (type) {
    case plat::DriveType::CdRom: return fs->devices[0];
    case plat::DriveType::Fixed:
    case plat::DriveType::Removable:
    case plat::DriveType::RamDisk: return fs->devices[1];
    case plat::DriveType::Remote: return fs->devices[2];
    default: *known = false; return nullptr;
    }
}

} // namespace

void FsMountBuild(FsMountEntry* m, std::int32_t index) {
    m->index = index;
    m->name[0] = m->root[0] = m->currentDir[0] = 0;
    m->device = nullptr;
    m->openRequests = nullptr;
    m->flag = 0;
    m->lock.Initialize();
    m->prev = m->next = nullptr;
}

// Nothing is inserted between root and path, so the path must bring its own separator: "C:" and
// "/play/x" give "C:\play\x". On kFsErrText the output is left unterminated and must not be read.
std::int32_t FsFormNativePath(FsMountEntry* mount, const char16_t* path, char16_t* out, std::uint32_t capacity) {
    std::uint32_t o = 0;
    {
        // The root is copied under the entry's lock because unmounting clears it.
        plat::Lock lock(mount->lock);
        for (const char16_t* p = mount->root; *p; ++p) {
            // Reserves one unit for the terminator, so a capacity of 4 takes at most 3 characters.
            if (o + 1 >= capacity) return kFsErrText;
            out[o++] = *p == u'/' ? u'\\' : *p;
        }
    }
    for (const char16_t* p = path; *p; ++p) {
        if (o + 1 >= capacity) return kFsErrText;
        out[o++] = *p == u'/' ? u'\\' : *p;
    }
    out[o] = 0;
    return kFsOk;
}

// In slash-rooted mode kFsOk can come with a null mount, meaning the path is the top above all
// mounts. Callers therefore have to test both the result and the mount.
std::int32_t FsResolvePath(FsContext* fs, const char16_t* path, FsMountEntry** mountOut, char16_t* out,
                           char16_t separator) {
    *mountOut = nullptr;
    out[0] = 0;
    if (path[0] == u'\\' && path[1] == u'\\') return kFsErrPath;
    if (fs->slashRooted) {
        char16_t absolute[kFsPathUnits];
        std::int32_t e;
        if (!FsIsSeparator(path[0])) {
            // A relative path is joined to the current mount's name plus its directory: "/C" and
            // "/play" with "x" give "/C/play/x". With no current mount the base stays empty and
            // the path starts from the top.
            char16_t base[kFsPathUnits] = {0};
            if (FsMountEntry* cur = fs->currentMount) {
                plat::Lock lock(cur->lock);
                std::int32_t n = 0;
                for (const char16_t* p = cur->name; *p && n + 1 < kFsPathUnits; ++p) base[n++] = *p;
                for (const char16_t* p = cur->currentDir; *p && n + 1 < kFsPathUnits; ++p) base[n++] = *p;
                base[n] = 0;
            }
            e = FsJoinPath(base, path, absolute, kFsPathUnits, u'/');
        } else if (path[1] == 0) {
            absolute[0] = u'/';
            absolute[1] = 0;
            e = kFsOk;
        } else {
            e = FsJoinPath(u"", path + 1, absolute, kFsPathUnits, u'/');
        }
        if (e != kFsOk) return e;
        if (absolute[0] == 0 || (absolute[0] == u'/' && absolute[1] == 0)) {
            out[0] = absolute[0] ? separator : 0;
            out[1] = 0;
            return kFsOk;
        }
        // Names may contain inner slashes, so several mounts can match one path. The first match
        // wins, and new mounts go to the head of the list, so the latest mounted one is taken.
        for (FsMountEntry* m = fs->mountList; m; m = m->next) {
            std::int32_t n = 0;
            while (m->name[n] && m->name[n] == absolute[n]) ++n;
            if (m->name[n] != 0) continue;
            const char16_t after = absolute[n];
            // The name must end at a component boundary: "/C" matches "/C/x" and "/C" but not
            // "/Cache/x".
            if (after != 0 && !FsIsSeparator(after)) continue;
            *mountOut = m;
            // The separator after the name is kept, so "/C/play" yields "/play" and a bare "/C"
            // yields an empty path.
            return FsCopyPathSeparators(absolute + n, out, kFsPathUnits, separator);
        }
        return kFsErrPath;
    }
    const char16_t* colon = FsFindPathChar(path, u':');
    FsMountEntry* mount;
    const char16_t* rest;
    if (colon) {
        // The colon is part of the mount name, so "C:play" splits into "C:" and "play".
        const std::int32_t n = static_cast<std::int32_t>(colon - path) + 1;
        if (n >= kFsNameUnits) return kFsErrPath;
        char16_t name[kFsNameUnits];
        for (std::int32_t i = 0; i < n; ++i) name[i] = path[i];
        name[n] = 0;
        mount = FindMount(fs, name);
        rest = colon + 1;
    } else {
        mount = fs->currentMount;
        rest = path;
    }
    if (!mount) return kFsErrPath;
    const std::int32_t e = JoinInMount(mount, rest, out, separator);
    if (e == kFsOk) *mountOut = mount;
    return e;
}

// Tries the mounts first, then treats the path as native. In the native case the whole path goes
// to out and the mount returned is the device's own root entry.
std::int32_t FsChooseNativePath(FsContext* fs, const char16_t* path, std::uint32_t openFlags, bool forFind,
                                FsMountEntry** mountOut, char16_t* out) {
    *mountOut = nullptr;
    if (!(openFlags & kFsOpenNativePath)) {
        FsMountEntry* mount = nullptr;
        const std::int32_t e = FsResolvePath(fs, path, &mount, out, u'/');
        if (e == kFsOk && mount) {
            *mountOut = mount;
            return kFsOk;
        }
        if (e == kFsOk && forFind && fs->slashRooted) return kFsOk; // the mount listing
        if (e != kFsOk && (openFlags & kFsOpenNoFallback)) return e;
    }
    // An explicit native open skips the mounts and works even when the general fallback is off.
    if (!fs->nativeFallback && !(openFlags & kFsOpenNativePath)) return kFsErrPath;
    FsDevice* device;
    if (path[0] == u'\\' && path[1] == u'\\') {
        // A network path has no drive letter to query, so it goes straight to the remote slot. Its
        // two leading backslashes are kept while later separators become slashes, hence the offset
        // and capacity of 2.
        device = fs->devices[2];
        if (FsCopyPathSeparators(path + 2, out + 2, kFsPathUnits - 2, u'/') != kFsOk) return kFsErrText;
        out[0] = out[1] = u'\\';
    } else {
        char16_t full[plat::kMaxNativePath];
        if (plat::GetFullPath(path, full, plat::kMaxNativePath) == 0) return kFsErrPath;
        // The drive type is asked of the bare drive, so "D:\data\a" is looked up as "D:\".
        const char16_t root[4] = {full[0], u':', u'\\', 0};
        bool known;
        device = DeviceForDriveType(fs, plat::GetDriveType(root), &known);
        if (FsCopyPathSeparators(full, out, kFsPathUnits, u'/') != kFsOk) return kFsErrText;
    }
    if (!device) return kFsErrPath;
    *mountOut = &device->root;
    return kFsOk;
}

std::int32_t FsMountW(FsContext* fs, const char16_t* root, const char16_t* name, std::uint8_t flag) {
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    const char16_t* colon = FsFindPathChar(root, u':');
    if (!colon || colon == root) return kFsErrPath;
    const std::int32_t nameLen = FsPathLength(name);
    // A name is at least two units, such as "/C" or "C:". The last test rejects a name whose
    // measured length stopped before its terminator.
    if (nameLen < 2 || nameLen >= kFsNameUnits || name[nameLen] != 0) return kFsErrArgument;
    if (fs->slashRooted) {
        if (name[0] != u'/' || name[nameLen - 1] == u'/') return kFsErrArgument;
        for (std::int32_t i = 1; i < nameLen; ++i) {
            // Inner slashes are allowed but must not be doubled: "/data/a" passes, "/data//a"
            // fails.
            if (name[i] == u'/' ? name[i - 1] == u'/' : !IsNameChar(name[i])) return kFsErrArgument;
        }
    } else {
        for (std::int32_t i = 0; i < nameLen; ++i) {
            // A colon is accepted only as the last character.
            if (!(IsNameChar(name[i]) || (name[i] == u':' && i == nameLen - 1))) return kFsErrArgument;
        }
    }
    if (FindMount(fs, name)) return kFsErrMountExists;
    // Only a single character may precede the colon, since it becomes the drive letter queried
    // below.
    if (colon - root != 1) return kFsErrPath;
    const char16_t driveRoot[4] = {root[0], u':', u'\\', 0};
    bool known;
    FsDevice* device = DeviceForDriveType(fs, plat::GetDriveType(driveRoot), &known);
    if (!known) return kFsErrPath;
    if (!device) return kFsErrNoDevice;
    FsMountEntry* m = fs->freeMounts;
    if (!m) return kFsErrNoMount;
    {
        plat::Lock lock(m->lock);
        if (m->device) return kFsErrStarted;
        CopyUnits(m->name, name, kFsNameUnits);
        CopyUnits(m->root, root, kFsPathUnits);
        m->currentDir[0] = 0;
        m->device = device;
        m->flag = flag;
    }
    // The lists change only after every check has passed, so a failed mount leaves both as they
    // were.
    fs->freeMounts = m->next;
    if (fs->freeMounts) fs->freeMounts->prev = nullptr;
    m->prev = nullptr;
    m->next = fs->mountList;
    if (fs->mountList) fs->mountList->prev = m;
    fs->mountList = m;
    // In drive mode the first mount becomes current, so relative paths work at once. Slash-rooted
    // mode needs no current mount, as relative paths then start at "/".
    if (!fs->slashRooted && !fs->currentMount) fs->currentMount = m;
    return kFsOk;
}

std::int32_t FsUnmountW(FsContext* fs, const char16_t* name) {
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    FsMountEntry* m = FindMount(fs, name);
    // Unmounting an unknown name counts as success, so repeating the call is harmless.
    if (!m) return kFsOk;
    {
        plat::Lock lock(m->lock);
        // Runs before the open-request test, so it happens even when the unmount is then refused
        // as busy.
        if (fs->blockCache) FsBlockCacheDropTree(fs->blockCache, m->root);
        if (m->openRequests) return kFsErrBusy;
    }
    // Has to come before the entry is cleared, because it identifies the mount by the name stored
    // there.
    FsMirrorDropMount(fs->mirror, m->name);
    {
        plat::Lock lock(m->lock);
        m->name[0] = m->root[0] = m->currentDir[0] = 0;
        m->device = nullptr;
    }
    // No other mount is promoted. In drive mode, paths without a colon then fail until a directory
    // is set or a mount is added.
    if (fs->currentMount == m) fs->currentMount = nullptr;
    if (m->prev) m->prev->next = m->next;
    else fs->mountList = m->next;
    if (m->next) m->next->prev = m->prev;
    m->prev = nullptr;
    m->next = fs->freeMounts;
    if (fs->freeMounts) fs->freeMounts->prev = m;
    fs->freeMounts = m;
    return kFsOk;
}

// Walks the slot array rather than the mounted list, and drops open requests instead of returning
// busy as FsUnmountW does.
void FsUnmountAll(FsContext* fs) {
    for (std::int32_t i = 0; i < fs->mountCount; ++i) {
        FsMountEntry* m = &fs->mounts[i];
        plat::Lock lock(m->lock);
        m->name[0] = m->root[0] = m->currentDir[0] = 0;
        m->device = nullptr;
        m->openRequests = nullptr;
    }
    fs->currentMount = nullptr;
}

std::int32_t FsSetCurrentDirectoryW(FsContext* fs, const char16_t* path) {
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    FsMountEntry* mount = nullptr;
    char16_t resolved[kFsPathUnits];
    if (std::int32_t e = FsResolvePath(fs, path, &mount, resolved, u'/')) return e;
    // The slash-rooted top belongs to no mount, so it cannot be made current.
    if (!mount) return kFsErrPath;
    std::int32_t n = FsPathLength(resolved);
    // Stored directories carry no trailing slash, and the top of a mount is stored as an empty
    // string: "/play/" becomes "/play" and "/" becomes "". FsGetCurrentDirectory relies on this.
    if (n > 0 && resolved[n - 1] == u'/') resolved[--n] = 0;
    plat::Lock lock(mount->lock);
    CopyUnits(mount->currentDir, resolved, kFsPathUnits);
    fs->currentMount = mount;
    return kFsOk;
}

void FsMountCurrentDirectory(FsContext* fs) {
    char16_t cwd[plat::kMaxNativePath];
    const std::size_t n = plat::GetCurrentDirectory(cwd, 261);
    if (n < 2) return;
    const char16_t drive[3] = {cwd[0], u':', 0};
    if (!fs->slashRooted) {
        // The result is ignored, so if the drive is already mounted the directory is still set on
        // the existing mount.
        FsMountW(fs, drive, drive, 0);
        FsSetCurrentDirectoryW(fs, cwd);
        return;
    }
    const char16_t name[3] = {u'/', cwd[0], 0};
    FsMountW(fs, drive, name, 0);
    // C:\play\x becomes /C\play\x, which resolves to the mount /C.
    char16_t moved[plat::kMaxNativePath];
    moved[0] = u'/';
    moved[1] = cwd[0];
    // Index 2 skips the colon's place in cwd, which the added leading slash has made up for.
    std::size_t i = 2;
    for (; i < n && i < plat::kMaxNativePath - 1; ++i) moved[i] = cwd[i];
    moved[i] = 0;
    FsSetCurrentDirectoryW(fs, moved);
}

// ---- Public forms ----

std::int32_t FsMount(FsContext* fs, const char* nativeRoot, const char* name, std::uint8_t flag) {
    char16_t root[kFsPathUnits], n[kFsPathUnits];
    // Text is converted before any lock is taken. The name gets a full path-sized buffer, so one
    // too long for a mount is rejected by FsMountW with kFsErrArgument.
    if (!fs || FsToWide(nativeRoot, root) || FsToWide(name, n)) return kFsErrText;
    return FsMountW(fs, root, n, flag);
}

std::int32_t FsUnmount(FsContext* fs, const char* name) {
    char16_t n[kFsPathUnits];
    if (!fs || FsToWide(name, n)) return kFsErrText;
    return FsUnmountW(fs, n);
}

std::int32_t FsGetMountCount(FsContext* fs) {
    FsLocked locked(fs);
    std::int32_t count = 0;
    for (FsMountEntry* m = fs->mountList; m; m = m->next) ++count;
    return count;
}

// Index 0 is the most recently mounted entry, so indexes shift whenever a mount is added or
// removed.
std::int32_t FsGetMountName(FsContext* fs, std::int32_t index, char* buffer, std::uint32_t length) {
    FsLocked locked(fs);
    FsMountEntry* m = fs->mountList;
    for (std::int32_t i = 0; m && i < index; ++i) m = m->next;
    if (index < 0 || !m) return kFsErrArgument;
    return FsToMultibyte(m->name, buffer, length);
}

std::int32_t FsSetCurrentDirectory(FsContext* fs, const char* path) {
    char16_t p[kFsPathUnits];
    if (!fs || FsToWide(path, p)) return kFsErrText;
    return FsSetCurrentDirectoryW(fs, p);
}

// On success returns the length in wide units, which can differ from the bytes written to buffer.
std::int32_t FsGetCurrentDirectory(FsContext* fs, char* buffer, std::uint32_t length) {
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    // The extra name space lets the mount name be copied without a bound before the total is
    // checked against kFsPathUnits.
    char16_t text[kFsPathUnits + kFsNameUnits];
    FsMountEntry* m = fs->currentMount;
    if (!m) {
        if (!fs->slashRooted) return kFsErrNoCurrentDirectory;
        text[0] = u'/';
        text[1] = 0;
    } else {
        plat::Lock lock(m->lock);
        std::int32_t n = 0;
        for (const char16_t* p = m->name; *p; ++p) text[n++] = *p;
        for (const char16_t* p = m->currentDir; *p && n + 1 < kFsPathUnits; ++p) text[n++] = *p;
        // An empty directory in drive mode is shown as "C:/", since "C:" alone would read as a
        // relative path.
        if (!fs->slashRooted && m->currentDir[0] == 0) text[n++] = u'/';
        text[n] = 0;
        if (n + 1 > kFsPathUnits) return kFsErrText;
    }
    if (FsToMultibyte(text, buffer, length) != kFsOk) return kFsErrText;
    return FsPathLength(text);
}

std::int32_t FsGetNativePath(FsContext* fs, const char* path, char* buffer, std::uint32_t length) {
    char16_t p[kFsPathUnits], resolved[kFsPathUnits], native[kFsPathUnits];
    if (!fs || FsToWide(path, p)) return kFsErrText;
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    FsMountEntry* mount = nullptr;
    // The top above all mounts resolves without error but has no native location, so a null mount
    // is refused too.
    if (FsResolvePath(fs, p, &mount, resolved, u'\\') != kFsOk || !mount) return kFsErrPath;
    if (FsFormNativePath(mount, resolved, native, kFsPathUnits) != kFsOk) return kFsErrText;
    return FsToMultibyte(native, buffer, length);
}

std::uint8_t FsIsSlashRooted(FsContext* fs) { return fs ? fs->slashRooted : 0; }

} // namespace fzgl
