/*
 * Feeds libav from a platform file through two callbacks, Read and Seek, which share m_position as
 * the file's only cursor. Open must succeed before Io is used, and the object must outlive the
 * libav context reading from it, since the callbacks receive `this`.
 */
#include "platform/movie/MovieFileSource.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "platform/Drive.h"

#include <cstdio>

namespace plat {

namespace {
constexpr int kMovieSourceBufferSize = 32768;
}

MovieFileSource::~MovieFileSource() {
    // The buffer is freed through m_io because libav may have replaced the one Open allocated;
    // avio_context_free does not free it.
    if (m_io) av_freep(&m_io->buffer);
    avio_context_free(&m_io);
    if (m_file != kNoFile) CloseFile(m_file);
}

std::uint32_t MovieFileSource::Open(const char16_t* path) {
    // Relative names ("./mdat/...") are taken from the working folder.
    char16_t full[1024];
    if (GetFullPath(path, full, sizeof full / sizeof full[0]) == 0) return kErrPathNotFound;
    const std::uint32_t error = OpenFile(full, kAccessRead, kShareRead, Disposition::OpenExisting, &m_file);
    if (error) {
        m_file = kNoFile;
        return error;
    }
    // On this and the later failures the file stays open until the destructor closes it.
    if (const std::uint32_t sizeError = GetFileSize(m_file, &m_size)) return sizeError;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kMovieSourceBufferSize));
    if (!buffer) return kErrGeneral;
    m_io = avio_alloc_context(buffer, kMovieSourceBufferSize, 0, this, &MovieFileSource::Read, nullptr,
                              &MovieFileSource::Seek);
    if (!m_io) {
        // Without a context nothing owns the buffer yet, so it is freed here.
        av_free(buffer);
        return kErrGeneral;
    }
    return 0;
}

int MovieFileSource::Read(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<MovieFileSource*>(opaque);
    if (size <= 0) return 0;
    std::uint32_t done = 0;
    if (ReadFileAt(self->m_file, self->m_position, buffer, static_cast<std::uint32_t>(size), &done)) return AVERROR(EIO);
    // libav wants the end of the file as an error code, not as a count of 0.
    if (done == 0) return AVERROR_EOF;
    // Moves by what was really read, so a short read carries on at the right byte.
    self->m_position += done;
    return static_cast<int>(done);
}

std::int64_t MovieFileSource::Seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<MovieFileSource*>(opaque);
    // AVSEEK_SIZE asks for the file's length and must not move the position.
    if (whence & AVSEEK_SIZE) return static_cast<std::int64_t>(self->m_size);
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(self->m_position); break;
    case SEEK_END: base = static_cast<std::int64_t>(self->m_size); break;
    default: return AVERROR(EINVAL);
    }
    // The first test keeps the sum from overflowing, the second keeps the position from going
    // below 0.
    if (offset > INT64_MAX - base || base + offset < 0) return AVERROR(EINVAL);
    self->m_position = static_cast<std::uint64_t>(base + offset);
    return base + offset;
}

} // namespace plat
