// The name checker per script: normalising, the three lists and their edge cases, and
// the generated word lists read through the data archive.
#include "game/data/TextLanguage.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/PackedContainer.h"
#include "game/ui/flow/NameChecker.h"
#include "source/system/Settings.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/NameListWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/TextEncoding.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Language numbers as SetTextLanguage takes them. Number 1, French, appears as a bare literal in
// the generated-list test.
constexpr std::uint32_t kNameEnglish = 0, kNameKorean = 4, kNameChinese = 6;

// One name and the verdict expected for it. The text in what is printed when the check fails, so a
// long table of cases still tells which row broke.
struct NameCase {
    const char* what;
    std::string name; // UTF-8; stored in the language's encoding before checking
    bool rejected;
};

// The checker is a singleton reached through Get, so Add and Check work on whatever instance Start
// created last. Start therefore has to come first in a test.
class NameCheckerTest : public ArchiveFixture {
protected:
    void TearDown() override {
        // Destroyed even when a test has already done so, as the back-read test does. A second
        // Destroy is expected to do nothing.
        CUINameChecker::Destroy();
        SetTextLanguage(kNameEnglish);
        ArchiveFixture::TearDown();
    }
    // A fresh instance: a second create would keep the first one's layout and words.
    CUINameChecker* Start(std::uint32_t language) {
        // The language is set before Create because the new instance takes its layout from it. The
        // pointer returned by an earlier Start is dead after this call, so callers must take the
        // new one.
        SetTextLanguage(language);
        CUINameChecker::Destroy();
        CUINameChecker* checker = CUINameChecker::Create();
        EXPECT_NE(checker, nullptr);
        return checker;
    }
    // Korean is stored in code page 949 and Traditional Chinese in 950. The other languages give
    // null, which EncodeText accepts too, as the English words with accents show.
    static const char* EncodingOf(std::uint32_t language) {
        return language == kNameKorean ? "CP949" : language == kNameChinese ? "CP950" : nullptr;
    }
    // UTF-8 source text in the language's encoding.
    static std::string Stored(std::uint32_t language, const std::string& utf8) {
        // A conversion that fails is reported through EXPECT_TRUE with the source text, and the
        // test goes on with whatever out holds.
        std::string out;
        EXPECT_TRUE(fixtures::EncodeText(EncodingOf(language), utf8, out)) << utf8;
        return out;
    }
    // Expects the word to be taken. Words that should be refused go straight to AddWord, as the
    // capacity test does.
    void Add(std::uint32_t language, CUINameChecker::List list, const std::string& word) {
        EXPECT_TRUE(CUINameChecker::Get()->AddWord(list, Stored(language, word).c_str())) << word;
    }
    void Check(std::uint32_t language, const std::vector<NameCase>& cases) {
        for (const NameCase& c : cases)
            EXPECT_EQ(CUINameChecker::Get()->IsNameRejected(Stored(language, c.name).c_str()), c.rejected) << c.what;
    }
};

TEST_F(NameCheckerTest, LatinNamesAreFoldedAndMatchedWholeAtTheStartOrInside) {
    // The English checker folds names before comparing: "a-D m.I'n" loses its space, dot, hyphen
    // and apostrophe and becomes the same codes as "Admin". List words go through the same
    // folding, so "Hacker" is found inside "Super-HÀCKER!".
    CUINameChecker* checker = Start(kNameEnglish);
    ASSERT_FALSE(checker->IsAsianLayout());
    Add(kNameEnglish, CUINameChecker::kExact, "Admin");
    Add(kNameEnglish, CUINameChecker::kExact, "Œuvre");
    Add(kNameEnglish, CUINameChecker::kPrefix, "Official");
    Add(kNameEnglish, CUINameChecker::kContains, "Hacker");
    Check(kNameEnglish, {
        {"the word itself", "Admin", true},
        {"capitals, a space, a dot, a hyphen and an apostrophe between its letters", "a-D m.I'n", true},
        {"accented vowels fold to the plain ones", "ÀdmÍn", true},
        {"the capital ligature folds to the small one", "œuvre", true},
        {"the exact list wants the whole name", "Admins", false},
        {"a beginning", "Officialdom", true},
        {"a prefix word longer than the name", "Offici", false},
        {"a prefix word further in", "TheOfficial", false},
        {"contained at the first position", "Hackerman", true},
        {"contained at the last position", "Superhacker", true},
        {"contained, folded", "Super-HÀCKER!", true},
        {"a contains word longer than the name", "Hack", false},
        {"only ignored characters", "!? -~'.", false},
        {"nothing at all", "", false},
        {"ignored characters of several bytes", "\u2665\u266a\u2019\u2018\u00bf\u00a1\u201d", false},
        {"an unlisted name", "Aren", false},
    });
}

TEST_F(NameCheckerTest, KoreanAndChineseDropOnlySpacesAndRefuseAnEmptyName) {
    struct Script {
        std::uint32_t language;
        const char* exact;
        const char* spaced;
        const char* prefix;
        const char* prefixed;
        const char* contains;
        const char* atStart;
        const char* atEnd;
        const char* shorter;
    } scripts[] = {
        {kNameKorean, "관리자", "관 리 자", "공식", "공식팬", "치트", "치트왕", "나는치트", "치"},
        {kNameChinese, "管理員", "管 理 員", "官方", "官方人", "外掛", "外掛王", "我是外掛", "外"},
    };
    // Both scripts run the same cases, so SCOPED_TRACE adds the language number to a failure. In
    // contrast to the Latin layout, a name that is empty once its spaces are dropped is rejected,
    // and "a-bc" does not match "abc" because the hyphen stays.
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.language);
        CUINameChecker* checker = Start(s.language);
        ASSERT_TRUE(checker->IsAsianLayout());
        Add(s.language, CUINameChecker::kExact, s.exact);
        Add(s.language, CUINameChecker::kExact, "abc");
        Add(s.language, CUINameChecker::kPrefix, s.prefix);
        Add(s.language, CUINameChecker::kContains, s.contains);
        Check(s.language, {
            {"the word itself", s.exact, true},
            {"spaces dropped", s.spaced, true},
            {"a beginning", s.prefixed, true},
            {"contained first", s.atStart, true},
            {"contained last", s.atEnd, true},
            {"a contains word longer than the name", s.shorter, false},
            {"nothing but spaces", "   ", true},
            {"nothing at all", "", true},
            {"one-byte letters are not folded", "ABC", false},
            {"punctuation is kept", "a-bc", false},
        });
    }
}

TEST_F(NameCheckerTest, WordsThatGiveNothingOrTooMuchTakeNoEntryAndFullListsRefuseMore) {
    CUINameChecker* checker = Start(kNameEnglish);
    // Nothing is left of this word after normalising. An empty prefix or part would match any
    // name, so words without codes must not become entries.
    EXPECT_FALSE(checker->AddWord(CUINameChecker::kExact, "- . !"));
    EXPECT_FALSE(checker->AddWord(CUINameChecker::kExact, ""));
    // 17 letters: cut to 16, it would refuse a name that is only its beginning.
    EXPECT_FALSE(checker->AddWord(CUINameChecker::kExact, "Abcdefghijklmnopq"));
    EXPECT_FALSE(checker->IsNameRejected("Abcdefghijklmnopq"));
    EXPECT_FALSE(checker->IsNameRejected("Abcdefghijklmnop"));
    // Seventeen characters are typed but sixteen codes remain, which is just what a Latin entry
    // holds. The length is thus judged after normalising and not on the raw text.
    EXPECT_TRUE(checker->AddWord(CUINameChecker::kContains, "Abc-defghijklmnop")); // 16 once the hyphen goes
    EXPECT_EQ(checker->exactCount, 0);
    EXPECT_EQ(checker->containsCount, 1);
    EXPECT_TRUE(checker->IsNameRejected("xAbcdefghijklmnopx"));
    EXPECT_FALSE(checker->IsNameRejected("Abcdefghijklmno"));

    // Latin capacities 512, 128 and 512; a full list ignores further words.
    for (std::uint32_t i = 100; i < 230; ++i)
        checker->AddWord(CUINameChecker::kPrefix, ("p" + std::to_string(i)).c_str());
    EXPECT_EQ(checker->prefixCount, 128);
    EXPECT_TRUE(checker->IsNameRejected("p227x"));
    EXPECT_FALSE(checker->IsNameRejected("p228x"));

    // A name holds at most 32 codes once normalised: the rest is never looked at.
    checker->Clear();
    checker->AddWord(CUINameChecker::kContains, "zz");
    // This name has 26 + 6 + 2 = 34 letters, so its "zz" sits at places 33 and 34 and is cut off.
    // The next one has 26 + 4 + 2 = 32, so its "zz" just fits.
    EXPECT_FALSE(checker->IsNameRejected("abcdefghijklmnopqrstuvwxyzabcdefzz"));
    EXPECT_TRUE(checker->IsNameRejected("abcdefghijklmnopqrstuvwxyzabcdzz"));

    // An Asian word keeps up to 32 codes.
    checker = Start(kNameKorean);
    // Twenty codes are more than the sixteen a Latin word may have, so this passes only in the
    // Asian layout. The list then matches the full name, not a shortened one.
    EXPECT_TRUE(checker->AddWord(CUINameChecker::kExact, std::string(20, 'k').c_str()));
    EXPECT_TRUE(checker->IsNameRejected(std::string(20, 'k').c_str()));
}

// IsSameName compares the normalised codes, and two names that normalise to nothing are not the
// same. So "" against "" and "!!" against "?" both give false, even though nothing differs between
// them.
TEST_F(NameCheckerTest, SameNamesNormaliseToTheSameCodes) {
    struct SameCase {
        std::uint32_t language;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {kNameEnglish, "Aren", "a-REN", true},  {kNameEnglish, "Élise", "elise", true},
        {kNameEnglish, "Aren", "Arena", false}, {kNameEnglish, "", "", false},
        {kNameEnglish, "!!", "?", false},       {kNameEnglish, "Aren", "", false},
        {kNameKorean, "아 렌", "아렌", true},     {kNameKorean, "ab", "AB", false},
        {kNameChinese, "阿倫", "阿 倫", true},    {kNameChinese, " ", " ", false},
    };
    for (const SameCase& c : cases) {
        // A fresh checker for each pair, since the languages in the table change how a name is
        // normalised. No words are added, because the comparison does not depend on the lists.
        CUINameChecker* checker = Start(c.language);
        EXPECT_EQ(checker->IsSameName(Stored(c.language, c.a).c_str(), Stored(c.language, c.b).c_str()), c.same)
            << c.a << " / " << c.b;
    }
}

// The generator's files through the archive: tables 0 and 2 exact, 1 never read, 3 the
// beginnings, 4 the parts; rows past a table's end add nothing.
TEST_F(NameCheckerTest, TheGeneratedListsLoadForEachScript) {
    // The sink collects the generated files in memory, and its Archive is then written out and
    // opened, so that Load takes them through the same archive path as any other file.
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteNameLists(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
    WriteArchive(sink.Archive());
    ASSERT_TRUE(OpenDataArchive());
    struct Loaded {
        std::uint32_t language;
        std::int32_t exact, prefix, contains;
        std::vector<NameCase> cases;
    } loads[] = {
        {kNameEnglish, 10, 2, 3,
         {{"table 0", "System", true}, {"table 2", "game-master", true}, {"table 1 is not read", "Unread", false},
          {"table 3", "Supporter", true}, {"table 4", "Xhackerx", true}, {"the first hero", "Aren", false}}},
        {1, 10, 2, 3, {{"French reads the Latin file", "Null", true}, {"folded", "Modérator", true}}},
        {kNameKorean, 4, 1, 2,
         {{"table 0", "운영자", true}, {"table 2", "게임마스터", true}, {"table 1 is not read", "읽지않음", false},
          {"table 3", "공식인", true}, {"table 4", "큰해커", true}, {"the first hero", "아렌", false}}},
        {kNameChinese, 3, 1, 2,
         {{"table 0", "系統", true}, {"table 2", "遊戲管理", true}, {"table 1 is not read", "未讀", false},
          {"table 3", "官方人", true}, {"table 4", "大駭客", true}, {"the first hero", "阿倫", false}}},
    };
    for (const Loaded& l : loads) {
        SCOPED_TRACE(l.language);
        CUINameChecker* checker = Start(l.language);
        ASSERT_TRUE(checker->Load());
        // The exact count covers tables 0 and 2 together, 10 in the Latin file. Start made a new
        // instance with empty lists, so the counts are those of this one file.
        EXPECT_EQ(checker->exactCount, l.exact);
        EXPECT_EQ(checker->prefixCount, l.prefix);
        EXPECT_EQ(checker->containsCount, l.contains);
        Check(l.language, l.cases);
    }
}

// As the diary screen loads them: the step run as a "BackRead" job, the main thread
// pumping the scheduler until the request is done, the lists read only after that.
TEST_F(NameCheckerTest, TheListsLoadOnTheBackReadThread) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteNameLists(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
    WriteArchive(sink.Archive());
    ASSERT_TRUE(OpenDataArchive());
    ASSERT_TRUE(CBackReadScheduler::Initialize());
    // The instance has to exist before the request is queued, because LoadNameCheckerLists does
    // nothing without one.
    CUINameChecker* checker = Start(kNameEnglish);
    // The function itself identifies the request: the same pointer is used below to ask for its
    // state and to remove it.
    CBackReadScheduler::AddRequest(LoadNameCheckerLists, nullptr, 32);
    // A limit of 20 seconds lets a job that does not finish fail the check after the loop rather
    // than hang the test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!CBackReadScheduler::IsRequestInState(LoadNameCheckerLists, CBackReadScheduler::kFinished) &&
           std::chrono::steady_clock::now() < deadline) {
        // The main thread has to keep pumping for the request to move on. The lists are left alone
        // until the finished state is seen, since the job may still be writing them on its own
        // thread.
        CBackReadScheduler::Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(CBackReadScheduler::IsRequestInState(LoadNameCheckerLists, CBackReadScheduler::kFinished));
    CBackReadScheduler::RemoveRequest(LoadNameCheckerLists);
    CBackReadScheduler::Terminate();
    EXPECT_EQ(checker->exactCount, 10);
    EXPECT_TRUE(checker->IsNameRejected("Moderator"));
    CUINameChecker::Destroy();
    LoadNameCheckerLists(); // without an instance: nothing
}

TEST_F(NameCheckerTest, AMissingOrMisshapenFileLeavesTheListsAsTheyWere) {
    CUINameChecker* checker = Start(kNameEnglish);
    // A word added by hand beforehand shows whether a refused load touches the lists: it must
    // still be counted after the failed attempts.
    checker->AddWord(CUINameChecker::kExact, "Kept");
    EXPECT_FALSE(checker->Load()) << "no archive holds file 185";

    const auto table = [](std::vector<const char*> words) {
        fixtures::XlTableBuilder builder({fixtures::kXlString});
        for (const char* w : words) builder.AddRow({fixtures::XlCell(w)});
        return builder.Build();
    };
    fixtures::PackedContainerWriter four(0);
    // Four tables are one short of the five the checker needs, so the container is refused as a
    // whole. None of its "Four" rows is added, and the exact count stays at 1.
    for (int i = 0; i < 4; ++i) four.Add(table({"Four"}));
    fixtures::Bytes fourBytes = four.Build();
    CPackedContainer view;
    view.Attach(0, fourBytes.data(), fourBytes.size());
    EXPECT_FALSE(checker->LoadFromContainer(view));
    EXPECT_EQ(checker->exactCount, 1);

    // A table with a damaged header reads as empty; the others still load.
    fixtures::Bytes damaged = table({"Broken"});
    // Overwrites the first byte of the table's header, which is enough to have the table read as
    // empty.
    damaged[0] = 'Y';
    fixtures::PackedContainerWriter five(0);
    // Table 0 is damaged, table 1 is empty, and 2, 3 and 4 hold one word apiece. Loading adds to
    // what is there: "Kept" plus "Extra" makes the exact count of 2.
    five.Add(damaged).Add(table({})).Add(table({"Extra"})).Add(table({"Pre"})).Add(table({"Mid"}));
    fixtures::Bytes fiveBytes = five.Build();
    view.Attach(0, fiveBytes.data(), fiveBytes.size());
    EXPECT_TRUE(checker->LoadFromContainer(view));
    EXPECT_EQ(checker->exactCount, 2);
    EXPECT_FALSE(checker->IsNameRejected("Broken"));
    EXPECT_TRUE(checker->IsNameRejected("Kept"));
    EXPECT_TRUE(checker->IsNameRejected("Extra"));
    EXPECT_TRUE(checker->IsNameRejected("Prelude"));
    EXPECT_TRUE(checker->IsNameRejected("AMidB"));
}

} // namespace
