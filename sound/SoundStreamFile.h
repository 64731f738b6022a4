#pragma once
// The engine's stream file: the library's stream file reading from memory, or
// through a file of the engine file system that it opened itself or was handed
// (an attached file is the caller's and is never closed here).
#include "sound/fzsl/device/FzslStrFile.h"

#include <cstdint>

namespace fzgl {

class CSoundStreamFile : public fzsl::CFzslStrFile {
public:
    CSoundStreamFile() = default;
    ~CSoundStreamFile() override;

    std::int32_t OpenA(const char* path, std::uint32_t* errorOut) override;
    std::int32_t Close(std::uint32_t* errorOut) override;
    std::int32_t Read(void* buffer, std::uint32_t byteCount, std::uint64_t offset, std::uint32_t* errorOut) override;
    bool IsOpen() const override { return m_data != nullptr || m_engineFile != 0; }
    std::int32_t GetReadPriority() const override;
    std::int32_t SetReadPriority(std::int32_t priority) override;
    virtual std::int32_t OpenWindow(std::uint64_t parentHandle, std::uint64_t offset, std::uint64_t size,
                                    std::uint32_t openFlags, std::uint32_t secondWord, std::uint32_t* errorOut);
    virtual std::int32_t OpenEx(const char* path, std::uint32_t openFlags, std::uint32_t secondWord,
                                std::uint64_t option, std::uint32_t* errorOut);

    // 0, or -5 when an engine file is already held or `handle` is 0.
    std::int32_t AttachEngineFile(std::uint64_t handle);
    // The attached handle (0 when none), forgotten without closing.
    std::uint64_t DetachEngineFile();
    bool IsEngineFileAttached() const { return m_attached != 0; }
    std::uint64_t GetEngineFile() const { return m_engineFile; }

    // The error word of an engine file-system code.
    static std::uint32_t TranslateError(std::int32_t engineCode);

private:
    void TakeInfo(std::uint64_t handle);

    std::uint64_t m_engineFile = 0;
    std::uint8_t m_attached = 0;
};

} // namespace fzgl
