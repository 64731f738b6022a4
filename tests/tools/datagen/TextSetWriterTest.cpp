// The game text written from its sources: a main table past 64 KB is written whole and
// read back to its last row (its header keeps only the low 16 bits of its size, which
// no reader uses).
#include "game/data/ContainerSource.h"
#include "game/data/GameTextSet.h"
#include "game/main/PackedContainer.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TextSetWriter.h"
#include "tools/fixtures/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

datagen::EntrySink* g_sink = nullptr;

bool LoadFromSink(CPackedContainer& container, std::uint32_t resourceId) {
    const std::vector<std::uint8_t>* bytes = g_sink->Archive().RawEntry(resourceId);
    if (!bytes || bytes->empty()) return false;
    container.Attach(0, const_cast<std::uint8_t*>(bytes->data()), bytes->size());
    return true;
}

TEST(TextSetWriterTest, AMainTableAbove64KBIsWrittenAndReadToItsLastRow) {
    char tmpl[] = "/tmp/ovt_textset_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    std::filesystem::create_directories(folder + "/text");
    for (const fixtures::TextLanguageFile& language : fixtures::kTextLanguageFiles)
        std::ofstream(folder + "/text/" + language.file) << "# none\n";
    // 40 rows of 2,000 letters: 80,000 bytes of text in one table.
    {
        std::ofstream english(folder + "/text/english.txt");
        for (int row = 0; row < 40; ++row)
            english << "main\t" << 100 * row << '\t' << std::string(2000, static_cast<char>('a' + row % 26)) << '\n';
        english << "main\t4400\tlast\n";
    }

    datagen::EntrySink sink;
    g_sink = &sink;
    ASSERT_TRUE(datagen::WriteTextSet(folder, 0, sink)) << sink.Error();
    const std::vector<std::uint8_t>* group = sink.Archive().RawEntry(CGameTextSet::GroupEntry(0, 1));
    ASSERT_NE(group, nullptr);
    EXPECT_GT(group->size(), 80000u);

    CGameTextSet texts;
    texts.Load(0, LoadFromSink);
    EXPECT_TRUE(texts.IsLoaded());
    EXPECT_EQ(std::string(texts.GetGameText(3900)), std::string(2000, 'n'));
    EXPECT_STREQ(texts.GetGameText(4400), "last");
    EXPECT_STREQ(texts.GetGameText(4399), "");
    texts.Unload();
    g_sink = nullptr;
    std::filesystem::remove_all(folder);
}

} // namespace
