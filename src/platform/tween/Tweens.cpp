#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "platform/log/Logger.h"
#include "platform/tween/Tween.h"

namespace Engine::Tweening {

namespace {

struct LibraryState {
    std::vector<TweenPtr> tweens;  // every live tween, creation order, and the killed ones not yet swept
    int liveTweeners = 0;          // live tweens of each kind, kept as they are made and killed
    int liveSequences = 0;
    size_t killed = 0;  // killed tweens still standing in the list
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

// Sweeps the killed tweens out of the list; never during a step, whose loop
// walks the list by index.
void Compact() {
    LibraryState& s = State();
    if (s.stepping > 0 || !s.dirty)
        return;
    std::erase_if(s.tweens, [](const TweenPtr& t) { return !t->IsActive(); });
    s.dirty = false;
    s.killed = 0;
}

int& LiveCount(Tween::Kind kind) {
    LibraryState& s = State();
    return kind == Tween::Kind::Sequence ? s.liveSequences : s.liveTweeners;
}

// Capacities are hints for the list's room: kept in a range a list can hold.
constexpr int kMaxCapacity = 1 << 20;

int ClampCapacity(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 1, kMaxCapacity));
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
    s.tweensCapacity = ClampCapacity(tweens);
    s.sequencesCapacity = ClampCapacity(sequences);
    s.tweens.reserve(static_cast<size_t>(s.tweensCapacity) + static_cast<size_t>(s.sequencesCapacity));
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
    int& live = LiveCount(tween->GetKind());
    ++live;
    if (live > capacity) {
        const int raised = static_cast<int>(std::min<int64_t>(int64_t{capacity} * 2, INT32_MAX));
        Logger::Instance().Warning(std::string("Tweens: more live ") + (sequence ? "sequences" : "tweens") +
                                   " than the capacity of " + std::to_string(capacity) +
                                   "; capacity raised to " + std::to_string(raised));
        capacity = raised;
    }
}

void Tweens::Unregister(Tween* tween) {
    LibraryState& s = State();
    int& live = LiveCount(tween->GetKind());
    live = std::max(0, live - 1);
    s.dirty = true;
    // One sweep after a batch of kills: the list is swept once the killed
    // tweens outnumber the live ones, so killing n tweens costs O(n).
    if (++s.killed * 2 > s.tweens.size())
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
        // A tween whose step fails is killed; the frame and the other tweens go on.
        try {
            tween->Step(deltaSeconds);
        } catch (const std::exception& error) {
            Logger::Instance().Error(std::string("Tweens: a tween failed and was killed: ") + error.what());
            tween->onComplete = nullptr;
            tween->Kill(false);
        } catch (...) {
            Logger::Instance().Error("Tweens: a tween failed and was killed");
            tween->onComplete = nullptr;
            tween->Kill(false);
        }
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
        const int liveTweeners = s.liveTweeners;
        const int liveSequences = s.liveSequences;
        std::vector<TweenPtr> keep = std::move(s.tweens);
        s = LibraryState{};
        s.random = random;
        s.stepping = stepping;
        s.liveTweeners = liveTweeners;  // tweens nested in a sequence a step is running may live on
        s.liveSequences = liveSequences;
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
    return State().liveTweeners + State().liveSequences;
}

bool Tweens::AcceptsTimeScale(float scale, const char* what) {
    if (std::isfinite(scale) && scale >= 0)
        return true;
    Logger::Instance().Warning(std::string("Tweens: ") + what + " " + std::to_string(scale) +
                               " refused (a speed is finite and not negative); the old one is kept");
    return false;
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
