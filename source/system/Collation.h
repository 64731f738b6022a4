#pragma once
// Ordering of display names for the menus' sorted lists. Latin-script languages
// order by a fixed alphabet with accented letters beside their base letters (upper
// case first); Korean and Traditional Chinese by plain bytes.
//
// CompareNames never answers 0 for two equal Latin-script names (it answers -1), so
// it is not a strict weak order: use it only with CombSortPointers, never std::sort.
#include <cstdint>

// What the names need of the UI's text drawer: its markup removal and its character
// decoder. The drawer lives in a higher layer and lends itself here while it exists.
class ICollationText {
public:
    // Removes the drawer's markup tags in place; capacity is the buffer's size.
    virtual bool PreprocessTags(char* text, std::uint32_t capacity) = 0;
    // Decodes the character at p. *code is its bytes packed big-endian, *decoded
    // whether p started a character; answers the next position.
    virtual const char* DecodeCharacter(const char* p, std::uint64_t* code, bool* decoded) const = 0;

protected:
    ~ICollationText() = default;
};

// Null when no text drawer exists; Latin-script names then compare as 0.
void SetCollationText(ICollationText* text);
ICollationText* GetCollationText();

// -1, 0 or 1. Null sorts first; two nulls are 0.
std::int32_t CompareNames(const char* a, const char* b);

// While the calling thread holds the sort cache open, a Latin-script name is expanded
// and ranked once, at its first comparison, and compared by its ranks after that: a
// list sort then expands each name once instead of at every comparison. A name is
// known by its address, length and bytes, so a buffer reused for another name is
// expanded again. Other threads compare as without it. Opens nest.
void OpenNameSortCache();
void CloseNameSortCache();
// The alphabet rank (0..82) of a decoded character, or -1 for one without a rank.
std::int32_t CollationRank(std::uint64_t code);
