#pragma once
// Loose downloadable-content files on disk: the archive answers ids 7009-7508 through
// whichever source registered itself (the content manager of the data layer), and
// reads them with a reader that never retries. `DlcFile` reads package files whole.
#include "game/main/FileReader.h"

#include <cstddef>
#include <cstdint>

constexpr std::int32_t kFirstDlcFileId = 7009;
constexpr std::int32_t kLastDlcFileId = 7508;

// What the archive asks of the content manager. Both answers are for registered ids
// only: a path (false otherwise) and the decoded size of the file (0 otherwise).
class IDlcFileSource {
public:
    virtual ~IDlcFileSource() = default;
    virtual bool GetFilePath(char* out, std::size_t capacity, std::int32_t fileId) const = 0;
    virtual std::uint32_t GetFileSize(std::int32_t fileId) const = 0;
};

// Null unregisters; while none is registered every loose id reads as absent.
void SetDlcFileSource(const IDlcFileSource* source);
const IDlcFileSource* GetDlcFileSource();

// A loose file: opened by native path, one attempt per read, no sound brackets.
class CDlcReader final : public CFileReader {
public:
    bool Open() override;
    bool Read(void* buffer, std::uint64_t offset, std::uint64_t size) override;
};

// A package file read at positions; the handle is closed with the object.
class DlcFile {
public:
    DlcFile() = default;
    virtual ~DlcFile() { Close(); }
    DlcFile(const DlcFile&) = delete;
    DlcFile& operator=(const DlcFile&) = delete;

    // True when already open; false without a file system or for a missing path.
    bool Open(const char* path);
    bool ReadAt(void* buffer, std::uint64_t offset, std::uint64_t size, std::uint64_t* count);
    void Close();
    bool IsOpen() const { return m_handle != ~0ull; }

    // 0 when the path cannot be asked about.
    static std::uint64_t SizeOf(const char* path);
    static bool Exists(const char* path);

private:
    std::uint64_t m_handle = ~0ull;
};
