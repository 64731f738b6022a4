#pragma once
// The small files of the input layer (the key map) by UTF-8 path.
#include <cstddef>

namespace plat {

enum class SmallFileRead { Read, Missing, Failed };

// Reads a regular file of at most `capacity` bytes whole. A larger file is Read with
// `*size` = capacity + 1 and nothing promised in the buffer.
SmallFileRead ReadSmallFile(const char* path, void* buffer, std::size_t capacity, std::size_t* size);
// Creates the folder with its parents; true when it exists afterwards.
bool MakeFolders(const char* folder);

} // namespace plat
