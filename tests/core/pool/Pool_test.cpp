#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/pool/MixPool.h"
#include "core/pool/Pool.h"
#include "core/pool/Regenerant.h"

namespace TesselFrameWork {
namespace {

struct Item : Regenerant<Item> {
    explicit Item(int serial_) : serial(serial_) {}
    int serial;
};
using ItemPtr = std::shared_ptr<Item>;

TEST(Pool, WithoutFactoryYieldsNullAndRegistersNothing) {
    Pool<Item> pool;
    EXPECT_EQ(pool.PutOut(), nullptr);
    EXPECT_EQ(pool.count(), 0);
    pool.Add(nullptr);
    EXPECT_EQ(pool.PutOut(), nullptr);
}

TEST(Pool, HandsOutOldestIdleFirstAndQueuesADoubleReturnOnce) {
    int made = 0;
    Pool<Item> pool("Item");
    pool.Add([&] { return std::make_shared<Item>(++made); });
    ItemPtr a = pool.PutOut(), b = pool.PutOut(), c = pool.PutOut();
    EXPECT_TRUE(a->IsUsed());
    EXPECT_EQ(a->GetRegId(), "Item");
    pool.PutIn(b);
    pool.PutIn(a);
    pool.PutIn(a);
    EXPECT_EQ(pool.GetRecyclableCount(), 2);
    EXPECT_EQ(pool.count(), 3);
    EXPECT_EQ(pool.PutOut(), b);
    EXPECT_EQ(pool.PutOut(), a);
    EXPECT_EQ(pool.PutOut()->serial, 4);
    EXPECT_EQ(pool.count(), 4);

    // An idle object that something else marked in use is dropped from the queue.
    pool.PutIn(c);
    c->Show();
    EXPECT_EQ(pool.PutOut()->serial, 5);
    EXPECT_EQ(pool.GetRecyclableCount(), 0);
}

TEST(Pool, ClearKeepsTheFactoryAndUsersKeepTheirObjects) {
    int made = 0;
    Pool<Item> pool;
    pool.Add([&] { return std::make_shared<Item>(++made); });
    ItemPtr held = pool.PutOut();
    EXPECT_EQ(held->GetRegId(), std::nullopt);  // a pool without id gives a null id
    pool.PutOut();
    pool.PutInAll();
    EXPECT_EQ(pool.GetRecyclableCount(), 2);
    ItemPtr again = pool.PutOut();
    pool.Clear();
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.PutOut()->serial, 3);
    EXPECT_EQ(pool.count(), 1);
    pool.PutIn(again);  // still accepted after Clear
    EXPECT_EQ(pool.GetRecyclableCount(), 1);
}

TEST(MixPool, FactoriesAndQueuesPerId) {
    int made = 0;
    MixPool<Item> pool;
    pool.Add("a", [&] { return std::make_shared<Item>(++made); });
    ItemPtr a1 = pool.PutOut("a");
    EXPECT_EQ(a1->GetRegId(), "a");
    pool.Add("a", [&] { return std::make_shared<Item>(100 + ++made); });
    EXPECT_EQ(pool.PutOut("a")->serial, 102);  // the second factory from then on
    EXPECT_EQ(pool.PutOut("b"), nullptr);
    EXPECT_EQ(pool.GetRecyclableCount("b"), 0);

    // Objects come back under their own id, whichever pool made them.
    auto foreign = std::make_shared<Item>(7);
    foreign->SetRegId("b");
    foreign->Show();
    pool.PutIn(foreign);
    EXPECT_EQ(pool.GetRecyclableCount("b"), 1);
    EXPECT_EQ(pool.PutOut("b"), foreign);  // queued objects of an id without factory
    EXPECT_EQ(pool.PutOut("b"), nullptr);
    EXPECT_EQ(pool.count(), 2);
    pool.Clear();
    EXPECT_EQ(pool.count(), 0);
    EXPECT_NE(pool.PutOut("a"), nullptr);
}

// With more than 5000 ids in use, returning an object must not throw away the
// objects already idle under its id.
TEST(MixPool, ManyIdsNeverEmptyAQueueOnReturn) {
    MixPool<Item> pool;
    for (int id = 0; id < 5002; ++id) {
        const std::string key = std::to_string(id);
        pool.Add(key, [id] { return std::make_shared<Item>(id); });
        pool.PutIn(pool.PutOut(key));
    }
    ItemPtr first = pool.PutOut("0");
    ItemPtr second = pool.PutOut("0");
    pool.PutIn(first);
    pool.PutIn(second);
    EXPECT_EQ(pool.GetRecyclableCount("0"), 2);
    EXPECT_EQ(pool.GetRecyclableCount("5001"), 1);
}

}  // namespace
}  // namespace TesselFrameWork
