#pragma once
// A temporary folder mapped as the game's drives: T: (fixed) is the folder, D: (CD-ROM)
// its "disc" sub-folder, and the process works in T:\play\x until Close. Free of any
// test framework, so a benchmark sets up the same world as the tests.
#include "platform/Drive.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ScratchDrives {
public:
    // False (nothing left mapped) when the folder or a drive could not be made.
    bool Open() {
        char tmpl[] = "/tmp/ovt_fs_XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return false;
        root_ = tmpl;
        for (const char* d : {"/play", "/play/x", "/disc", "/save", "/other"}) mkdir((root_ + d).c_str(), 0777);
        if (!plat::MapDrive('T', root_.c_str(), plat::DriveType::Fixed) ||
            !plat::MapDrive('D', (root_ + "/disc").c_str(), plat::DriveType::CdRom) ||
            getcwd(savedCwd_, sizeof savedCwd_) == nullptr || chdir((root_ + "/play/x").c_str()) != 0) {
            savedCwd_[0] = '\0';
            Close();
            return false;
        }
        return true;
    }
    // Back to the folder the process worked in, the drives unmapped and the folder gone;
    // false when the old working folder could not be entered again.
    bool Close() {
        const bool back = savedCwd_[0] == '\0' || chdir(savedCwd_) == 0;
        savedCwd_[0] = '\0';
        plat::ResetDrives();
        if (!root_.empty()) std::system(("rm -rf " + root_).c_str());
        root_.clear();
        return back;
    }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    char savedCwd_[4096] = {};
};
