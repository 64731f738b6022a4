/*
 * Reads a small file whole into the caller's buffer and creates folder chains, using POSIX calls
 * directly. Both functions report failure through their result, and the descriptor is closed on
 * every path.
 */
#include "platform/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

SmallFileRead ReadSmallFile(const char* path, void* buffer, std::size_t capacity, std::size_t* size) {
    *size = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? SmallFileRead::Missing : SmallFileRead::Failed;
    struct stat info;
    // Checked on the open descriptor, so the answer concerns the very file being read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return SmallFileRead::Failed;
    }
    // With a capacity of 256, a 300-byte file gives size 257 and an untouched buffer.
    if (static_cast<std::size_t>(info.st_size) > capacity) {
        ::close(fd);
        *size = capacity + 1;
        return SmallFileRead::Read;
    }
    std::size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < capacity) {
        const ssize_t n = ::read(fd, out + done, capacity - done);
        // A signal interrupted the read before any bytes arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return SmallFileRead::Failed;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    *size = done;
    return SmallFileRead::Read;
}

bool MakeFolders(const char* folder) {
    if (!folder || !*folder) return false;
    std::string path(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Makes each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 avoids an empty
    // first prefix.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat info;
    // EEXIST also arises for a plain file, so the final stat decides.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace plat
