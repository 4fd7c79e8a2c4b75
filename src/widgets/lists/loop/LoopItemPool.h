// The row pools of the loop-list package's views: one pool per row template,
// rows made as copies of the template under the view's container and parked
// inactive when they go back. A pool stamps each new row with its template's
// name (and index, padding and start offset where the row kind has them) and
// a view-wide id. While a view's provider (script code) runs, the rows it
// takes are on loan: those it does not hand back (it raised, or took more
// than it returned) go back to their pools when the loan ends. Main thread
// only.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

namespace Quillmere {

// What one template configuration gives its pool.
struct LoopPoolConf {
    Engine::GameObject* prefab = nullptr;
    int index = 0;
    float padding = 0;
    float startPosOffset = 0;
    int initCreateCount = 0;
};

// The first configuration in `confs` whose template has that name (those
// without a template are logged and skipped); null when none.
template <class Conf>
const Conf* FindPrefabConf(const std::vector<Conf>& confs, const std::string& prefabName) {
    for (const Conf& conf : confs) {
        if (!conf.mItemPrefab) {
            Engine::Logger::Instance().Error("A item prefab is null ");
            continue;
        }
        if (conf.mItemPrefab->Name() == prefabName)
            return &conf;
    }
    return nullptr;
}

template <class Item>
class LoopItemPools {
  public:
    struct Pool {
        std::string name;
        int index = 0;
        Engine::Ref<Engine::GameObject> prefab;
        float padding = 0;
        float startPosOffset = 0;
        std::vector<Engine::Ref<Item>> idle;
    };

    LoopItemPools() = default;
    // A copied view starts without pools (they are built when it is initialised).
    LoopItemPools(const LoopItemPools&) {}
    LoopItemPools& operator=(const LoopItemPools&) { return *this; }

    // Adds the pool of `conf` unless its template is missing, has the name of
    // a pool already made or has no rectangle (each logged); makes its
    // initial rows under `container`.
    void Add(const LoopPoolConf& conf, Engine::RectTransform* container) {
        Engine::GameObject* prefab = conf.prefab;
        if (!prefab) {
            Engine::Logger::Instance().Error("A item prefab is null ");
            return;
        }
        const std::string name = prefab->Name();
        if (ByName(name)) {
            Engine::Logger::Instance().Error("A item prefab with name " + name + " has existed!");
            return;
        }
        if (!dynamic_cast<Engine::RectTransform*>(prefab->transform())) {
            Engine::Logger::Instance().Error(name + " RectTransform component is not found in the prefab.");
            return;
        }
        auto pool = std::make_unique<Pool>();
        pool->name = name;
        pool->index = conf.index;
        pool->prefab = prefab;
        pool->padding = conf.padding;
        pool->startPosOffset = conf.startPosOffset;
        prefab->SetActive(false);
        Pool& made = *pool;
        pools_.push_back(std::move(pool));
        for (int i = 0; i < conf.initCreateCount; ++i)
            if (Item* item = TakeRow(made, container))
                Park(made, item);
    }

    Pool* ByName(const std::string& name) const {
        for (const auto& pool : pools_)
            if (pool->name == name)
                return pool.get();
        return nullptr;
    }
    Pool* ByIndex(int index) const {
        for (const auto& pool : pools_)
            if (pool->index == index)
                return pool.get();
        return nullptr;
    }

    // Loans nest (a provider may run a nested pass); each ends once.
    void BeginLoan() { loanStarts_.push_back(lent_.size()); }
    // Ends the innermost loan: every row taken during it but `kept` goes back.
    void EndLoan(Item* kept) {
        if (loanStarts_.empty())
            return;
        const size_t start = std::min(loanStarts_.back(), lent_.size());
        loanStarts_.pop_back();
        std::vector<Item*> back;
        for (size_t i = start; i < lent_.size(); ++i)
            if (Item* item = lent_[i].Get(); item && item != kept)
                back.push_back(item);
        lent_.resize(start);
        for (Item* item : back)
            Give(item);
    }

    // An idle row of `pool` made active, else a new copy of its template under `container`.
    Item* Take(Pool& pool, Engine::RectTransform* container) {
        Item* item = TakeRow(pool, container);
        Lent(item);
        return item;
    }

    // Takes a row of `pool` and puts it under `container` at scale 1 with zero
    // position and rotation.
    Item* TakePlaced(Pool& pool, Engine::RectTransform* container) {
        Item* item = Take(pool, container);
        if (!item)
            return nullptr;
        if (auto* rt = dynamic_cast<Engine::RectTransform*>(item->transform())) {
            rt->SetParent(container, false);
            rt->SetLocalScale({1, 1, 1});
            rt->SetAnchoredPosition({0, 0});
            rt->SetLocalRotation(Engine::Quaternion::Identity());
        }
        return item;
    }

    // Back to the pool of its template name (inactive); a row of no pool is destroyed.
    void Give(Item* item) {
        if (!item)
            return;
        if (Pool* pool = ByName(item->mItemPrefabName))
            Park(*pool, item);
        else
            Engine::Object::Destroy(item->gameObject());
    }

    // A row recycled during a pass: kept as it is (active, in place) and taken
    // first by TakeNamed; ReleaseDeferred parks whatever the pass did not reuse.
    void Defer(Item* item) {
        if (item)
            deferred_.emplace_back(item);
    }
    void ReleaseDeferred() {
        for (auto& row : deferred_)
            Give(row.Get());
        deferred_.clear();
    }
    // A deferred row of that template, else one from its pool placed under `container`; null when none.
    Item* TakeNamed(const std::string& name, Engine::RectTransform* container) {
        for (auto it = deferred_.begin(); it != deferred_.end(); ++it) {
            Item* idle = it->Get();
            if (idle && idle->mItemPrefabName == name) {
                deferred_.erase(it);
                Lent(idle);
                return idle;
            }
        }
        Pool* pool = ByName(name);
        return pool ? TakePlaced(*pool, container) : nullptr;
    }

    // The pool's parked rows destroyed; new rows are copies of `prefab` (the
    // pool's own when null), which is parked inactive as at the start.
    void Renew(Pool& pool, Engine::GameObject* prefab) {
        ReleaseDeferred();
        for (auto& item : pool.idle)
            if (Item* i = item.Get())
                Engine::Object::Destroy(i->gameObject());
        pool.idle.clear();
        if (prefab) {
            pool.prefab = prefab;
            prefab->SetActive(false);
        }
    }

    void DestroyIdle() {
        ReleaseDeferred();
        for (auto& pool : pools_)
            for (auto& item : pool->idle)
                if (Item* i = item.Get())
                    Engine::Object::Destroy(i->gameObject());
    }

  private:
    void Lent(Item* item) {
        if (item && !loanStarts_.empty())
            lent_.emplace_back(item);
    }

    Item* TakeRow(Pool& pool, Engine::RectTransform* container) {
        while (!pool.idle.empty()) {
            Item* item = pool.idle.back().Get();
            pool.idle.pop_back();
            if (item) {
                item->gameObject()->SetActive(true);
                return item;
            }
        }
        Engine::GameObject* prefab = pool.prefab.Get();
        if (!prefab)
            return nullptr;
        Engine::GameObject* copy = Engine::Object::Instantiate(prefab, container);
        if (!copy)
            return nullptr;
        copy->SetActive(true);
        auto* item = copy->GetComponent<Item>();
        if (!item)
            item = copy->AddComponent<Item>();
        item->mItemPrefabName = pool.name;
        if constexpr (requires { item->mItemPrefabIndex; })
            item->mItemPrefabIndex = pool.index;
        if constexpr (requires { item->mPadding; })
            item->mPadding = pool.padding;
        if constexpr (requires { item->mStartPosOffset; })
            item->mStartPosOffset = pool.startPosOffset;
        item->mItemId = ++lastItemId_;
        return item;
    }

    static void Park(Pool& pool, Item* item) {
        item->gameObject()->SetActive(false);
        pool.idle.emplace_back(item);
    }

    std::vector<std::unique_ptr<Pool>> pools_;
    std::vector<Engine::Ref<Item>> deferred_;
    std::vector<Engine::Ref<Item>> lent_;  // the rows of every open loan, innermost last
    std::vector<size_t> loanStarts_;       // where each open loan's rows begin in lent_
    int lastItemId_ = 0;
};

}  // namespace Quillmere
