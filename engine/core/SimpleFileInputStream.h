#pragma once
// An input stream over one file of the engine file system (the system object's),
// every operation waiting for its completion.
#include "engine/core/InputStream.h"

namespace fzgl {

class CSimpleFileInputStream : public IInputStream {
public:
    ~CSimpleFileInputStream() override { Close(); }
    bool Open(const char* path, std::uint32_t openFlags, std::uint32_t priority, std::uint64_t reserved);
    // A read-only window of an already open file.
    bool OpenAt(std::uint64_t source, std::uint64_t offset, std::uint64_t size, std::uint32_t openFlags,
                std::uint32_t priority);
    void Close() override;
    std::uint64_t Skip(std::uint64_t count) override;
    std::uint32_t ReadByte(std::uint8_t* destination) override;
    std::uint64_t Read(void* destination, std::uint64_t offset, std::uint64_t size) override;
    // Answers the resulting absolute position; no file-system call when already there.
    std::uint64_t SeekTo(std::uint64_t position);
    std::uint64_t GetSize();

    std::uint64_t m_handle = 0;
};

} // namespace fzgl
