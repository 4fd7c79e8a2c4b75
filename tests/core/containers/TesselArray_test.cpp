/*
 * Exercises a growable array whose count and capacity are separate numbers, covering growth,
 * removal, insertion and access outside the filled range. Reads are checked against the count and
 * writes against the capacity, and the two limits give different results for the same index. A
 * small log subscriber counts the out-of-range messages, so tests can tell a silent result from a
 * reported one. Shared pointers serve as elements where identity or emptied slots matter, plain
 * integers elsewhere.
 */
#include "core/containers/TesselArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log/Logger.h"

namespace TesselFrameWork {
namespace {

// Counts the out-of-range lines written while it lives.
class OutOfRangeLog {
  public:
    // The callback captures this, so the object has to stay where it is until the destructor
    // unsubscribes.
    OutOfRangeLog() {
        id_ = Engine::Logger::Instance().Subscribe(
            [this](const std::string& text, const std::string&, Engine::LogType type) {
                if (text == "数组越界" && type == Engine::LogType::Error)
                    ++count;
            });
    }
    ~OutOfRangeLog() { Engine::Logger::Instance().Unsubscribe(id_); }
    int count = 0;

  private:
    int id_ = 0;
};

using Text = std::shared_ptr<std::string>;
// Each call makes a new pointer, so two results with equal text still compare as different
// elements.
Text T(const char* s) {
    return std::make_shared<std::string>(s);
}

std::vector<std::string> Contents(const TesselArray<Text>& array) {
    std::vector<std::string> out;
    for (int i = 0; i < array.Count(); ++i)
        out.push_back(array.Item(i) ? *array.Item(i) : "<empty>");
    return out;
}

TEST(TesselArray, GrowsByStepWhenCountReachesCapacityAndLogsOutOfRangeReads) {
    OutOfRangeLog log;
    TesselArray<Text> array(2, 2);
    const Text a = T("a"), b = T("b");
    array.Add(a);
    EXPECT_EQ(array.Capacity(), 2);
    array.Add(b);
    EXPECT_EQ(array.Count(), 2);
    // Growth happens as soon as the count reaches the capacity, not at the next Add: the second
    // element fills 2 of 2, and the step of 2 makes it 4.
    EXPECT_EQ(array.Capacity(), 4);
    EXPECT_EQ(array.Item(1), b);
    EXPECT_EQ(log.count, 0);
    // Index 2 lies within the capacity of 4 but not below the count of 2, so it is reported just
    // as -1 is.
    EXPECT_EQ(array.Item(2), nullptr);
    EXPECT_EQ(array.Item(-1), nullptr);
    EXPECT_EQ(log.count, 2);
}

TEST(TesselArray, StepZeroDoublesAndZeroCapacityStillGetsRoom) {
    TesselArray<int> doubling(3, 0);
    doubling.Add(1);
    doubling.Add(2);
    EXPECT_EQ(doubling.Capacity(), 3);
    doubling.Add(3);
    EXPECT_EQ(doubling.Capacity(), 6);

    TesselArray<int> empty(0, 0);
    for (int i = 0; i < 5; ++i)
        empty.Add(i);
    EXPECT_EQ(empty.Count(), 5);
    EXPECT_EQ(empty.Item(4), 4);
    // Doubling zero would stay at zero, so this start needs a growth rule of its own; the array
    // still ends with a spare slot.
    EXPECT_LT(empty.Count(), empty.Capacity());
}

TEST(TesselArray, FirstElementConstructorAndAddRange) {
    TesselArray<Text> array(T("first"), 2, 2);
    array.Add(T("second"));
    EXPECT_EQ(Contents(array), (std::vector<std::string>{"first", "second"}));

    TesselArray<Text> ab(2, 2);
    ab.Add(T("a"));
    ab.Add(T("b"));
    TesselArray<Text> c(2, 2);
    c.Add(T("c"));
    ab.AddRange(c);
    EXPECT_EQ(Contents(ab), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_LT(ab.Count(), ab.Capacity());

    TesselArray<Text> xy(2, 2);
    xy.Add(T("x"));
    xy.Add(T("y"));
    ab.Clear();
    EXPECT_EQ(ab.Item(0), nullptr);
    ab.AddRange(xy);
    EXPECT_EQ(Contents(ab), (std::vector<std::string>{"x", "y"}));

    // A large range onto a small array grows past the step.
    TesselArray<int> small(2, 1), big(100, 10);
    for (int i = 0; i < 50; ++i)
        big.Add(i);
    // One step would give 2 + 1 = 3 slots, far too few for 50 elements, so the growth has to
    // follow the size of the incoming range.
    small.AddRange(big);
    EXPECT_EQ(small.Count(), 50);
    EXPECT_EQ(small.Item(49), 49);
}

TEST(TesselArray, RemoveElementTakesEveryOccurrenceAndClearsSlots) {
    const Text x = T("x"), y = T("y");
    TesselArray<Text> array(4, 4);
    for (const Text& t : {x, x, y, x, y})
        array.Add(t);
    EXPECT_TRUE(array.Remove(x));
    EXPECT_EQ(Contents(array), (std::vector<std::string>{"y", "y"}));
    EXPECT_FALSE(array.Remove(T("x")));  // equality of pointers is identity
    EXPECT_FALSE(array.Remove(Text{}));  // empty slots never match

    // Without an argument, Remove drops the last element.
    array.Remove();
    EXPECT_EQ(array.Count(), 1);
    array.Remove();
    array.Remove();  // empty: unchanged
    EXPECT_EQ(array.Count(), 0);
}

TEST(TesselArray, RemoveAtAndInsert) {
    TesselArray<int> array(2, 2);
    for (int v : {1, 2, 3})
        array.Add(v);
    // Index 3 equals the count, so it is out of range and, like -1, changes nothing.
    array.RemoveAt(3);
    array.RemoveAt(-1);
    EXPECT_EQ(array.Count(), 3);
    array.RemoveAt(0);
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array.Item(0), 2);
    EXPECT_EQ(array.Item(1), 3);

    // The value comes first and the index second. From {2, 3} the steps give {2, 9, 3}, then {8,
    // 2, 9, 3}, and the last insert, at the count itself, appends 7.
    array.Insert(9, 1);
    array.Insert(8, 0);
    array.Insert(7, array.Count());
    std::vector<int> got;
    for (int i = 0; i < array.Count(); ++i)
        got.push_back(array.Item(i));
    EXPECT_EQ(got, (std::vector<int>{8, 2, 9, 3, 7}));
}

TEST(TesselArray, WriteBeyondCountGrowsCountByOne) {
    OutOfRangeLog log;
    TesselArray<Text> array(10, 5);
    // Slot 5 is below the capacity of 10, so the write is accepted, but the count goes from 0 to 1
    // and not to 6. The read of slot 5 below therefore still fails its check against the count.
    array.SetItem(5, T("five"));
    EXPECT_EQ(array.Count(), 1);
    EXPECT_EQ(log.count, 0);
    EXPECT_EQ(array.Item(5), nullptr);
    EXPECT_EQ(log.count, 1);
    array.SetItem(10, T("beyond"));  // at the capacity: logged, no change
    EXPECT_EQ(log.count, 2);
    EXPECT_EQ(array.Count(), 1);
}

}  // namespace
}  // namespace TesselFrameWork
