// The update order a skeleton sorts its bones and constraints into: the same
// order for mixed constraint kinds and orders, and no recursion or quadratic
// work for long chains and many constraints.
#include <gtest/gtest.h>

#include <pthread.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/runtime/Skeleton.h"
#include "characters/support/PoseFixtures.h"

namespace Spine {
namespace {

std::vector<std::string> CacheNames(const Skeleton& skeleton) {
    std::vector<std::string> names;
    for (IUpdatable* entry : skeleton.UpdateCacheList()) {
        if (auto* bone = dynamic_cast<Bone*>(entry))
            names.push_back(bone->Data().name);
        else if (auto* ik = dynamic_cast<IkConstraint*>(entry))
            names.push_back(ik->Data().name);
        else if (auto* transform = dynamic_cast<TransformConstraint*>(entry))
            names.push_back(transform->Data().name);
        else if (auto* path = dynamic_cast<PathConstraint*>(entry))
            names.push_back(path->Data().name);
    }
    return names;
}

// Constraints of several kinds and orders, listed out of order, and a second
// constraint of an order already taken (never sorted in).
TEST(UpdateOrder, MixedConstraintsSortByOrderThenKind) {
    Skeleton skeleton(SpineTest::LoadSkeleton(R"({"bones": [
      {"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "a"},
      {"name": "c", "parent": "b"}, {"name": "t", "parent": "root"}, {"name": "u", "parent": "t"}],
      "ik": [{"name": "ik2", "order": 2, "bones": ["u"], "target": "root"},
             {"name": "ik1", "order": 1, "bones": ["a", "b"], "target": "t"},
             {"name": "again", "order": 1, "bones": ["t"], "target": "root"}],
      "transform": [{"name": "tc", "order": 0, "bones": ["c"], "target": "u"}]})"));
    EXPECT_EQ(CacheNames(skeleton),
              (std::vector<std::string>{"root", "t", "u", "a", "b", "c", "tc", "ik1", "ik2", "c"}));
}

std::shared_ptr<SkeletonData> Chain(int bones, int extraIk) {
    auto data = std::make_shared<SkeletonData>();
    data->name = "chain";
    BoneData* parent = nullptr;
    for (int i = 0; i < bones; ++i) {
        auto bone = std::make_shared<BoneData>(i, "b" + std::to_string(i), parent);
        bone->x = 1;
        parent = bone.get();
        data->bones->Add(bone);
    }
    auto reach = std::make_shared<IkConstraintData>("reach");
    reach->bones = {(*data->bones)[1].get()};
    reach->target = (*data->bones)[static_cast<size_t>(bones - 1)].get();
    data->ikConstraints->Add(reach);
    for (int i = 0; i < extraIk; ++i) {  // all of order 0: only the first is sorted in
        auto ik = std::make_shared<IkConstraintData>("ik" + std::to_string(i));
        ik->bones = {(*data->bones)[static_cast<size_t>(i % bones)].get()};
        ik->target = (*data->bones)[0].get();
        data->ikConstraints->Add(ik);
    }
    return data;
}

struct ChainResult {
    int bones = 0;
    int cache = 0;
    float tipX = 0;
};

void* PoseChain(void* arg) {
    auto* result = static_cast<ChainResult*>(arg);
    Skeleton skeleton(Chain(result->bones, 0));
    skeleton.UpdateWorldTransform();
    result->cache = skeleton.UpdateCacheList().Count();
    result->tipX = skeleton.Bones().back()->worldX;
    return nullptr;
}

// A chain of 20,000 bones whose IK constraint on bone 1 targets the last bone
// sorts and poses on a 256 KB thread.
TEST(UpdateOrder, ALongChainSortsOnASmallStack) {
    ChainResult result;
    result.bones = 20000;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &PoseChain, &result), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // Every bone, the constraint, then the bones below bone 1 again.
    EXPECT_EQ(result.cache, 20000 + 1 + 19998);
    EXPECT_TRUE(result.tipX > 0);
}

// Many constraints of one order: one in the cache, and the sort stays cheap
// when the skin is switched again and again.
TEST(UpdateOrder, ManyConstraintsOfOneOrderSortOnce) {
    for (int count : {1000, 50000}) {
        Skeleton skeleton(Chain(64, count));
        EXPECT_EQ(skeleton.UpdateCacheList().Count(), 64 + 1 + 62) << count;
        for (int i = 0; i < 5; ++i)
            skeleton.SetSkin(nullptr, true);
        EXPECT_EQ(skeleton.UpdateCacheList().Count(), 64 + 1 + 62) << count;
    }
}

}  // namespace
}  // namespace Spine
