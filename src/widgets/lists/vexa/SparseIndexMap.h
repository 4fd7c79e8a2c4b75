// Values kept for a few indices of a long sequence (the sizes set for some
// items, the row models made so far), in a treap ordered by index. Besides
// finding, setting and erasing one index, it moves every index from a point
// on (items inserted or removed before them) and sums a weight kept with each
// entry over the indices below a bound; each takes O(log k) expected time for
// k entries, whatever the length of the sequence. Erasing a range costs its
// entries besides. Priorities come from a generator with a fixed seed, so the
// same changes build the same tree on every run.
//
// Pointers and references to values are valid until the next change of the
// map. Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Com::Carrowin::Vexa::Core {

template <typename V>
class SparseIndexMap {
  public:
    using Index = int64_t;

    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    void Clear() {
        // A map that grew large gives its storage back.
        if (nodes_.capacity() > kKeptCapacity) {
            std::vector<Node>().swap(nodes_);
            std::vector<int32_t>().swap(free_);
        } else {
            nodes_.clear();
            free_.clear();
        }
        root_ = kNil;
        size_ = 0;
    }

    // The value at `index`; null when none is kept there.
    V* Find(Index index) {
        const int32_t t = Locate(index);
        return t == kNil ? nullptr : &nodes_[static_cast<size_t>(t)].value;
    }
    const V* Find(Index index) const {
        const int32_t t = Locate(index);
        return t == kNil ? nullptr : &nodes_[static_cast<size_t>(t)].value;
    }
    // The weight kept at `index` (0 when none).
    double WeightAt(Index index) const {
        const int32_t t = Locate(index);
        return t == kNil ? 0.0 : nodes_[static_cast<size_t>(t)].weight;
    }

    // The entry at `index` with this weight, made (with a value-initialised
    // value) when there is none; returns its value.
    V& Put(Index index, double weight) {
        int32_t below, rest, at, above;
        Split(root_, index, below, rest);
        Split(rest, index + 1, at, above);
        if (at == kNil) {
            at = Make(index);
            ++size_;
        }
        nodes_[static_cast<size_t>(at)].weight = weight;
        Pull(at);
        root_ = Merge(Merge(below, at), above);
        return nodes_[static_cast<size_t>(at)].value;
    }

    // Drops the entries of indices from..to-1.
    void EraseRange(Index from, Index to) {
        if (to <= from || root_ == kNil)
            return;
        int32_t below, rest, middle, above;
        Split(root_, from, below, rest);
        Split(rest, to, middle, above);
        Release(middle);
        root_ = Merge(below, above);
    }

    // Moves every index at or after `from` by `delta`. A negative delta must
    // not move an entry onto or past one below `from` (erase those first).
    void Shift(Index from, Index delta) {
        if (delta == 0 || root_ == kNil)
            return;
        int32_t below, above;
        Split(root_, from, below, above);
        if (above != kNil) {
            nodes_[static_cast<size_t>(above)].key += delta;
            nodes_[static_cast<size_t>(above)].lazy += delta;
        }
        root_ = Merge(below, above);
    }

    // The sum of the weights of the entries below `bound`.
    double WeightBelow(Index bound) const {
        double sum = 0;
        Index add = 0;
        for (int32_t t = root_; t != kNil;) {
            const Node& n = nodes_[static_cast<size_t>(t)];
            if (n.key + add < bound) {
                sum += n.weight + SumOf(n.left);
                add += n.lazy;
                t = n.right;
            } else {
                add += n.lazy;
                t = n.left;
            }
        }
        return sum;
    }
    double TotalWeight() const { return SumOf(root_); }

    // The largest m in 0..count whose prefix m × unit + WeightBelow(m) is at
    // most `limit` (0 when even the empty prefix is not). The prefixes must
    // not fall: unit + weight is at least 0 for every entry below `count`.
    Index LastPrefixWithin(double limit, double unit, Index count) const {
        if (!(limit >= 0) || count <= 0)
            return 0;
        Index lo = 0, hi = count;  // the answer lies in lo..hi
        double acc = 0;            // weights of the entries below lo
        Index add = 0;
        for (int32_t t = root_; t != kNil;) {
            const Node& n = nodes_[static_cast<size_t>(t)];
            const Index k = n.key + add;
            add += n.lazy;
            if (k >= hi) {
                t = n.left;
                continue;
            }
            const double before = static_cast<double>(k) * unit + acc + SumOf(n.left);
            const double after = before + unit + n.weight;
            if (after <= limit) {
                acc += SumOf(n.left) + n.weight;
                lo = k + 1;
                t = n.right;
            } else if (before <= limit) {
                return k;
            } else {
                hi = std::max(lo, k - 1);
                t = n.left;
            }
        }
        // No entry lies in lo..hi: the prefixes grow by `unit` per index there.
        if (unit <= 0)
            return hi;
        const double spare = limit - (static_cast<double>(lo) * unit + acc);
        const double steps = std::floor(spare / unit);
        Index m = lo + static_cast<Index>(std::clamp(steps, 0.0, static_cast<double>(hi - lo)));
        auto prefix = [&](Index x) { return static_cast<double>(x) * unit + acc; };
        while (m > lo && prefix(m) > limit)
            --m;
        while (m < hi && prefix(m + 1) <= limit)
            ++m;
        return m;
    }

    // f(index, value) for every entry, in index order.
    template <typename F>
    void ForEach(F&& f) const {
        Visit(root_, 0, f);
    }

  private:
    static constexpr int32_t kNil = -1;
    static constexpr size_t kKeptCapacity = 4096;

    struct Node {
        Index key = 0;
        Index lazy = 0;  // added to every key below this node, not yet to theirs
        double weight = 0;
        double sum = 0;  // of the weights in this subtree
        uint32_t priority = 0;
        int32_t left = kNil;
        int32_t right = kNil;
        V value{};
    };

    int32_t Locate(Index index) const {
        Index add = 0;
        for (int32_t t = root_; t != kNil;) {
            const Node& n = nodes_[static_cast<size_t>(t)];
            const Index k = n.key + add;
            if (k == index)
                return t;
            add += n.lazy;
            t = index < k ? n.left : n.right;
        }
        return kNil;
    }

    double SumOf(int32_t t) const { return t == kNil ? 0.0 : nodes_[static_cast<size_t>(t)].sum; }

    uint32_t NextPriority() {
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 17;
        seed_ ^= seed_ << 5;
        return seed_;
    }

    int32_t Make(Index key) {
        Node n;
        n.key = key;
        n.priority = NextPriority();
        if (!free_.empty()) {
            const int32_t t = free_.back();
            free_.pop_back();
            nodes_[static_cast<size_t>(t)] = std::move(n);
            return t;
        }
        nodes_.push_back(std::move(n));
        return static_cast<int32_t>(nodes_.size() - 1);
    }

    void Release(int32_t t) {
        if (t == kNil)
            return;
        Node& n = nodes_[static_cast<size_t>(t)];
        const int32_t l = n.left, r = n.right;
        n = Node{};
        free_.push_back(t);
        --size_;
        Release(l);
        Release(r);
    }

    void Push(int32_t t) {
        Node& n = nodes_[static_cast<size_t>(t)];
        if (n.lazy == 0)
            return;
        for (int32_t c : {n.left, n.right}) {
            if (c != kNil) {
                nodes_[static_cast<size_t>(c)].key += n.lazy;
                nodes_[static_cast<size_t>(c)].lazy += n.lazy;
            }
        }
        n.lazy = 0;
    }

    void Pull(int32_t t) {
        Node& n = nodes_[static_cast<size_t>(t)];
        n.sum = n.weight + SumOf(n.left) + SumOf(n.right);
    }

    // below: the keys less than `key`; above: the others.
    void Split(int32_t t, Index key, int32_t& below, int32_t& above) {
        if (t == kNil) {
            below = above = kNil;
            return;
        }
        Push(t);
        if (nodes_[static_cast<size_t>(t)].key < key) {
            int32_t r;
            Split(nodes_[static_cast<size_t>(t)].right, key, r, above);
            nodes_[static_cast<size_t>(t)].right = r;
            below = t;
        } else {
            int32_t l;
            Split(nodes_[static_cast<size_t>(t)].left, key, below, l);
            nodes_[static_cast<size_t>(t)].left = l;
            above = t;
        }
        Pull(t);
    }

    // Every key of `a` is less than every key of `b`.
    int32_t Merge(int32_t a, int32_t b) {
        if (a == kNil)
            return b;
        if (b == kNil)
            return a;
        if (nodes_[static_cast<size_t>(a)].priority > nodes_[static_cast<size_t>(b)].priority) {
            Push(a);
            const int32_t r = Merge(nodes_[static_cast<size_t>(a)].right, b);
            nodes_[static_cast<size_t>(a)].right = r;
            Pull(a);
            return a;
        }
        Push(b);
        const int32_t l = Merge(a, nodes_[static_cast<size_t>(b)].left);
        nodes_[static_cast<size_t>(b)].left = l;
        Pull(b);
        return b;
    }

    template <typename F>
    void Visit(int32_t t, Index add, F& f) const {
        if (t == kNil)
            return;
        const Node& n = nodes_[static_cast<size_t>(t)];
        Visit(n.left, add + n.lazy, f);
        f(n.key + add, n.value);
        Visit(n.right, add + n.lazy, f);
    }

    std::vector<Node> nodes_;
    std::vector<int32_t> free_;
    int32_t root_ = kNil;
    size_t size_ = 0;
    uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace Com::Carrowin::Vexa::Core
