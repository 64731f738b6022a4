#pragma once
// UTF-16 path helpers of the engine file system. All stop at the first control
// character and step over characters of several units (surrogate pairs, combining
// marks) whole.
#include <cstdint>

namespace fzgl {

// Units of the character at text (0 at the end or at a control character).
std::int32_t FsCharUnits(const char16_t* text);
std::int32_t FsPathLength(const char16_t* text);
const char16_t* FsFindPathChar(const char16_t* text, char16_t c);
const char16_t* FsFindLastPathChar(const char16_t* text, char16_t c);
void FsReplacePathChar(char16_t* text, char16_t from, char16_t to);
// The part after the last '/', '\\' or ':'; null when it is empty or the path holds a
// control character.
const char16_t* FsPathFileName(const char16_t* text);
// The last '.' of the last element, or null.
const char16_t* FsPathExtension(const char16_t* text);
// Copies a path turning both separators into separator; -15 when it does not fit or
// holds a control character.
std::int32_t FsCopyPathSeparators(const char16_t* in, char16_t* out, std::uint32_t capacity, char16_t separator);
// Copies count units, characters whole; -1 when one does not fit or a control
// character is met.
std::int32_t FsCopyPathChars(const char16_t* in, std::uint32_t count, char16_t* out, std::uint32_t capacity);
// base + relative, with "." and ".." folded; -6 for an empty element or climbing
// above the base, -15 when the result does not fit.
std::int32_t FsJoinPath(const char16_t* base, const char16_t* relative, char16_t* out, std::uint32_t capacity,
                        char16_t separator);
// drive (through ':'), directory (through the last separator), name, extension
// (from the last '.'); any output may be null. -15 when a part does not fit.
std::int32_t FsSplitPath(const char16_t* path, char16_t* drive, std::uint32_t driveCap, char16_t* dir,
                         std::uint32_t dirCap, char16_t* name, std::uint32_t nameCap, char16_t* ext,
                         std::uint32_t extCap);
// Last occurrence of a byte in a multibyte path, stepping by whole characters of the
// code page (65001: by the lead byte).
const char* FsFindLastPathCharMb(const char* text, char c, std::uint32_t codePage);
// '?' one unit, '*' one or more characters; no case for single units; the whole text
// must be consumed. Empty text or pattern, or a control character in the pattern,
// match nothing.
bool FsMatchWildcard(const char16_t* text, const char16_t* pattern);

inline bool FsIsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

} // namespace fzgl
