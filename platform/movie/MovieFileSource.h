#pragma once
// A movie file read through the platform's files (drive paths, names matched without
// regard to case) as libav's byte source.
#include "platform/File.h"

#include <cstdint>

struct AVIOContext;

namespace plat {

class MovieFileSource {
public:
    MovieFileSource() = default;
    ~MovieFileSource();
    MovieFileSource(const MovieFileSource&) = delete;
    MovieFileSource& operator=(const MovieFileSource&) = delete;

    // Opens the file for reading and builds the byte source; 0 or the file error.
    std::uint32_t Open(const char16_t* path);
    AVIOContext* Io() const { return m_io; }

private:
    static int Read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    FileHandle m_file = kNoFile;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    AVIOContext* m_io = nullptr;
};

} // namespace plat
