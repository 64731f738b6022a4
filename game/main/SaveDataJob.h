#pragma once
// The save-data job: the game's one channel to the save file. It writes the game data
// into the save image, packs it for the save-file worker and, after a read, unpacks,
// checks and reads the image back. Callers start a job by kind and poll IsBusy once
// per frame; the job keeps the last job's result flags.
#include "game/main/Singleton.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// The save image's writer and reader. The save data provides them; the job tests run
// their own.
struct SaveImageHooks {
    // Fills all `size` bytes; false when the image cannot be made.
    bool (*write)(std::uint8_t* buffer, std::uint32_t size);
    // False for an image the game cannot take (also a newer version).
    bool (*read)(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t mode);
};
// Null: no image can be written or read, so every write and read fails.
void SetSaveImageHooks(const SaveImageHooks* hooks);

inline constexpr std::uint32_t kSaveImageBytes = 642716;
// A packed image needs up to Lzp2EncodeBound(image) bytes, rounded up to whole blocks
// of the file: seven of them.
inline constexpr std::uint32_t kSaveFileBlock = 102400;
inline constexpr std::uint32_t kSaveFileBufferBytes = 7 * kSaveFileBlock;

// The check of a packed save, in the zero padding after its LZP2 block: the file's
// last 8 bytes are the marker "SVCK" and the CRC-32 of the image (little-endian). A
// damaged stream can decode to another image of the right size; the check tells.
// Files written before the check have zeros there and load unchecked.
inline constexpr std::uint8_t kSaveCheckMarker[4] = {'S', 'V', 'C', 'K'};
inline constexpr std::uint32_t kSaveCheckBytes = 8;

// Packs the image into `file` (zeroed first over all of `capacity`): the LZP2 block,
// zeros up to the next multiple of 102,400 bytes that leaves room for the check, and
// the check in the last 8 bytes. Answers that size, 0 when the image cannot be
// packed into the capacity.
std::uint32_t PackSaveImage(const std::uint8_t* image, std::uint32_t imageSize, std::uint8_t* file,
                            std::uint32_t capacity);
// Unpacks the `fileBytes` bytes of a save file into the image: an LZP2 block that
// decodes to exactly `imageSize` bytes and, when the file carries the check, matches
// it; or the scrambled form (never marked) with a matching check byte. False for
// anything else, with *checkFailed set when the check refused it; the image may then
// hold partial bytes.
bool UnpackSaveFile(const std::uint8_t* file, std::size_t fileBytes, std::uint8_t* image, std::uint32_t imageSize,
                    bool* checkFailed = nullptr);

class CSaveDataJob : public SystemHeapObject {
public:
    enum Kind : std::uint32_t { kWrite = 0, kWriteRequest = 2, kRead = 3, kExists = 6 };

    static void Create();
    static void Destroy();
    static CSaveDataJob* Get() { return s_job; }

    // Ignored while a job runs, for a kind outside the table and without a job.
    static void Start(std::uint32_t kind);
    // Takes the worker's result when it has one, then answers whether a job runs.
    static bool IsBusy();
    static bool Succeeded();
    static bool IsLoaded();
    static bool IsCorrupt();
    // The last read found a save file that could not be read (permission, I/O error):
    // neither loaded nor damaged, and never to be replaced.
    static bool IsUnreadable();
    static bool Exists();
    static bool IsDataMismatch();
    static void SetDataMismatch(bool on);
    static bool IsSavingEnabled();
    static void SetSavingEnabled(bool on);
    // The save file was listed with a status the storage keeps for itself; the church
    // then names that reason when it refuses to save. Never raised by the files here.
    static bool GetFileFlag();
    static void SetFileFlag(bool on);

    // The bytes of the last packed write (tests and benchmarks).
    static std::uint32_t GetPackedSize();
    static const std::uint8_t* GetFileBuffer();

private:
    CSaveDataJob() = default;
    bool Poll();
    void FinishRead(std::uint64_t fileBytes);

    static inline CSaveDataJob* s_job = nullptr;

    std::mutex m_lock; // the busy flag and the taking of a result
    std::uint8_t* m_image = nullptr;
    std::uint8_t* m_file = nullptr;
    std::uint32_t m_imageSize = kSaveImageBytes;
    std::uint32_t m_packedSize = 0;
    std::uint32_t m_kind = 0;
    std::atomic<std::uint8_t> m_busy{0};
    std::atomic<std::uint8_t> m_succeeded{0};
    std::atomic<std::uint8_t> m_dataMismatch{0};
    std::atomic<std::uint8_t> m_loaded{0};
    std::atomic<std::uint8_t> m_corrupt{0};
    std::atomic<std::uint8_t> m_unreadable{0};
    std::atomic<std::uint8_t> m_exists{0};
    std::atomic<std::uint8_t> m_savingEnabled{1};
    std::atomic<std::uint8_t> m_fileFlag{0};
};
