// Helpers the benchmarks share: running the system's md5sum without a shell,
// timing a piece of work, and counting heap allocations.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace TesselBench {

// md5sum over the files (no shell); its whole output, "" on failure.
inline std::string RunMd5sum(const std::vector<std::filesystem::path>& files) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args{"md5sum"};
    for (const auto& f : files) {
        args.push_back(f.string());
    }
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "md5sum", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0) {
            output.append(buffer, static_cast<size_t>(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            output.clear();
        }
    }
    close(pipeFds[0]);
    return output;
}

inline double MillisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Heap allocations of the whole program (operator new, AllocationCounter.cpp),
// counted while gCountAllocations is set.
extern std::atomic<bool> gCountAllocations;
extern std::atomic<long> gAllocations;

// Counts the heap allocations of `body` into `total`.
template <class Body>
void CountAllocations(long& total, Body&& body) {
    gAllocations = 0;
    gCountAllocations = true;
    body();
    gCountAllocations = false;
    total += gAllocations.load();
}

}  // namespace TesselBench
