// Generation itself: the same sources give the same bytes, the id plan refuses a
// second claim of an id and a claim outside a writer's ids, and a bad source fails
// the generation without writing anything.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/ParameterWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class DefaultDataGeneration : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ovt_datagen_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string Folder(const char* name) const {
        const std::string path = root_ + "/" + name;
        fs::create_directories(path);
        return path;
    }

    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root_;
};

// Two files' bytes agree, or the first offset where they part and the sizes. Equality of
// megabytes through EXPECT_EQ would print an edit-distance diff of both, which takes
// gigabytes of memory when a stale shared folder differs from a fresh generation.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return ::testing::AssertionFailure() << "the files part at byte " << at << " (sizes " << a.size() << " and "
                                         << b.size() << ")";
}

// The same sources give the same bytes: a fresh generation against the one the other
// tests read (the test run's shared folder, or this process's own generation). The
// opening movie lies beside the archive in both quality folders, as an ASF file (its
// header object's identifier first), the same bytes at every run.
TEST_F(DefaultDataGeneration, EqualSourcesGiveIdenticalFilesWithTheFullIndexAndTheMovieInBothQualities) {
    std::string error;
    const std::string a = datagentest::GeneratedDataFolder(OVT_DATAGEN_SOURCES, error);
    ASSERT_FALSE(a.empty()) << error;
    const std::string b = Folder("b");
    ASSERT_TRUE(datagen::GenerateDefaultData(OVT_DATAGEN_SOURCES, b, error)) << error;
    const std::string index = FileBytes(a + "/LINKDATA.IDX");
    EXPECT_EQ(index.size(), 7009u * 32u);
    EXPECT_TRUE(SameBytes(index, FileBytes(b + "/LINKDATA.IDX")));
    const std::string body = FileBytes(a + "/LINKDATA.BIN");
    EXPECT_FALSE(body.empty());
    EXPECT_TRUE(SameBytes(body, FileBytes(b + "/LINKDATA.BIN")));

    const std::string low = FileBytes(a + "/mdat/Low/m001.dat");
    const std::string asfHeader("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    ASSERT_GT(low.size(), 1000u);
    EXPECT_EQ(low.substr(0, 16), asfHeader);
    EXPECT_TRUE(SameBytes(low, FileBytes(a + "/mdat/High/m001.dat")));
    EXPECT_TRUE(SameBytes(low, FileBytes(b + "/mdat/Low/m001.dat")));
}

TEST_F(DefaultDataGeneration, TheIdPlanRefusesClashesStrangersAndGaps) {
    {
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteParameterBlocks(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
        EXPECT_FALSE(datagen::WriteParameterBlocks(OVT_DATAGEN_SOURCES, sink));
        EXPECT_NE(sink.Error().find("entry 76 claimed twice"), std::string::npos) << sink.Error();
        // The first failure sticks: nothing is accepted afterwards.
        EXPECT_FALSE(sink.PutRaw(datagen::Writer::DepthProgram, 0, {1}));
    }
    {
        // Another writer's entry, and an entry nobody owns.
        datagen::EntrySink sink;
        EXPECT_FALSE(sink.PutRaw(datagen::Writer::TextSet, 119, {1}));
        datagen::EntrySink other;
        EXPECT_FALSE(other.PutRaw(datagen::Writer::FixTables, 124, {1}));
    }
    {
        // A whole generation over an entry already taken fails.
        datagen::EntrySink sink;
        ASSERT_TRUE(sink.PutRaw(datagen::Writer::TextSet, 30, {1}));
        EXPECT_FALSE(datagen::BuildDefaultData(OVT_DATAGEN_SOURCES, sink));
        EXPECT_NE(sink.Error().find("entry 30 claimed twice"), std::string::npos) << sink.Error();
    }
    {
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteParameterBlocks(OVT_DATAGEN_SOURCES, sink));
        EXPECT_FALSE(sink.CheckComplete());
        EXPECT_NE(sink.Error().find("never written"), std::string::npos) << sink.Error();
    }
}

struct BadSource {
    const char* name;
    const char* file; // relative to the source folder
    const char* line; // appended to it
};

const BadSource kBadSources[] = {
    {"UnknownField", "tables/items.txt", "4\t50\t1\t1\t0\t0\t7"},
    {"ValueBeyondItsField", "tables/items.txt", "4\t50\t1\t1\t300\t0"},
    {"IdTwice", "tables/actors.txt", "1\t0\t0\t0"},
    {"WordBeyondItsBlock", "parameters.txt", "65\t18\t1"},
    {"UnknownTextTable", "text/english.txt", "text.10\t0\tx"},
    {"TextForAMissingAlly", "text/english.txt", "ally.2\t0\tx"},
    {"TextTheEncodingCannotHold", "text/korean.txt", "main\t20\t\xF0\x9F\x90\x89"},
    {"CaptionOfAMovieAbove69", "tables/movie_captions.txt", "0\t1\t70\t2"},
    {"CaptionRowBeyondTheTable", "text/english.txt", "caption\t2000\tx"},
};

class DefaultDataBadSource : public DefaultDataGeneration, public ::testing::WithParamInterface<BadSource> {};

TEST_P(DefaultDataBadSource, FailsAndWritesNothing) {
    const std::string sources = root_ + "/sources";
    fs::copy(OVT_DATAGEN_SOURCES, sources, fs::copy_options::recursive);
    {
        std::ofstream out(sources + "/" + GetParam().file, std::ios::app | std::ios::binary);
        out << GetParam().line << "\n";
    }
    const std::string out = Folder("out");
    std::string error;
    EXPECT_FALSE(datagen::GenerateDefaultData(sources, out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultDataBadSource, ::testing::ValuesIn(kBadSources),
                         [](const ::testing::TestParamInfo<BadSource>& info) { return std::string(info.param.name); });

} // namespace
