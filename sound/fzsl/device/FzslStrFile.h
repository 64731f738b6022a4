#pragma once
// The sound library's stream file: a file on disk or a caller's memory block that
// every stream is read through, with a user count raised while a stream plays it.
// Descendants override opening, reading and the two user-count hooks.
#include "platform/File.h"

#include <atomic>
#include <cstdint>

namespace fzsl {

class CFzslStrFile {
public:
    enum Mode : std::uint32_t { kClosed = 0, kOptical = 1, kMemory = 2, kFixed = 3, kOther = 5 };

    CFzslStrFile() = default;
    virtual ~CFzslStrFile();
    CFzslStrFile(const CFzslStrFile&) = delete;
    CFzslStrFile& operator=(const CFzslStrFile&) = delete;

    // Results are the library's codes (FzslResult.h); errorOut (may be null) gets 0
    // or the platform's error number.
    virtual std::int32_t OpenMemory(const std::uint8_t* data, std::uint32_t size, std::uint32_t* errorOut);
    virtual std::int32_t OpenW(const char16_t* path, std::uint32_t* errorOut);
    virtual std::int32_t OpenA(const char* path, std::uint32_t* errorOut);
    virtual std::int32_t Close(std::uint32_t* errorOut);
    virtual std::int32_t Read(void* buffer, std::uint32_t byteCount, std::uint64_t offset, std::uint32_t* errorOut);
    virtual std::uint64_t GetSize() const { return m_size; }
    // Null past the end of the block: a caller may then never read through it.
    virtual const std::uint8_t* GetMemoryPointer(std::uint64_t offset) const;
    virtual std::uint32_t GetMode() const { return m_mode; }
    virtual bool IsOpen() const { return GetMode() != kClosed; }
    virtual bool IsBusy() const { return m_users.load(std::memory_order_acquire) > 0; }
    virtual bool IsMemory() const { return GetMode() == kMemory; }
    virtual std::int32_t GetReadPriority() const { return 2; }
    virtual bool IsAsync() const { return false; }
    virtual std::int32_t SetReadPriority(std::int32_t priority);
    virtual std::int32_t WaitAsync();
    virtual std::int32_t OnOpened() { return 0; }
    virtual void OnClosed() {}

    // The first user's add answers OnOpened's result, later adds the new count.
    std::int32_t AddUser();
    // Removing the last user calls OnClosed; with no user it does nothing, so an
    // unbalanced release cannot wrap the count and close a file still in use.
    void RemoveUser();
    std::uint32_t Users() const { return m_users.load(std::memory_order_acquire); }

protected:
    std::uint64_t m_size = 0;
    const std::uint8_t* m_data = nullptr;
    std::uint32_t m_mode = kClosed;
    plat::FileHandle m_handle = plat::kNoFile;
    std::atomic<std::uint32_t> m_users{0};
};

} // namespace fzsl
