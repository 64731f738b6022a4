/*
 * Keeps a small registry of keys with number and string values in one text file. Nothing is cached
 * between calls: each query, open or change reads the whole file again into the single g_image and
 * works on that. Changes go through Modify, which adds a lock file against other processes and
 * writes the image back when it was altered. The public functions take g_mutex before touching the
 * image or the override path; the helpers expect it to be held already.
 */
#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// File layout, one record a line ("\n", a trailing "\r" tolerated):
//   OVT-REGISTRY 1
//   K :<key path>
//   D :<value name> <decimal>
//   S :<value name> :<text>
// Value lines belong to the key line above them. Every text token starts with ':'
// (so an empty text is ":") and escapes bytes up to the space, 0x7F and '%' as %XX.

namespace plat {

// A handle holds only the path, not an index into the image, because every call reloads the image
// and another process may have changed it. A handle can therefore outlive its key's listing:
// queries then answer Missing, and a set lists the key again.
struct RegKey {
    char path[kRegMaxName];
};

namespace {

// These limits bind the file as well: a store with more keys or values than this fails to load as
// a whole.
constexpr std::uint32_t kMaxKeys = 64;
constexpr std::uint32_t kMaxValues = 128;
constexpr long kMaxRegistryFileBytes = 1 << 20;
constexpr char kHeader[] = "OVT-REGISTRY 1";

enum ValueType : std::uint8_t { kDword, kString };

// key is an index into Image::keys. Entries are only ever appended within one loaded image, so the
// index stays valid until the next Load. The member that does not match type is kept at 0 or
// empty.
struct Value {
    std::uint32_t key;
    ValueType type;
    std::uint32_t dword;
    char name[kRegMaxName];
    char text[kRegMaxText];
};

// Only the first keyCount and valueCount entries mean anything; later slots may hold leftovers of
// an earlier load or a rejected line.
struct Image {
    std::uint32_t keyCount;
    std::uint32_t valueCount;
    char keys[kMaxKeys][kRegMaxName];
    Value values[kMaxValues];
};

// One image at a time: the store is touched at start-up and on saves only.
std::mutex g_mutex;
Image g_image;
char g_overridePath[kRegMaxName];

// Folds A to Z only, whatever the locale, so bytes above 0x7F must match exactly.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    // The loop stops at the first end, so this is true only if both ended: "ab" against "abc"
    // compares NUL with 'c' and fails.
    return *a == *b;
}

// A key exists when it is listed or when a listed key lies beneath it.
bool KeyExists(const Image& image, const char* path) {
    const std::size_t length = std::strlen(path);
    for (std::uint32_t i = 0; i < image.keyCount; ++i) {
        const char* key = image.keys[i];
        if (SameName(key, path)) return true;
        // The backslash must follow directly: for path "Soft", the key "Soft\Game" counts but
        // "Software\Game" does not, since its byte 4 is 'w'.
        if (std::strlen(key) > length && key[length] == '\\') {
            bool prefix = true;
            for (std::size_t c = 0; c < length && prefix; ++c) prefix = FoldAscii(key[c]) == FoldAscii(path[c]);
            if (prefix) return true;
        }
    }
    return false;
}

// Finds listed keys only. A parent that KeyExists accepts because of a key beneath it gives -1
// here.
int FindKey(const Image& image, const char* path) {
    for (std::uint32_t i = 0; i < image.keyCount; ++i)
        if (SameName(image.keys[i], path)) return static_cast<int>(i);
    return -1;
}

Value* FindValue(Image& image, std::uint32_t key, const char* name) {
    for (std::uint32_t i = 0; i < image.valueCount; ++i)
        if (image.values[i].key == key && SameName(image.values[i].name, name)) return &image.values[i];
    return nullptr;
}

// Strictly shorter than capacity, so the strcpy calls that follow have room for the NUL. An empty
// text passes; callers that need a non-empty path test that themselves.
bool ValidName(const char* text, std::uint32_t capacity) { return text && std::strlen(text) < capacity; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes one ':'-led token of [begin, end) into out (capacity bytes with the NUL).
bool Unescape(const char* begin, const char* end, char* out, std::uint32_t capacity) {
    if (begin == end || *begin != ':') return false;
    std::uint32_t n = 0;
    for (const char* p = begin + 1; p < end; ++p) {
        char c = *p;
        if (c == '%') {
            // The percent sign and its two digits must all lie before end. For example, ":a%20b"
            // decodes to "a b", while ":a%2" is refused.
            if (end - p < 3) return false;
            const int high = HexDigit(p[1]), low = HexDigit(p[2]);
            if (high < 0 || low < 0) return false;
            c = static_cast<char>(high * 16 + low);
            // An encoded NUL would cut the C string short, so the token is refused.
            if (c == '\0') return false;
            p += 2;
        } else if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            // WriteEscaped never leaves these bytes bare, so one found here means the token is
            // malformed.
            return false;
        }
        // Keeps one byte free for the NUL written after the loop.
        if (n + 1 >= capacity) return false;
        out[n++] = c;
    }
    out[n] = '\0';
    return true;
}

void WriteEscaped(std::FILE* file, const char* text) {
    std::fputc(':', file);
    // Read as unsigned so that bytes from 0x80 up are not taken as negative and escaped; they are
    // written as they are.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p <= 0x20 || *p == 0x7F || *p == '%')
            std::fprintf(file, "%%%02X", *p);
        else
            std::fputc(*p, file);
    }
}

bool ParseDecimal(const char* begin, const char* end, std::uint32_t* value) {
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; 9999999999 passes
    // this test and is refused by the range test below.
    if (begin == end || end - begin > 10) return false;
    std::uint64_t v = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *value = static_cast<std::uint32_t>(v);
    return true;
}

// Parses one record line (without its line end) into the image.
bool ParseLine(Image& image, const char* line, const char* end) {
    // The shortest record is a kind letter, a space and one token byte.
    if (end - line < 3 || line[1] != ' ') return false;
    const char kind = line[0];
    const char* token = line + 2;
    // A space inside a text is escaped, so the first bare one can only separate the name from the
    // data.
    const char* space = static_cast<const char*>(std::memchr(token, ' ', static_cast<std::size_t>(end - token)));
    if (kind == 'K') {
        if (space || image.keyCount >= kMaxKeys) return false;
        // Decoded straight into the first free slot. It counts only once keyCount is raised, so
        // the duplicate search does not meet the candidate itself, and a refused line leaves no
        // entry.
        char* key = image.keys[image.keyCount];
        if (!Unescape(token, end, key, kRegMaxName) || key[0] == '\0' || FindKey(image, key) >= 0) return false;
        ++image.keyCount;
        return true;
    }
    if ((kind != 'D' && kind != 'S') || !space || image.keyCount == 0 || image.valueCount >= kMaxValues) return false;
    Value& value = image.values[image.valueCount];
    // Value lines attach to the latest key line, which is why one before any key is refused above.
    value.key = image.keyCount - 1;
    if (!Unescape(token, space, value.name, kRegMaxName)) return false;
    // A repeated name under one key, ignoring ASCII case, is an error rather than an override.
    if (FindValue(image, value.key, value.name)) return false;
    if (kind == 'D') {
        value.type = kDword;
        value.text[0] = '\0';
        if (!ParseDecimal(space + 1, end, &value.dword)) return false;
    } else {
        value.type = kString;
        value.dword = 0;
        if (!Unescape(space + 1, end, value.text, kRegMaxText)) return false;
    }
    ++image.valueCount;
    return true;
}

bool StorePath(char* out, std::uint32_t capacity) {
    // A set override is used alone: if it does not fit, the call fails instead of falling back to
    // the default path.
    if (g_overridePath[0]) {
        if (std::strlen(g_overridePath) >= capacity) return false;
        std::strcpy(out, g_overridePath);
        return true;
    }
    char home[kRegMaxName];
    if (!GetConfigHomeFolder(home, sizeof home)) return false;
    const int n = std::snprintf(out, capacity, "%s/ovt/registry.txt", home);
    return n > 0 && static_cast<std::uint32_t>(n) < capacity;
}

// Reads the store into g_image. A missing file is an empty store.
RegStatus Load(const char* path) {
    // Emptied first, so a missing file gives an empty image. On a failure further down the image
    // may be partly filled, and callers must not use it.
    g_image.keyCount = 0;
    g_image.valueCount = 0;
    // A FIFO or device under the store's name is refused before it could hold the open.
    const int fd = OpenPlainFileForRead(path);
    if (fd < 0) return errno == ENOENT ? RegStatus::Ok : RegStatus::Failed;
    // Static because a megabyte is large for a stack; g_mutex keeps two loads from sharing it. The
    // extra byte lets a file over the limit show itself as size 1048577 instead of looking like a
    // full but valid one.
    static char buffer[kMaxRegistryFileBytes + 1];
    std::size_t size = 0;
    bool readError = false;
    while (size < sizeof buffer) {
        const ssize_t n = read(fd, buffer + size, sizeof buffer - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            readError = n < 0;
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    close(fd);
    if (readError || size > static_cast<std::size_t>(kMaxRegistryFileBytes)) return RegStatus::Failed;
    if (size == 0) return RegStatus::Ok; // a store created but never written
    const char* p = buffer;
    const char* end = buffer + size;
    bool first = true;
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        // Save ends each line with a newline, so its absence marks an incomplete file.
        if (!lineEnd) return RegStatus::Failed; // a cut-off last line
        const char* contentEnd = (lineEnd > p && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
        if (first) {
            const std::size_t length = static_cast<std::size_t>(contentEnd - p);
            if (length != std::strlen(kHeader) || std::memcmp(p, kHeader, length) != 0) return RegStatus::Failed;
            first = false;
        } else if (contentEnd != p && !ParseLine(g_image, p, contentEnd)) {
            return RegStatus::Failed;
        }
        p = lineEnd + 1;
    }
    return RegStatus::Ok;
}

bool MakeParentFolder(const char* path) {
    char folder[kRegMaxName];
    std::strcpy(folder, path);
    char* slash = std::strrchr(folder, '/');
    // A bare file name or a file directly under the root has no folder to create.
    if (!slash || slash == folder) return true;
    *slash = '\0';
    return CreateFolderTree(folder);
}

// The store is formatted in memory and then replaces the file whole; the store lock
// keeps other processes from racing for the temporary.
bool Save(const char* path) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&bytes, &size);
    if (!file) return false;
    std::fprintf(file, "%s\n", kHeader);
    for (std::uint32_t k = 0; k < g_image.keyCount; ++k) {
        std::fputs("K ", file);
        WriteEscaped(file, g_image.keys[k]);
        std::fputc('\n', file);
        // Values sit in the image in the order they were added, not by key, so the list is scanned
        // once per key to put each value below its own key line.
        for (std::uint32_t v = 0; v < g_image.valueCount; ++v) {
            const Value& value = g_image.values[v];
            if (value.key != k) continue;
            std::fputs(value.type == kDword ? "D " : "S ", file);
            WriteEscaped(file, value.name);
            if (value.type == kDword) {
                std::fprintf(file, " %u\n", value.dword);
            } else {
                std::fputc(' ', file);
                WriteEscaped(file, value.text);
                std::fputc('\n', file);
            }
        }
    }
    // Must be asked before fclose, after which the stream is gone. The memory stream's bytes and
    // size are final only once it is closed, hence the write comes after both.
    const bool formatted = std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    const bool ok = formatted && closed && WriteFileAtomic(path, bytes, size, 0600);
    // The buffer of open_memstream belongs to the caller, also when formatting or writing failed.
    std::free(bytes);
    return ok;
}

// Holds the exclusive lock of the store for one read-modify-write.
class StoreLock {
public:
    explicit StoreLock(const char* path) {
        char lockPath[kRegMaxName + 8];
        // A separate file is locked because Save replaces the store itself, and flock holds to the
        // opened file, not to its path. The lock file stays behind after use.
        std::snprintf(lockPath, sizeof lockPath, "%s.lock", path);
        // The folder must exist before the lock file can be created in it. Returning here leaves
        // m_fd at -1, which Held reports.
        if (!MakeParentFolder(path)) return;
        m_fd = ::open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~StoreLock() {
        if (m_fd >= 0) ::close(m_fd); // closing releases the lock
    }
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

RegKey* NewKey(const char* path) {
    RegKey* key = new (std::nothrow) RegKey;
    if (key) std::strcpy(key->path, path);
    return key;
}

// Runs change() on the freshly read image under the store lock and saves when it
// reports a change. change answers the status to return, and sets *dirty.
template <typename Change>
RegStatus Modify(Change change) {
    char path[kRegMaxName];
    if (!StorePath(path, sizeof path)) return RegStatus::Failed;
    StoreLock lock(path);
    if (!lock.Held()) return RegStatus::Failed;
    // Loaded only once the lock is held; an image read earlier could miss another process's change
    // and overwrite it on saving. A store that fails to load is left untouched.
    if (Load(path) != RegStatus::Ok) return RegStatus::Failed;
    bool dirty = false;
    const RegStatus status = change(g_image, &dirty);
    // A failed change is not saved, so whatever it had already altered in the image vanishes at
    // the next Load.
    if (status == RegStatus::Ok && dirty && !Save(path)) return RegStatus::Failed;
    return status;
}

// Finds the value slot for a set: the existing value (its name's case kept) or a new
// one, adding the key when it has gone.
Value* SlotFor(Image& image, const char* keyPath, const char* name) {
    int key = FindKey(image, keyPath);
    // Also taken for a parent known only through a key beneath it; its first value gives it a line
    // of its own.
    if (key < 0) {
        if (image.keyCount >= kMaxKeys) return nullptr;
        key = static_cast<int>(image.keyCount++);
        std::strcpy(image.keys[key], keyPath);
    }
    if (Value* existing = FindValue(image, static_cast<std::uint32_t>(key), name)) return existing;
    if (image.valueCount >= kMaxValues) return nullptr;
    Value* value = &image.values[image.valueCount++];
    // type and data are left for the caller to fill in, since a reused slot may hold old contents.
    value->key = static_cast<std::uint32_t>(key);
    std::strcpy(value->name, name);
    return value;
}

template <typename Read>
RegStatus Query(RegKey* key, const char* name, Read read) {
    // An empty name is allowed and is looked up like any other.
    if (!key || !ValidName(name, kRegMaxName)) return RegStatus::Failed;
    std::lock_guard<std::mutex> guard(g_mutex);
    char path[kRegMaxName];
    if (!StorePath(path, sizeof path) || Load(path) != RegStatus::Ok) return RegStatus::Failed;
    const int index = FindKey(g_image, key->path);
    const Value* value = index < 0 ? nullptr : FindValue(g_image, static_cast<std::uint32_t>(index), name);
    if (!value) return RegStatus::Missing;
    // read runs with g_mutex held and must copy out what it needs, as the next load overwrites the
    // value.
    return read(*value);
}

} // namespace

RegStatus RegOpenKey(const char* path, RegKey** key) {
    if (!key) return RegStatus::Failed;
    *key = nullptr;
    if (!ValidName(path, kRegMaxName) || path[0] == '\0') return RegStatus::Failed;
    std::lock_guard<std::mutex> guard(g_mutex);
    char file[kRegMaxName];
    if (!StorePath(file, sizeof file) || Load(file) != RegStatus::Ok) return RegStatus::Failed;
    // A parent that exists only through a key beneath it can be opened too.
    if (!KeyExists(g_image, path)) return RegStatus::Missing;
    *key = NewKey(path);
    return *key ? RegStatus::Ok : RegStatus::Failed;
}

RegStatus RegCreateKey(const char* path, RegKey** key, RegDisposition* disposition) {
    if (!key) return RegStatus::Failed;
    *key = nullptr;
    if (!ValidName(path, kRegMaxName) || path[0] == '\0') return RegStatus::Failed;
    std::lock_guard<std::mutex> guard(g_mutex);
    bool created = false;
    const RegStatus status = Modify([&](Image& image, bool* dirty) {
        // An existing key leaves dirty false, so the file is not rewritten.
        if (KeyExists(image, path)) return RegStatus::Ok;
        if (image.keyCount >= kMaxKeys) return RegStatus::Failed;
        std::strcpy(image.keys[image.keyCount++], path);
        created = *dirty = true;
        return RegStatus::Ok;
    });
    if (status != RegStatus::Ok) return status;
    *key = NewKey(path);
    if (!*key) return RegStatus::Failed;
    // Written on success only; a failed call leaves the caller's disposition as it was.
    if (disposition) *disposition = created ? RegDisposition::CreatedNew : RegDisposition::OpenedExisting;
    return RegStatus::Ok;
}

// Frees the handle alone; the stored key remains, and null is accepted.
void RegCloseKey(RegKey* key) { delete key; }

RegStatus RegQueryDword(RegKey* key, const char* name, std::uint32_t* out) {
    if (!out) return RegStatus::Failed;
    return Query(key, name, [&](const Value& value) {
        if (value.type != kDword) return RegStatus::WrongType;
        *out = value.dword;
        return RegStatus::Ok;
    });
}

RegStatus RegQueryString(RegKey* key, const char* name, char* buffer, std::uint32_t* size) {
    if (!size) return RegStatus::Failed;
    return Query(key, name, [&](const Value& value) {
        if (value.type != kString) return RegStatus::WrongType;
        const std::uint32_t needed = static_cast<std::uint32_t>(std::strlen(value.text)) + 1;
        // The caller's room is read before size is overwritten with the needed length, NUL
        // included. For "abc", needed is 4: a room of 3 or a null buffer answers TooSmall with
        // size 4, so the caller can allocate and ask again.
        const std::uint32_t room = *size;
        *size = needed;
        if (!buffer || room < needed) return RegStatus::TooSmall;
        std::memcpy(buffer, value.text, needed);
        return RegStatus::Ok;
    });
}

RegStatus RegSetDword(RegKey* key, const char* name, std::uint32_t dword) {
    if (!key || !ValidName(name, kRegMaxName)) return RegStatus::Failed;
    std::lock_guard<std::mutex> guard(g_mutex);
    return Modify([&](Image& image, bool* dirty) {
        Value* value = SlotFor(image, key->path, name);
        if (!value) return RegStatus::Failed;
        // Setting replaces the type too, so a former string becomes a number and its text is
        // cleared.
        value->type = kDword;
        value->dword = dword;
        value->text[0] = '\0';
        *dirty = true;
        return RegStatus::Ok;
    });
}

RegStatus RegSetString(RegKey* key, const char* name, const char* text) {
    if (!key || !ValidName(name, kRegMaxName) || !ValidName(text, kRegMaxText)) return RegStatus::Failed;
    std::lock_guard<std::mutex> guard(g_mutex);
    return Modify([&](Image& image, bool* dirty) {
        Value* value = SlotFor(image, key->path, name);
        if (!value) return RegStatus::Failed;
        value->type = kString;
        value->dword = 0;
        // Fits because ValidName checked the text against kRegMaxText before any lock was taken.
        std::strcpy(value->text, text);
        *dirty = true;
        return RegStatus::Ok;
    });
}

void SetRegistryStorePath(const char* path) {
    std::lock_guard<std::mutex> guard(g_mutex);
    // Null and an overlong path both return to the default location; nothing tells the caller that
    // a path was too long.
    if (!path || std::strlen(path) >= sizeof g_overridePath) {
        g_overridePath[0] = '\0';
        return;
    }
    std::strcpy(g_overridePath, path);
}

RegStatus RegCheckStore() {
    std::lock_guard<std::mutex> guard(g_mutex);
    char path[kRegMaxName];
    if (!StorePath(path, sizeof path)) return RegStatus::Failed;
    // A missing or zero-length store answers Ok; Failed covers an unreadable, oversized or
    // malformed one.
    return Load(path);
}

bool GetRegistryStorePath(char* out, std::uint32_t capacity) {
    std::lock_guard<std::mutex> guard(g_mutex);
    return out && StorePath(out, capacity);
}

} // namespace plat
