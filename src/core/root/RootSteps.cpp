/*
 * Keeps named start-up callbacks in one process-wide list and runs those of a given stage against
 * the root. List order is run order within a stage, and a name occurs at most once across all
 * stages. Running leaves the list intact, so a later root gets the same steps.
 */
#include "core/root/RootSteps.h"

#include <algorithm>

namespace TesselFrameWork {

namespace {

struct Entry {
    RootStage stage;
    std::string name;
    RootSteps::Step step;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

void RootSteps::Install(RootStage stage, std::string name, Step step) {
    auto& entries = Entries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    // Same stage: the step keeps its place in the order. With A, B installed, a new A still runs
    // before B; moved to another stage, it goes last.
    if (it != entries.end() && it->stage == stage) {
        it->step = std::move(step);
        return;
    }
    if (it != entries.end())
        entries.erase(it);
    entries.push_back(Entry{stage, std::move(name), std::move(step)});
}

void RootSteps::Remove(std::string_view name) {
    std::erase_if(Entries(), [&](const Entry& e) { return e.name == name; });
}

std::vector<std::string> RootSteps::Names(RootStage stage) {
    std::vector<std::string> names;
    for (const Entry& e : Entries()) {
        if (e.stage == stage)
            names.push_back(e.name);
    }
    return names;
}

void RootSteps::Run(RootStage stage, GameCenter& root) {
    // A copy: a step may install or remove steps.
    std::vector<Step> steps;
    // A step installed during this pass waits for the next run, and one removed during it still
    // runs.
    for (const Entry& e : Entries()) {
        if (e.stage == stage)
            steps.push_back(e.step);
    }
    for (const Step& step : steps)
        step(root);
}

}  // namespace TesselFrameWork
