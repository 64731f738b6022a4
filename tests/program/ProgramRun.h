#pragma once
// Starting the built program (or the generator, or a virtual X server in front of the
// program) from a whole-program test: the environment given replaces the test's own
// entries of the same names and keeps the rest, the working folder is the data folder,
// and its standard error may go to a file; and reading what it wrote.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace programrun {

// A scripted run steps by fixed frames; its threaded scenes are drawn one step in four (and
// at every step a capture names), which is what the captures need and a quarter of the
// software renderer's time.
inline constexpr const char* kDrawInterval = "OVT_DRAW_EVERY=4";

// Starts the program; answers its pid, or -1.
// Its own process group when `group`, so that what it starts can be ended with it.
// Its standard error into `errors` when one is named.
inline pid_t SpawnProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                          const std::string& folder, bool group = false, const std::string& errors = std::string()) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> all = env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& mine : env) replaced |= mine.compare(0, key.size() + 1, key + "=") == 0;
        if (!replaced) all.push_back(entry);
    }
    for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (!errors.empty()) posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (group) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// The exit status, or 128 + the signal that ended it; -1 when it never started.
inline int WaitProgram(pid_t pid) {
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program to its end.
inline int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& folder, const std::string& errors = std::string()) {
    return WaitProgram(SpawnProgram(args, env, folder, false, errors));
}

// The whole of a text file the program wrote (its log), empty when it is missing.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace programrun
