#pragma once
// Whole-file and ranged reads through the engine file system, and path queries. The
// archive body and the downloadable-content files are read with these.
#include <cstdint>

namespace fzgl {
struct FsDate;
}

// Why the last read of a reader failed; archive reads log it with the file id.
enum class FileReadError : std::uint8_t {
    None,
    Missing,     // the file cannot be opened
    Info,        // its size cannot be had
    OutOfRange,  // the range asked for runs past the end of the file
    Short,       // fewer bytes arrived than asked for
    Cancelled,   // background reads were cancelled
    Quit,        // the program is quitting
    Busy,        // transient failures outlasted the retries
};
const char* FileReadErrorText(FileReadError error);

class CFileReader {
public:
    static constexpr std::uint64_t kClosed = ~0ull;
    static constexpr std::uint32_t kPathCapacity = 260;

    CFileReader() = default;
    virtual ~CFileReader();
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    // Copies at most 259 characters of the path; closed, all counters zero.
    void Init(const char* path, bool notifySound);
    virtual bool Open();
    virtual bool ReadAll(void* buffer) { return Read(buffer, 0, 0); }
    // Reads `size` bytes from `offset` (0: the rest of the file). A missing file, a
    // range past the end or a short read fail at once; only transient errors of the
    // file system are tried again, a bounded number of times. Cancelled background
    // reads and the quit flag end the attempts.
    virtual bool Read(void* buffer, std::uint64_t offset, std::uint64_t size);
    bool ReadAndClose(void* buffer, std::uint64_t offset, std::uint64_t size);
    void Close();

    bool IsOpen() const { return m_handle != kClosed; }
    // The file's size as found by the last open; 0 while closed.
    std::uint64_t GetFileSize() const { return m_fileSize; }
    std::uint64_t GetPosition() const { return m_position; }
    FileReadError GetLastError() const { return m_lastError; }
    const char* GetPath() const { return m_path; }
    // The whole file's size by path, 0 when it cannot be had.
    std::uint64_t QueryPathSize() const;

protected:
    FileReadError ReadOnce();
    // Open with the file system's open flags; Open uses plain read access.
    bool OpenWith(std::uint32_t openFlags);

    std::uint64_t m_offset = 0;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_handle = kClosed;
    void* m_buffer = nullptr;
    char m_path[kPathCapacity] = {};
    bool m_notifySound = false;
    std::uint64_t m_fileSize = 0;
    FileReadError m_lastError = FileReadError::None;
};

class CFileChecker {
public:
    virtual ~CFileChecker() = default;
    virtual void SetPath(const char* path) { m_path = path; }
    virtual bool Exists() const;
    virtual std::uint64_t GetSize() const;
    // Zero dates when the query fails.
    fzgl::FsDate GetCreationDate() const;
    fzgl::FsDate GetLastWriteDate() const;
    bool Delete() const;

private:
    const char* m_path = nullptr;
};
