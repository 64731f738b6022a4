// The grammar passes of the text drawer: conditions on the words a text mentions,
// look-ahead lists, and the insertion of words, numbers and German articles.
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/TextWordFixData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/text/TextHelpers.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kGrammarEsc = 0x1B;
// Bounds the bytes one insertion may add to the text in ExpandTags. Only bytes written count, so
// conditions and hidden letters inside the inserted text do not use it up.
constexpr std::uint32_t kReplacementCopyLimit = 128;

// The row is the digit of a D tag and the column the case, 0 to 3. Each article ends in its own
// space, so a word can follow directly: row 0 in case 2 gives "dem ".
const char* const kGermanArticles[7][4] = {
    {"der ", "des ", "dem ", "den "},   {"die ", "der ", "der ", "die "},     {"das ", "des ", "dem ", "das "},
    {"die ", "der ", "den ", "die "},   {"ein ", "eines ", "einem ", "einen "}, {"eine ", "einer ", "einer ", "eine "},
    {"ein ", "eines ", "einem ", "ein "},
};
// Endings 7..19: [x - 7][table][case]; table 0 for forms 2, 3, 6, 7.
const char* const kGermanEndings[13][2][4] = {
    {{"", "'", "", ""}, {"", "'", "", ""}},         {{"", "en", "", ""}, {"", "en", "", ""}},
    {{"", "es", "", ""}, {"", "es", "", ""}},       {{"", "s", "", ""}, {"", "s", "", ""}},
    {{"", "n", "n", "n"}, {"", "n", "n", "n"}},     {{"", "en", "en", "en"}, {"", "en", "en", "en"}},
    {{"", "s", "en", "en"}, {"", "s", "en", "en"}}, {{"", "n", "n", "n"}, {"r", "n", "n", "n"}},
    {{"", "n", "n", ""}, {"s", "n", "n", "s"}},     {{"", "n", "n", ""}, {"", "n", "n", ""}},
    {{"n", "n", "n", "n"}, {"", "r", "n", ""}},     {{"", "", "n", ""}, {"", "n", "n", ""}},
    {{"", "", "n", ""}, {"", "", "n", ""}},
};

// The length counts ESC, the letter and the parameters. CopyTag and CollectTagParams step by it,
// while StripTags and ExpandTags also hold 5 and 3 as literals, so a changed length has to be
// changed there too.
std::uint32_t GrammarTagLength(char letter) { return letter == 'E' || letter == 'I' ? 5 : letter == 'R' ? 2 : 3; }

// Copies what fits of a tag (ESC, letter, parameters) and answers the bytes consumed;
// a tag cut short by the terminator stops there.
std::uint32_t CopyTag(const char* in, std::uint32_t available, char* out, std::uint32_t* o, std::uint32_t limit) {
    // in[1] is read before any bound is tested, so the caller must know that the letter lies
    // inside the text.
    const std::uint32_t length = GrammarTagLength(in[1]);
    std::uint32_t i = 0;
    // The count goes on when the output is full: the bytes are then consumed but not written, and
    // the caller still moves past the tag.
    for (; i < length && i < available && in[i]; ++i)
        if (*o < limit) out[(*o)++] = in[i];
    return i;
}

// The size a pass works within and the number of bytes of the text it reads.
std::uint32_t PassLimit(std::uint32_t size) { return std::min(size, CTextDrawer::kWorkBytes); }

// Ends the output on a character boundary, terminated, and copies it back within size.
void FinishPass(char* text, std::uint32_t size, char* work, std::uint32_t o) {
    // o must be below PassLimit(size), which the passes keep by stopping at o + 1 < n; otherwise
    // the terminator would fall outside work. The limit can split a multi-byte character, hence
    // the shortening.
    o = Utf8CutLength(work, o);
    work[o] = '\0';
    std::memcpy(text, work, std::min<std::uint32_t>(o + 1, size));
}

NameKind NameKindOfItemType(std::int32_t type) {
    // Type 4 is the recipe, but so is any unknown number by default, so InsertWord sorts out the
    // types outside 0 to 4 before it asks.
    switch (type) {
    case 0: return NameKind::kWeapon;
    case 1: return NameKind::kGuard;
    case 2: return NameKind::kAccessory;
    case 3: return NameKind::kItem;
    default: return NameKind::kRecipe;
    }
}

// A bounded formatting whose cut is intended: a word longer than the buffer is cut.
__attribute__((format(printf, 3, 4))) void FormatCut(char* out, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, size, format, args);
    va_end(args);
}

} // namespace

// x below 7 picks a whole article, 7 to 19 an ending, and anything above gives an empty string,
// not null. A case outside 0 to 3, such as the -1 that stands when no F tag came before, counts as
// case 0. The form matters for endings only: x 14 in case 0 gives "" for form 6 and "r" for form
// 8.
const char* CTextDrawer::GetGermanArticle(std::uint32_t x, std::int32_t articleCase, std::int32_t form) {
    const std::uint32_t c = articleCase < 0 || articleCase > 3 ? 0 : static_cast<std::uint32_t>(articleCase);
    if (x < 7) return kGermanArticles[x][c];
    if (x > 19) return "";
    const bool first = form == 2 || form == 3 || form == 6 || form == 7;
    return kGermanEndings[x - 7][first ? 0 : 1][c];
}

// Copies a table text into out (size bytes), German articles inside it expanded.
bool CTextDrawer::ExpandGermanText(const char* source, char* out, std::uint32_t size, std::int32_t form) const {
    // Emptied before source is read, so a null source leaves no old text behind, and source must
    // not be the same buffer as out.
    out[0] = '\0';
    if (!source) return false;
    if (language != kLanguageGerman) {
        AppendBoundedText(out, size, source);
        return true;
    }
    std::uint32_t o = 0;
    for (const char* p = source; *p && o + 1 < size;) {
        // Only whole D tags are replaced. Conditions inside the table text are copied as they are,
        // and ExpandTags runs them when it inserts the word.
        if (p[0] == kGrammarEsc && p[1] == 'D' && p[2]) {
            // The digit comes from the table text, the case from the F tag before the insertion:
            // 'E' is 14, which in case 1 adds "n".
            const char* article = GetGermanArticle(text::TagDigitValue(p[2]), m_tags.articleCase, form);
            for (; *article && o + 1 < size; ++article) out[o++] = *article;
            p += 3;
            continue;
        }
        out[o++] = *p++;
    }
    out[o] = '\0';
    return true;
}

bool CTextDrawer::InsertNumber(std::uint32_t slot, const TagParams* params) {
    // On false the replacement is left as it was; ExpandTags still removes the tag and inserts
    // nothing.
    if (!params || slot < 1 || slot > 9) return false;
    std::snprintf(m_tags.replacement, kReplacementBytes, "%d", static_cast<int>(params->counts[slot]));
    return true;
}

// Builds an article and a word apart, then joins them in m_tags.replacement. As a rule an even
// form takes the plain name and an odd one name field 3 where the kind has it; forms 6 to 9 add an
// article from field form - 2, so form 8 gives field 6 and then the plain name. False means only
// that an argument is out of range or the language is not Latin-script. An id without a name
// returns true with an empty replacement.
bool CTextDrawer::InsertWord(std::uint32_t kind, std::uint32_t slot, std::uint32_t form, const TagParams* params) {
    if (!IsLatin() || kind > 16 || slot < 1 || slot > 9 || form > 9) return false;
    char article[kReplacementBytes] = {};
    char word[kReplacementBytes] = {};
    // Composed texts are built here, because putWord empties word before it reads its source.
    char temp[kReplacementBytes];
    const std::int32_t f = static_cast<std::int32_t>(form);
    const bool even = form % 2 == 0;
    const auto putArticle = [&](const char* text) { ExpandGermanText(text, article, sizeof article, f); };
    const auto putWord = [&](const char* text) { ExpandGermanText(text, word, sizeof word, f); };
    if (kind <= 3) {
        // Kinds 0 to 3 name the selected protagonist, the other one, number 0 and number 1. With
        // protagonist 1 selected, kind 1 gives who 0. These kinds work without params.
        const std::uint32_t who = kind == 0 ? selectedProtagonist : kind == 1 ? 1u - selectedProtagonist : kind - 2u;
        putWord(GetFamilyName(who == 0 ? 0 : 11));
    } else if (kind == 16) {
        if (params && params->texts[slot]) putWord(params->texts[slot]);
    } else if (params) {
        const std::int32_t id = params->ids[kind][slot];
        switch (kind) {
        case 5: case 8: case 9: case 10: case 12: case 13: case 14: case 15: {
            static constexpr NameKind kKinds[16] = {
                NameKind::kCount,  NameKind::kCount,      NameKind::kCount,          NameKind::kCount,
                NameKind::kCount,  NameKind::kSkill,      NameKind::kCount,          NameKind::kCount,
                NameKind::kCostume, NameKind::kRecipe,    NameKind::kRecoverStone,   NameKind::kCount,
                NameKind::kQuest,  NameKind::kBattleScenario, NameKind::kDungeon,    NameKind::kTrophy,
            };
            if (id < 0) break;
            // These ids are not looked up: one fixed text goes in the article's place and word
            // stays empty, whatever the form.
            if (kind == 5 && id >= 250) {
                putArticle(GetGameText(2876));
                break;
            }
            if (NameRow(kKinds[kind], id) < 0) break;
            // For these kinds only even forms produce anything: 0, 2 and 4 give the name alone, 6
            // and 8 put an article from field 4 or 6 before it.
            if (form == 6 || form == 8) putArticle(GetNameText(kKinds[kind], id, form == 6 ? 4 : 6));
            if (even) putWord(GetNameText(kKinds[kind], id, 0));
            break;
        }
        case 11:
            if (id < 0 || NameRow(NameKind::kMonster, id) < 0) break;
            // Monsters use all four article fields and a second name: form 7 takes the article
            // from field 5 and the word from field 3.
            if (form >= 6) putArticle(GetNameText(NameKind::kMonster, id, form - 2));
            putWord(GetNameText(NameKind::kMonster, id, even ? 0 : 3));
            break;
        case 4:
            if (id < 0) break;
            // Source 0 reads the id as a family name. Source 1 reads it as a personal name, which
            // has no article and appears for even forms only. Any other source inserts nothing.
            if (params->nameSources[slot] == 0) {
                if (form >= 6) putArticle(GetNameText(NameKind::kFamily, id, form - 2));
                putWord(even ? GetFamilyName(id) : GetNameText(NameKind::kFamily, id, 3));
            } else if (params->nameSources[slot] == 1 && even) {
                putWord(GetPersonalName(id));
            }
            break;
        case 6:
            if (id < 0 || id >= 100) break;
            if (form == 6 || form == 8) putArticle(GetNameText(NameKind::kBonusType, id, form == 6 ? 4 : 6));
            if (even) putWord(GetBonusName(id));
            // The first putWord has already expanded the articles in the name, so the second one
            // meets only those in the parts added here.
            if (params->suffixes[slot]) {
                FormatCut(temp, sizeof temp, "%s %s%s", word, GetGameText(2872), params->suffixes[slot]);
                putWord(temp);
            }
            break;
        case 7: {
            const std::int32_t type = params->itemTypes[slot];
            // Types 5, 6 and 7, and type 4 with a negative id, use fixed texts. Type 6 prints the
            // id itself before its text, so id 500 begins with "500". Type 8 passes this range
            // test but inserts nothing.
            if (type < 0 || type > 8) break;
            if (type == 5) putWord(GetGameText(even ? 2828 : 3209));
            else if (type == 6) {
                FormatCut(temp, sizeof temp, "%d%s", static_cast<int>(id), GetGameText(2807));
                putWord(temp);
            } else if (type == 7) putWord(GetGameText(2916));
            else if (type == 4 && id < 0) putWord(GetGameText(3154));
            else if (id >= 0 && type <= 4) {
                const NameKind names = NameKindOfItemType(type);
                // Type 4 takes an article for forms 6 and 8 only and has no word for odd forms,
                // while types 0 to 3 use fields 4 to 7 and, for odd forms, the name in field 3.
                if (form >= 6 && (type <= 3 || form == 6 || form == 8))
                    putArticle(GetNameText(names, id, form - 2));
                if (even) putWord(GetNameText(names, id, 0));
                else if (type <= 3) putWord(GetNameText(names, id, 3));
                if (params->levels[slot] > 0) {
                    FormatCut(temp, sizeof temp, "%s %s%d", word, GetGameText(2872), static_cast<int>(params->levels[slot]));
                    putWord(temp);
                }
            }
            break;
        }
        default: break;
        }
    }
    // The two calls below add to what is already there, so the last insertion has to be emptied
    // first. The article goes in ahead of the word, so it is the word that loses its end when both
    // do not fit.
    m_tags.replacement[0] = '\0';
    AppendBoundedText(m_tags.replacement, kReplacementBytes + 1, article);
    AppendBoundedText(m_tags.replacement, kReplacementBytes + 1, word);
    return true;
}

// Answers opening condition a for the word of kind b in slot c. Both index the params arrays
// without a check here, so RunCondition tests their ranges first.
bool CTextDrawer::ConditionOnWord(std::uint32_t a, std::uint32_t b, std::uint32_t c, const TagParams* params) const {
    if (!params) return false;
    if (b == 7) {
        const std::int32_t type = params->itemTypes[c];
        // These items are answered without the word tables. Their word class is 1, or 2 for type 4
        // with a negative id in German. Condition 8 holds for type 6 only, and the rest, the count
        // test 5 included, are false.
        if (type == 5 || type == 6 || type == 7 || (type == 4 && params->ids[7][c] < 0)) {
            const std::uint32_t gender = type == 4 && language == kLanguageGerman ? 2 : 1;
            if (a <= 2) return gender == a;
            if (a == 8) return type == 6;
            return false;
        }
    }
    if (a == 5) {
        const std::int32_t n = params->counts[c];
        // In French a count of 0 is singular like 1; in the other languages only 1 is.
        const bool singular = language == kLanguageFrench ? n < 2 : n == 1;
        return singular;
    }
    if (b < 4 || b > 15) return false;
    const CAllTextWordFixDataManager* words = CAllTextWordFixDataManager::GetInstance();
    if (!words) return false;
    static constexpr std::uint32_t kTables[16] = {
        0, 0, 0, 0, CAllTextWordFixDataManager::kFamily, CAllTextWordFixDataManager::kSkill,
        CAllTextWordFixDataManager::kBonusType, 0, CAllTextWordFixDataManager::kCostume,
        CAllTextWordFixDataManager::kRecipe, CAllTextWordFixDataManager::kRecoverStone,
        CAllTextWordFixDataManager::kMonster, CAllTextWordFixDataManager::kQuest,
        CAllTextWordFixDataManager::kBattleScenario, CAllTextWordFixDataManager::kDungeon,
        CAllTextWordFixDataManager::kTrophy,
    };
    std::uint32_t table = kTables[b];
    if (b == 7) {
        static constexpr std::uint32_t kItemTables[4] = {CAllTextWordFixDataManager::kWeapon, CAllTextWordFixDataManager::kGuard,
                                                         CAllTextWordFixDataManager::kAccessory, CAllTextWordFixDataManager::kItem};
        const std::int32_t type = params->itemTypes[c];
        // Item types 0 to 3 each have a word table. A type 4 whose id is not negative ends here
        // with false.
        if (type < 0 || type > 3) return false;
        table = kItemTables[type];
    }
    const CTextWordFixData* word = words->GetWord(table, params->ids[b][c]);
    if (!word) return false;
    switch (a) {
    // For the first three, the condition number is the word class asked for. 8, 11, 14 and 17 open
    // the four attribute tests, three apart because each also has an else and an end.
    case 0: case 1: case 2: return word->GetWordClass() == static_cast<std::int32_t>(a);
    case 8: return word->GetWordAttribute1() != 0;
    case 11: return word->GetWordAttribute2() != 0;
    case 14: return word->GetWordAttribute3() != 0;
    case 17: return word->GetWordAttribute4() != 0;
    default: return false;
    }
}

// Runs one condition tag on the stack in m_tags. ifDepth counts the open levels, and failedDepth
// is the level whose failed test hides the text, or -1. Numbers 0 to 2 and 5 open, 3 and 6 are an
// else, 4 and 7 an end. From 8 on they come in threes: 8 opens, 9 is its else and 10 its end.
// False means the tag was not run and the stack is as it was.
bool CTextDrawer::RunCondition(std::uint32_t a, std::uint32_t b, std::uint32_t c, const TagParams* params) {
    if (a > 22 || b > 16 || c < 1 || c > 9) return false;
    TagState& t = m_tags;
    const bool isOpen = a <= 2 || a == 5 || (a >= 8 && (a - 8) % 3 == 0);
    const bool isElse = a == 3 || a == 6 || (a >= 8 && (a - 8) % 3 == 1);
    if (isOpen) {
        // Condition 0 opens a new level, while 1 and 2 test again on the level already open and
        // replace its result. With ifDepth 1, condition 1 works on level 0 and leaves ifDepth at
        // 1.
        const bool elseIf = a == 1 || a == 2;
        // An else-if or an open past the stack's depth is an invalid tag, kept in the text.
        if (elseIf && t.ifDepth == 0) return false;
        const std::uint32_t depth = elseIf ? t.ifDepth - 1 : t.ifDepth;
        if (depth >= kIfLevels) return false;
        t.ifDepth = depth;
        // Inside a branch hidden by an outer level no test is made. The level is still counted, so
        // that its own else and end match it: with failedDepth 0 and ifDepth 1, only ifDepth
        // changes, to 2.
        if (t.failedDepth >= 0 && t.failedDepth != static_cast<std::int32_t>(t.ifDepth)) {
            ++t.ifDepth;
            return true;
        }
        bool r = false;
        std::uint32_t kind = b, slot = c;
        // Conditions 8 and 11 ask about the word that follows their block. CollectTagParams noted
        // those words in order and each test takes the next entry; the tag's own kind and slot
        // serve only when readPos has reached the list's capacity.
        if (a == 8 || a == 11) {
            ParamList& list = a == 8 ? t.listB : t.listA;
            if (list.readPos < kListEntries) {
                slot = list.slot[list.readPos];
                kind = list.kind[list.readPos];
                ++list.readPos;
            }
        }
        if (a == 8 && kind <= 3) {
            const std::uint32_t who = kind == 0 ? selectedProtagonist : kind == 1 ? 1u - selectedProtagonist : kind - 2u;
            r = (who == 0 ? firstNameStartsWithVowel : secondNameStartsWithVowel) != 0;
        } else if (a == 0 && kind <= 3) {
            // True when the word stands for protagonist 0: kind 1, the other one, does so when 1
            // is selected, kind 2 in every case and kind 3 in none.
            r = kind == 0 ? selectedProtagonist == 0 : kind == 1 ? selectedProtagonist == 1 : kind == 2;
        } else if (a == 20) {
            r = false; // the controlled unit's query has no answer in this layer yet
        } else if (kind <= 16 && slot >= 1 && slot <= 9) {
            r = ConditionOnWord(a, kind, slot, params);
        }
        t.ifResults[t.ifDepth] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(!r)};
        t.skipping = r ? 0 : 1;
        // The failed level is noted before ifDepth is raised, so text hidden by level 0 has an
        // ifDepth of at least 1.
        t.failedDepth = r ? -1 : static_cast<std::int32_t>(t.ifDepth);
        ++t.ifDepth;
        return true;
    }
    if (t.ifDepth == 0) return false; // an else or end with nothing open
    --t.ifDepth;
    if (isElse) {
        // Only the level that decides the text may turn it. After a true test result is 1, so the
        // text is now skipped; after a false one it comes back. An else within an outer hidden
        // branch changes nothing.
        if (t.failedDepth == -1 || t.failedDepth == static_cast<std::int32_t>(t.ifDepth)) {
            t.skipping = t.ifResults[t.ifDepth].result;
            t.failedDepth = t.skipping ? static_cast<std::int32_t>(t.ifDepth) : -1;
        }
        ++t.ifDepth;
        return true;
    }
    // The end of a level inside an outer hidden branch must not bring the text back; that is left
    // to the level in failedDepth.
    if (t.failedDepth >= 0 && t.failedDepth != static_cast<std::int32_t>(t.ifDepth)) return true;
    t.failedDepth = -1;
    t.skipping = 0;
    t.ifResults[t.ifDepth] = {0, 0};
    return true;
}

// The order matters. StripTags removes the branches it can already decide, so CollectTagParams
// does not list words from them and each look-ahead condition in ExpandTags meets its own word.
// The reset clears the stack that StripTags used, and comes before the lists are filled because
// they are kept in the same m_tags. A language that is not Latin-script stops at the first step,
// with the text unchanged.
bool CTextDrawer::PreprocessTags(char* text, std::uint32_t size, const TagParams* params) {
    if (!StripTags(text, size, params)) return false;
    ResetTagState();
    return CollectTagParams(text, size) && ExpandTags(text, size, params);
}

bool CTextDrawer::StripTags(char* text, std::uint32_t size, const TagParams* params) {
    if (!IsLatin() || !text) return false;
    ResetTagState();
    if (size == 0) return true;
    char work[kWorkBytes] = {};
    const std::uint32_t n = PassLimit(size);
    std::uint32_t i = 0, o = 0;
    while (i < n && text[i] && o + 1 < n) {
        const char* at = text + i;
        if (at[0] == kGrammarEsc && i + 1 < n && at[1] == 'E') {
            std::uint32_t v[3] = {0, 0, 0};
            bool whole = i + 4 < n;
            for (std::uint32_t k = 0; k < 3 && whole; ++k) {
                if (!at[2 + k]) whole = false;
                else v[k] = text::TagDigitValue(at[2 + k]);
            }
            // A condition cut short by the buffer or the terminator ends the pass; what was
            // written before it is kept.
            if (!whole) break;
            const bool hidden = IsGlyphSkipped();
            // Conditions 8 to 13 depend on a later word and stay in visible text for ExpandTags.
            // In a hidden branch they run here too, so that their levels are counted and removed
            // with the rest of the branch.
            if (hidden || v[0] < 8 || v[0] > 13) {
                // A slot digit of 0 stands for slot 1.
                const bool valid = RunCondition(v[0], v[1], v[2] == 0 ? 1 : v[2], params);
                if (valid || hidden) {
                    i += 5;
                    continue;
                }
            }
            i += CopyTag(at, n - i, work, &o, n - 1);
            continue;
        }
        if (IsGlyphSkipped()) {
            ++i;
            continue;
        }
        if (at[0] == kGrammarEsc && i + 1 < n && text::IsGrammarTagLetter(at[1])) {
            i += CopyTag(at, n - i, work, &o, n - 1);
            continue;
        }
        work[o++] = text[i++];
    }
    FinishPass(text, size, work, o);
    return true;
}

bool CTextDrawer::CollectTagParams(const char* text, std::uint32_t size) {
    if (!text) return false;
    if (!IsLatin() || size < 1) return true;
    const std::uint32_t n = PassLimit(size);
    bool markA = false, markB = false;
    for (std::uint32_t i = 0; i < n && text[i];) {
        if (text[i] != kGrammarEsc || i + 1 >= n || !text[i + 1]) {
            ++i;
            continue;
        }
        const char letter = text[i + 1];
        const std::uint32_t length = GrammarTagLength(letter);
        // Without the search for a terminator, a tag cut short would carry the walk past the end
        // of the text.
        if (i + length > n || std::memchr(text + i, '\0', length)) break;
        if (letter == 'E') {
            const std::uint32_t a = text::TagDigitValue(text[i + 2]);
            if (a == 10) markB = true;
            if (a == 13) markA = true;
        } else if (letter == 'I') {
            const std::uint32_t slot = text::TagDigitValue(text[i + 4]);
            const std::uint32_t kind = text::TagDigitValue(text[i + 3]);
            for (ParamList* list : {markA ? &m_tags.listA : nullptr, markB ? &m_tags.listB : nullptr}) {
                if (!list || list->count >= kListEntries) continue;
                list->slot[list->count] = static_cast<std::uint16_t>(slot == 0 ? 1 : slot);
                list->kind[list->count] = kind;
                ++list->count;
            }
            // The marks serve one word only, so a word with no such block before it is not listed.
            markA = markB = false;
        }
        i += length;
    }
    return true;
}

// Replaces each visible I, G and D tag by its text and runs conditions 8 to 13 on the way. It has
// to walk the same text that CollectTagParams read, since the list entries are taken purely by
// order.
bool CTextDrawer::ExpandTags(char* text, std::uint32_t size, const TagParams* params) {
    if (!text) return false;
    if (!IsLatin() || size == 0) return true;
    char work[kWorkBytes] = {};
    const std::uint32_t n = PassLimit(size);
    TagState& t = m_tags;
    std::uint32_t i = 0, o = 0;
    const auto readTag = [&](std::uint32_t* v, std::uint32_t params3) {
        const std::uint32_t length = params3 ? 5 : 3;
        if (i + length > n || std::memchr(text + i, '\0', length)) return false;
        for (std::uint32_t k = 0; k + 2 < length; ++k) v[k] = text::TagDigitValue(text[i + 2 + k]);
        return true;
    };
    while (i < n && text[i] && o + 1 < n) {
        const char* at = text + i;
        const bool tag = at[0] == kGrammarEsc && i + 1 < n && text::IsGrammarTagLetter(at[1]);
        // Condition tags are read even in hidden text, as only an else, an else-if or an end can
        // bring it back.
        if (IsGlyphSkipped() && !(tag && at[1] == 'E')) {
            ++i;
            continue;
        }
        if (!tag) {
            work[o++] = text[i++];
            continue;
        }
        std::uint32_t v[3] = {0, 0, 0};
        const char letter = at[1];
        // A tag cut short ends the pass, and the rest of the text is dropped.
        if (!readTag(v, letter == 'E' || letter == 'I')) break;
        bool produced = false;
        switch (letter) {
        case 'E':
            // Other condition numbers had their turn in StripTags, so one still in the text was
            // invalid there and is kept.
            if (v[0] >= 8 && v[0] <= 13 && RunCondition(v[0], v[1], v[2] == 0 ? 1 : v[2], params)) i += 5;
            else i += CopyTag(at, n - i, work, &o, n - 1);
            continue;
        case 'F':
            // The case holds until the next I, G or D tag, even across plain text; the continue
            // skips the reset after the switch. F with 2 and then D with 0 gives "dem ", while D
            // with 0 alone gives "der ".
            if (v[0] <= 3) {
                t.articleCase = static_cast<std::int32_t>(v[0]);
                i += 3;
            } else {
                t.articleCase = -1;
                i += CopyTag(at, n - i, work, &o, n - 1);
            }
            continue;
        case 'I':
            t.wordInserted = InsertWord(v[1], v[2] == 0 ? 1 : v[2], v[0], params) ? 1 : 0;
            produced = t.wordInserted != 0;
            i += 5;
            break;
        case 'G':
            t.numberInserted = InsertNumber(v[0] == 0 ? 1 : v[0], params) ? 1 : 0;
            produced = t.numberInserted != 0;
            i += 3;
            break;
        default: // D
            t.replacement[0] = '\0';
            // A D tag in the text names no word form, so -1 picks the second table of endings.
            AppendBoundedText(t.replacement, kReplacementBytes + 1, GetGermanArticle(v[0], t.articleCase, -1));
            t.articleInserted = 1;
            produced = true;
            i += 3;
            break;
        }
        if (produced) {
            // The inserted text may itself carry conditions on the words it names.
            std::uint32_t copied = 0;
            const char* r = t.replacement;
            char inserted[kReplacementBytes + 1];
            std::memcpy(inserted, t.replacement, sizeof inserted);
            r = inserted;
            while (*r && copied < kReplacementCopyLimit && o + 1 < n) {
                if (r[0] == kGrammarEsc && r[1] == 'E' && r[2] && r[3] && r[4]) {
                    // Inserted text has not been through StripTags, so every condition number runs
                    // here, and the tag is dropped whether valid or not. The stack is shared with
                    // the text around it: a condition left open in a word also governs what
                    // follows.
                    RunCondition(text::TagDigitValue(r[2]), text::TagDigitValue(r[3]), text::TagDigitValue(r[4]) == 0 ? 1 : text::TagDigitValue(r[4]), params);
                    r += 5;
                    continue;
                }
                if (IsGlyphSkipped()) {
                    ++r;
                    continue;
                }
                work[o++] = *r++;
                ++copied;
            }
        }
        // Reached after I, G and D even when nothing was inserted, so a case does not carry over
        // to a second word.
        t.articleCase = -1;
        if (t.wordInserted || t.numberInserted || t.articleInserted) t.replacement[0] = '\0';
        t.wordInserted = t.numberInserted = t.articleInserted = 0;
    }
    FinishPass(text, size, work, o);
    return true;
}
