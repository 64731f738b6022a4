/*
 * Turns the Han database's Mandarin readings into grouped lists of Big5 codes for the name
 * keyboard. WriteNameCandidates finds the path, decompresses the text, builds the bytes and hands
 * them to the sink, and an error at any of these steps ends in the sink's failure. The builder
 * first maps code points to readings, then walks the game's own Chinese code table and files each
 * character it can convert and classify. PinyinGroup does the classifying, on letters already
 * stripped of their tone marks.
 */
#include "tools/datagen/NameCandidateWriter.h"

#include "game/ui/flow/NameCandidates.h"
#include "game/ui/text/GlyphTables.h"
#include "platform/TextCodePage.h"
#include "tools/datagen/EntrySink.h"

#include <bzlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#ifndef OVT_UNIHAN_READINGS
// The build may define another path; at run time the environment variable of the same name goes
// before either.
#define OVT_UNIHAN_READINGS "/usr/share/unicode/Unihan_Readings.txt.bz2"
#endif

namespace datagen {

namespace {

// The base letter of a pinyin character: tone marks dropped, ü as 'v'.
char PinyinBaseLetter(std::uint32_t cp) {
    // Capitals are lowered because PinyinGroup's comparisons are all in lower case.
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? static_cast<char>(cp - 'A' + 'a') : static_cast<char>(cp);
    struct Accent {
        std::uint32_t cp;
        char base;
    };
    static const Accent kAccents[] = {
        {0xE0, 'a'},  {0xE1, 'a'},   {0x101, 'a'},  {0x1CE, 'a'},  {0xE8, 'e'},   {0xE9, 'e'},   {0xEA, 'e'},
        {0x113, 'e'}, {0x11B, 'e'},  {0x1EBF, 'e'}, {0x1EC1, 'e'}, {0xEC, 'i'},   {0xED, 'i'},   {0x12B, 'i'},
        {0x1D0, 'i'}, {0xF2, 'o'},   {0xF3, 'o'},   {0x14D, 'o'},  {0x1D2, 'o'},  {0xF9, 'u'},   {0xFA, 'u'},
        {0x16B, 'u'}, {0x1D4, 'u'},  {0xFC, 'v'},   {0x1D6, 'v'},  {0x1D8, 'v'},  {0x1DA, 'v'},  {0x1DC, 'v'},
        {0x1E3F, 'm'}, {0x144, 'n'}, {0x148, 'n'},  {0x1F9, 'n'},
    };
    for (const Accent& a : kAccents)
        if (a.cp == cp) return a.base;
    // A question mark matches no initial and no final, so a reading that starts with an unlisted
    // character ends up in no group.
    return '?';
}

// The reading's letters without tone marks, at most `capacity` - 1 of them.
void PinyinLetters(const char* reading, char* out, std::uint32_t capacity) {
    std::uint32_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(reading);
    // The n + 1 keeps one byte free for the terminator, which is written whatever the reading
    // holds, so capacity must be at least 1.
    while (*p != 0 && *p != ' ' && n + 1 < capacity) {
        std::uint32_t cp = *p;
        std::uint32_t extra = 0;
        if (cp >= 0xF0) {
            cp &= 0x07u, extra = 3;
        } else if (cp >= 0xE0) {
            cp &= 0x0Fu, extra = 2;
        } else if (cp >= 0xC0) {
            cp &= 0x1Fu, extra = 1;
        }
        ++p;
        // Joins the UTF-8 continuation bytes: C7 8E gives 7 << 6 | 0x0E = 0x1CE, which becomes
        // 'a'. The test on the top bits also stops at the string's terminator when a sequence is
        // cut off.
        for (std::uint32_t i = 0; i < extra && (*p & 0xC0u) == 0x80u; ++i, ++p) cp = cp << 6 | (*p & 0x3Fu);
        if (cp >= 0x300 && cp <= 0x36F) continue; // a combining tone mark
        out[n++] = PinyinBaseLetter(cp);
    }
    out[n] = '\0';
}

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

} // namespace

// Tries the two-letter initials, then the single ones, then the vowels. A reading of "shuǐ"
// becomes "shui" and gives 16; without the early test for "sh" it would fall to 's' and give 20.
std::int32_t PinyinGroup(const char* reading) {
    char s[16];
    PinyinLetters(reading, s, sizeof s);
    if (s[0] == '\0') return -1;
    // Initials: ㄅ 0 .. ㄙ 20 (zh, ch and sh before z, c and s).
    if (StartsWith(s, "zh")) return 14;
    if (StartsWith(s, "ch")) return 15;
    if (StartsWith(s, "sh")) return 16;
    // Syllables of one nasal (m, n, ng, hm, hng) belong to no vowel group: m and n and
    // hm, hng file under their consonant, ng under none.
    if (std::strcmp(s, "ng") == 0) return -1;
    // A letter's position here is its group number, from b at 0 to x at 13, so the order must not
    // change.
    static const char kInitials[] = "bpmfdtnlgkhjqx";
    if (const char* at = std::strchr(kInitials, s[0]); at != nullptr && s[0] != '\0') return static_cast<std::int32_t>(at - kInitials);
    switch (s[0]) {
    case 'r': return 17;
    case 'z': return 18;
    case 'c': return 19;
    case 's': return 20;
    // So "yuan" and "yong" give 33, while "you" and "ying" give 31.
    case 'y': return StartsWith(s, "yu") || StartsWith(s, "yong") ? 33 : 31; // ㄩ, ㄧ
    case 'w': return 32;                                                  // ㄨ
    default: break;
    }
    // No initial: the vowel that starts the final. ㄝ (ê), ㄟ (ei) and ㄥ (eng) open no
    // group of the keyboard.
    struct Final {
        const char* letters;
        std::int32_t group;
    };
    // The first matching prefix wins, so longer finals must stand before their own beginnings:
    // "ang" before "an" before "a". The two entries of -1 are needed too, or "ei" and "eng" would
    // match "e" and land in group 23.
    static const Final kFinals[] = {{"ai", 24}, {"ao", 25}, {"ang", 29}, {"an", 27}, {"a", 21}, {"ou", 26}, {"o", 22},
                                    {"er", 30}, {"ei", -1}, {"eng", -1}, {"en", 28}, {"e", 23}};
    for (const Final& f : kFinals)
        if (StartsWith(s, f.letters)) return f.group;
    return -1;
}

std::vector<std::uint8_t> BuildNameCandidateFile(const std::string& readings) {
    // First reading by code point.
    std::unordered_map<std::uint32_t, std::string> first;
    std::size_t at = 0;
    while (at < readings.size()) {
        std::size_t end = readings.find('\n', at);
        if (end == std::string::npos) end = readings.size();
        const std::string line = readings.substr(at, end - at);
        at = end + 1;
        // Comment lines and blank lines of the database fail this test and are skipped.
        if (line.size() < 3 || line[0] != 'U' || line[1] != '+') continue;
        const std::size_t tab1 = line.find('\t');
        // The ten characters compared are the field name and its tab, so the value starts at tab1
        // + 11. A line of U+4E00, kMandarin and "yī" yields code point 0x4E00 and that reading.
        if (tab1 == std::string::npos || line.compare(tab1 + 1, 10, "kMandarin\t") != 0) continue;
        const std::uint32_t cp = static_cast<std::uint32_t>(std::strtoul(line.c_str() + 2, nullptr, 16));
        std::string value = line.substr(tab1 + 11);
        if (!value.empty() && value.back() == '\r') value.pop_back();
        // Where the field lists several readings, only the part before the first space is kept,
        // and emplace leaves an earlier entry for the same code point in place.
        first.emplace(cp, value.substr(0, value.find(' ')));
    }
    if (first.empty()) return {};
    std::vector<std::uint16_t> groups[kChineseCandidateGroups];
    const std::uint16_t* codes = glyphs::ChineseCodes();
    // Codes are taken in table order, so once a group reaches its cap the later ones are dropped.
    for (std::uint32_t i = 0; i < glyphs::kChineseCodeCount; ++i) {
        const std::uint32_t code = codes[i];
        // The two ideograph blocks of Big5: frequent, then less frequent characters.
        if (!((code >= 0xA440 && code <= 0xC67E) || (code >= 0xC940 && code <= 0xF9D5))) continue;
        const char bytes[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFFu), '\0'};
        char16_t unit[4] = {};
        // Only a character that converts to exactly one UTF-16 unit goes on, because unit[0] is
        // then used directly as the code point to look up.
        if (plat::MultiByteToUtf16(plat::kCodePageTraditionalChinese, bytes, unit, 4) != 1) continue;
        const auto found = first.find(unit[0]);
        if (found == first.end()) continue;
        const std::int32_t group = PinyinGroup(found->second.c_str());
        if (group < 0) continue;
        std::vector<std::uint16_t>& list = groups[group];
        if (list.size() < kChineseGroupCaps[group]) list.push_back(static_cast<std::uint16_t>(code));
    }
    std::vector<std::uint8_t> out;
    // Values are written as 16 bits, low byte first.
    auto put = [&out](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // The layout is the group count, one size per group, then the codes of the groups back to
    // back. With 34 groups the first code is at byte 70, and a reader finds a later group by
    // adding up the sizes before it.
    put(kChineseCandidateGroups);
    for (const std::vector<std::uint16_t>& list : groups) put(static_cast<std::uint32_t>(list.size()));
    for (const std::vector<std::uint16_t>& list : groups)
        for (std::uint16_t code : list) put(code);
    return out;
}

bool ReadUnihanReadings(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the Han readings file " + path + " is missing (package unicode-data)";
        return false;
    }
    std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Zeroing the structure leaves the allocator hooks null, which makes bzip2 use its default
    // allocation.
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) {
        error = "bzip2 could not start";
        return false;
    }
    stream.next_in = packed.data();
    stream.avail_in = static_cast<unsigned>(packed.size());
    text.clear();
    char chunk[1 << 16];
    int rc = BZ_OK;
    while (rc == BZ_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        rc = BZ2_bzDecompress(&stream);
        text.append(chunk, sizeof chunk - stream.avail_out);
        // With the input used up, a full chunk may mean that more output is waiting, so the loop
        // goes round again. Room left over means the data ended before its end mark, and without
        // the break the loop would not finish.
        if (rc == BZ_OK && stream.avail_in == 0 && stream.avail_out != 0) break; // cut short
    }
    BZ2_bzDecompressEnd(&stream);
    if (rc != BZ_STREAM_END) {
        error = "the Han readings file " + path + " is damaged";
        return false;
    }
    return true;
}

std::string UnihanReadingsPath() {
    const char* over = std::getenv("OVT_UNIHAN_READINGS");
    // A variable that is set but empty counts as unset.
    return over != nullptr && *over != '\0' ? over : OVT_UNIHAN_READINGS;
}

bool WriteNameCandidates(EntrySink& sink) {
    std::string text, error;
    if (!ReadUnihanReadings(UnihanReadingsPath(), text, error)) return sink.Fail(error);
    std::vector<std::uint8_t> bytes = BuildNameCandidateFile(text);
    // An empty result means that no line gave a reading, so the run fails here instead of storing
    // a file without candidates.
    if (bytes.empty()) return sink.Fail("the Han readings file holds no Mandarin readings");
    return sink.PutCompressed(Writer::NameCandidates, kChineseNameCandidatesFileId, std::move(bytes));
}

} // namespace datagen
