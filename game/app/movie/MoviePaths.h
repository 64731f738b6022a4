#pragma once
// Where movie files live: "./mdat/<quality>/<name>.dat".
#include "game/data/MovieFades.h"

#include <cstddef>
#include <cstdint>

// "High" from resolution index 4 on, else "Low".
const char* GetMovieQualityFolder();
// Full-screen movie n (70..139 name the same files as 0..69; only movie 2 has
// language files). False for numbers above 139 or a buffer too small.
bool BuildMoviePath(std::uint32_t number, char* out, std::size_t capacity);
// In-scene movie by index 0..22 of the background table (archive id - 5677).
bool BuildSceneMoviePath(std::uint32_t index, char* out, std::size_t capacity);
// Whether the movie's file opens for reading.
bool MovieFileExists(std::uint32_t number);
