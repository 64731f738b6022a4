#include "source/system/LogFile.h"

#include "platform/UserFolders.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LogFileTest : public testing::Test {
protected:
    void SetUp() override {
        documents = fixtures::MakeScratchFolder("ovt_log");
        ASSERT_FALSE(documents.empty());
        plat::SetDocumentsFolderOverride(documents.c_str());
        ResetLogFileForNewRun();
    }
    void TearDown() override {
        ResetLogFileForNewRun();
        plat::SetDocumentsFolderOverride(nullptr);
        std::system(("rm -rf " + documents).c_str());
    }
    std::string LogText() const {
        std::ifstream in(documents + "/Brenmoor/Orvanthe/OVT_Log.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string documents;
};

TEST_F(LogFileTest, EachRunTruncatesAndLinesAreWrittenVerbatimAndAtOnce) {
    OpenLogFile();
    LogPrintf(GetLog(), "Get Reg Value %s : %d\n", "Vsync", 2);
    LogPrintf(GetLog(), "Old run\n");
    EXPECT_EQ(LogText(), "Get Reg Value Vsync : 2\nOld run\n"); // flushed without a close

    ResetLogFileForNewRun();
    OpenLogFile();
    // A '%' inside the formatted text stays as it is.
    LogPrintf(GetLog(), "Device Name: [%s]\n", "GPU 100%d %s");
    LogPrintfW(GetLog(), L"%ls %d\n", L"Gr\u00FC\u00DFe", 7);
    EXPECT_EQ(LogText(), "Device Name: [GPU 100%d %s]\nGr\xC3\xBC\xC3\x9F" "e 7\n");
}

TEST_F(LogFileTest, TextIsCutAt1023Characters) {
    OpenLogFile();
    const std::string exact(1023, 'a');
    const std::string longer(1500, 'b');
    LogPrintf(GetLog(), "%s", exact.c_str());
    LogPrintf(GetLog(), "%s", longer.c_str());
    EXPECT_EQ(LogText(), exact + longer.substr(0, 1023));
}

TEST_F(LogFileTest, NoUsableFolderMeansNoLogAndNoRetry) {
    std::ofstream(documents + "/Brenmoor") << "a file where the folder belongs";
    OpenLogFile();
    LogPrintf(GetLog(), "lost\n");
    LogWin32Error(GetLog(), 2);
    std::remove((documents + "/Brenmoor").c_str());
    OpenLogFile(); // the first attempt decided for the whole run
    LogPrintf(GetLog(), "still lost\n");
    EXPECT_FALSE(plat::FolderExists((documents + "/Brenmoor").c_str()));
}

// A FIFO (or any special file) where the log goes is refused before any wait: a plain
// open would hold the start until something read it.
TEST_F(LogFileTest, ASpecialFileAtTheLogsNameIsRefusedAtOnce) {
    ASSERT_TRUE(plat::CreateFolderTree((documents + "/Brenmoor/Orvanthe").c_str()));
    const std::string log = documents + "/Brenmoor/Orvanthe/OVT_Log.txt";
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    OpenLogFile();
    EXPECT_FALSE(IsLogFileOpen());
    EXPECT_EQ(std::string(LogFileFailure()), "cannot write " + log + " (not a plain file)");

    // With a reader at the other end the open would not wait, and is still refused.
    const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ResetLogFileForNewRun();
    OpenLogFile();
    EXPECT_FALSE(IsLogFileOpen());
    close(reader);

    // A plain file left over from an earlier run is emptied.
    std::remove(log.c_str());
    std::ofstream(log) << "an earlier run's lines\n";
    ResetLogFileForNewRun();
    OpenLogFile();
    ASSERT_TRUE(IsLogFileOpen());
    LogPrintf(GetLog(), "fresh\n");
    EXPECT_EQ(LogText(), "fresh\n");
}

TEST_F(LogFileTest, ErrorTextsAreLoggedAsLines) {
    char text[256];
    EXPECT_TRUE(GetWin32ErrorText(2, text, sizeof text));
    EXPECT_FALSE(GetWin32ErrorText(999999, text, sizeof text));
    OpenLogFile();
    LogWin32Error(GetLog(), 2);
    LogWin32Error(GetLog(), 999999);
    EXPECT_EQ(LogText(), std::string(text) + "\n");
}

} // namespace
