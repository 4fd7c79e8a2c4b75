#include <algorithm>
#include <cmath>

#include "platform/log/Logger.h"
#include "platform/tween/Tween.h"

namespace Engine::Tweening {

namespace {

struct LibraryState {
    std::vector<TweenPtr> tweens;  // every live tween, creation order
    bool initialized = false;
    bool recycleByDefault = false;
    bool safeMode = true;
    int tweensCapacity = 200;
    int sequencesCapacity = 50;
    int stepping = 0;
    bool dirty = false;
    uint64_t random = 0x853c49e6748fea9bULL;
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

void Compact() {
    LibraryState& s = State();
    if (s.stepping > 0 || !s.dirty)
        return;
    std::erase_if(s.tweens, [](const TweenPtr& t) { return !t->IsActive(); });
    s.dirty = false;
}

int CountKind(Tween::Kind kind) {
    int n = 0;
    for (const TweenPtr& t : State().tweens)
        n += t->IsActive() && t->GetKind() == kind;
    return n;
}

// Top-level live tweens, in creation order, as a snapshot.
std::vector<TweenPtr> TopLevel() {
    std::vector<TweenPtr> list;
    for (const TweenPtr& t : State().tweens)
        if (t->IsActive() && !t->IsInSequence())
            list.push_back(t);
    return list;
}

}  // namespace

void Tweens::Init(bool recycleAllByDefault, bool useSafeMode, int tweensCapacity, int sequencesCapacity) {
    LibraryState& s = State();
    s.initialized = true;
    s.recycleByDefault = recycleAllByDefault;
    s.safeMode = useSafeMode;
    SetTweensCapacity(tweensCapacity, sequencesCapacity);
}

void Tweens::SetTweensCapacity(int tweens, int sequences) {
    LibraryState& s = State();
    s.tweensCapacity = std::max(1, tweens);
    s.sequencesCapacity = std::max(1, sequences);
    s.tweens.reserve(static_cast<size_t>(s.tweensCapacity + s.sequencesCapacity));
}

bool Tweens::IsInitialized() {
    return State().initialized;
}
bool Tweens::SafeMode() {
    return State().safeMode;
}
bool Tweens::RecycleByDefault() {
    return State().recycleByDefault;
}
int Tweens::TweensCapacity() {
    return State().tweensCapacity;
}
int Tweens::SequencesCapacity() {
    return State().sequencesCapacity;
}

void Tweens::Register(const TweenPtr& tween) {
    LibraryState& s = State();
    if (!s.initialized)
        Init();
    tween->isRecyclable = s.recycleByDefault;
    s.tweens.push_back(tween);
    const bool sequence = tween->IsSequence();
    int& capacity = sequence ? s.sequencesCapacity : s.tweensCapacity;
    if (CountKind(tween->GetKind()) > capacity) {
        const int raised = capacity * 2;
        Logger::Instance().Warning(std::string("Tweens: more live ") + (sequence ? "sequences" : "tweens") +
                                   " than the capacity of " + std::to_string(capacity) +
                                   "; capacity raised to " + std::to_string(raised));
        capacity = raised;
    }
}

void Tweens::Unregister(Tween*) {
    State().dirty = true;
    Compact();
}

void Tweens::Step(float deltaSeconds) {
    LibraryState& s = State();
    if (s.tweens.empty())
        return;
    ++s.stepping;
    const size_t count = s.tweens.size();  // tweens made during the step wait for the next frame
    for (size_t i = 0; i < count && i < s.tweens.size(); ++i) {
        // Safe without a count of its own: the list keeps every tween killed
        // meanwhile until the step ends, and growing it moves the handles only.
        Tween* tween = s.tweens[i].get();
        if (!tween->IsActive() || tween->IsInSequence() || !tween->IsPlaying())
            continue;
        if (tween->HasTarget() && !tween->Target()) {
            if (!s.safeMode)
                Logger::Instance().Warning("Tweens: a tween's target was destroyed; the tween was killed");
            tween->Kill(false);
            continue;
        }
        tween->Step(deltaSeconds);
    }
    --s.stepping;
    Compact();
}

void Tweens::KillAll(bool complete) {
    for (const TweenPtr& t : TopLevel())
        t->Kill(complete);
}

void Tweens::CompleteAll(bool withCallbacks) {
    for (const TweenPtr& t : TopLevel())
        t->Complete(withCallbacks);
}

void Tweens::ClearCachedTweens() {
    // Killed tweens are never pooled while a handle can still reach them, so
    // there is nothing stored for reuse beyond the list's own room.
    Compact();
}

void Tweens::Clear(bool destroy) {
    for (const TweenPtr& t : TopLevel()) {
        t->onComplete = nullptr;
        t->Kill(false);
    }
    if (destroy) {
        LibraryState& s = State();
        const uint64_t random = s.random;
        const int stepping = s.stepping;
        std::vector<TweenPtr> keep = std::move(s.tweens);
        s = LibraryState{};
        s.random = random;
        s.stepping = stepping;
        s.tweens = std::move(keep);
        s.dirty = true;
        Compact();
    }
}

std::vector<TweenPtr> Tweens::TweensByTarget(const Object* target, bool playingOnly) {
    std::vector<TweenPtr> found;
    if (!target)
        return found;
    for (const TweenPtr& t : State().tweens)
        if (t->IsActive() && t->HasTarget() && t->Target() == target && (!playingOnly || t->IsPlaying()))
            found.push_back(t);
    return found;
}

std::vector<TweenPtr> Tweens::TweensById(const std::string& id, bool playingOnly) {
    std::vector<TweenPtr> found;
    for (const TweenPtr& t : State().tweens)
        if (t->IsActive() && t->id == id && (!playingOnly || t->IsPlaying()))
            found.push_back(t);
    return found;
}

int Tweens::TotalActiveTweens() {
    int n = 0;
    for (const TweenPtr& t : State().tweens)
        n += t->IsActive();
    return n;
}

void Tweens::SetRandomSeed(uint64_t seed) {
    State().random = seed;
}

float Tweens::RandomRange(float min, float max) {
    // splitmix64: the same sequence on every platform.
    uint64_t z = (State().random += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    const float unit = static_cast<float>(z >> 40) / static_cast<float>(1ULL << 24);  // [0, 1)
    return min + (max - min) * unit;
}

SequencePtr Tweens::CreateSequence() {
    auto sequence = std::make_shared<Sequence>();
    Register(sequence);
    return sequence;
}

}  // namespace Engine::Tweening
