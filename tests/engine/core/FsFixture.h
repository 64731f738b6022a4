/*
 * Gives file system tests a scratch drive layout and a file system to run on it. SetUp only opens
 * the drives; a test then calls Start or StartSystem before using fs_. Put, Get and Exists work
 * directly on the host folder, so they can change or inspect files without the file system
 * noticing, whereas ReadAll goes through it. TearDown stops the file system before the drives
 * close.
 */
#pragma once
// A file system over a temporary folder: T: (fixed) is the folder, D: (CD-ROM) its
// "disc" sub-folder, and the process works in T:\play\x while a test runs.
#include "engine/core/Fs.h"
#include "engine/core/System.h"
#include "platform/Drive.h"
#include "tests/engine/core/ScratchDrives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class FsFixture : public ::testing::Test {
protected:
    static constexpr std::uint32_t kGameFlags = 0x220007;

    void SetUp() override {
        ASSERT_TRUE(drives_.Open());
        root_ = drives_.Root();
    }

    void TearDown() override {
        Stop();
        ASSERT_TRUE(drives_.Close());
    }

    void Start(std::uint32_t flags = kGameFlags, std::int32_t files = 10, std::int32_t mounts = 8,
               std::uint32_t blockCache = 0, std::int32_t mirror = 0) {
        fzgl::FsConfig config{flags, files, mounts, 0, blockCache, mirror};
        // This buffer is the file system's working storage, so it must not be resized or freed
        // until Stop has run.
        memory_.assign(fzgl::FsGetWorkSize(&config) + 256, 0);
        ASSERT_EQ(fzgl::FsCreate(&fs_, &config, memory_.data(), memory_.size()), 0);
    }

    // The game's way: the system object creates the file system in its own heap.
    void StartSystem() {
        block_.assign(4 << 20, 0);
        const fzgl::S_SYSTEM_CREATE_PARAM param{{kGameFlags, 10, 64, 1, 0, 0}, nullptr};
        system_ = fzgl::CreateSystemInBlock(block_.data(), block_.size(), &param);
        ASSERT_NE(system_, nullptr);
        // Borrowed from the system object, which is why Stop releases the system and does not
        // destroy fs_ separately.
        fs_ = system_->m_fileSystem;
        ASSERT_NE(fs_, nullptr);
    }

    void Stop() {
        if (system_) fzgl::ReleaseRefLocked(system_);
        else if (fs_) fzgl::FsDestroy(fs_);
        // Clearing both pointers makes a second Stop do nothing, so a test may stop early and
        // still go through TearDown.
        system_ = nullptr;
        fs_ = nullptr;
    }

    void Put(const std::string& rel, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written before
        // the next call. An existing file is replaced, but missing folders are not created.
        std::ofstream(root_ + "/" + rel, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& rel) {
        std::ifstream f(root_ + "/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool Exists(const std::string& rel) {
        struct stat st;
        return stat((root_ + "/" + rel).c_str(), &st) == 0;
    }

    // Opens, reads everything and closes; "" with the error in *error on failure.
    std::string ReadAll(const char* path, std::uint32_t flags = 1, std::int32_t* error = nullptr) {
        std::uint64_t h = 0;
        std::int32_t e = fzgl::FsOpenFile(fs_, path, flags, 2, &h, 0, false);
        std::string out;
        if (e == 0) {
            out.resize(fzgl::FsGetFileSize(fs_, h));
            std::uint64_t n = 0;
            e = fzgl::FsReadFile(fs_, h, out.data(), out.size(), &n, false);
            // Closes the handle even when the read failed, and keeps the read's error code. An
            // empty file also returns "", so only *error tells the two apart.
            fzgl::FsCloseFile(fs_, &h, false);
        }
        if (error) *error = e;
        return e == 0 ? out : std::string();
    }

    std::string root_;
    ScratchDrives drives_;
    std::vector<unsigned char> memory_;
    std::vector<unsigned char> block_;
    fzgl::CDX11System* system_ = nullptr;
    fzgl::FsContext* fs_ = nullptr;
};
