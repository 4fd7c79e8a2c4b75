// Run-time animations of a character: binary animation records read on the
// background worker, JSON animation files, and the versioned records under
// file keys that every character of a resource id shares (one map object).
//
// The skeleton data's animation list may be read by a background read at
// any time, so every change to it goes through the data's guarded
// operations (AddAnimationOnce, RemoveAnimations, ClearAnimations,
// RenameAnimation), under the data's one mutex.
#include <algorithm>

#include "characters/components/SpineManager.h"
#include "characters/components/SpineMono.h"
#include "characters/records/SpineUtil.h"
#include "characters/runtime/Animation.h"
#include "characters/runtime/Json.h"
#include "core/root/GameCenter.h"
#include "platform/archive/Asset.h"

namespace TesselFrameWork {
namespace SpineInterface {

void SpineMono::AddAnimation(const std::string& name, std::shared_ptr<const ByteArray> data,
                             const std::function<void()>& callback, int32_t ver) {
    Spine::Scene::SkeletonDataAsset* asset = DataAsset();
    if (!data || !IsValid() || !asset || !m_skeletonData || GetAnimation(name, ver)) {
        if (callback)
            callback();
        return;
    }
    // The delivery holds the character by handle only: a character destroyed
    // meanwhile reads as none, and the callback still runs once.
    Engine::Ref<SpineMono> self(this);
    SpineUtil::ReadAnimation(std::move(data), m_skeletonData, asset->scale,
                             [self, name, ver, callback](std::shared_ptr<Spine::Animation> animation) {
                                 SpineMono* mono = self.Get();
                                 if (animation && mono && !mono->IsDispos())
                                     mono->DeliverAnimation(name, ver, animation);
                                 if (callback)
                                     callback();
                             });
}

void SpineMono::DeliverAnimation(const std::string& name, int32_t ver,
                                 const std::shared_ptr<Spine::Animation>& animation) {
    if (!m_skeletonData || !IsValid() || !DataAsset())
        return;
    // Two reads of one key started before either was delivered: the first
    // one registered stands, the second adds no copy of it.
    if (GetAnimation(name, ver))
        return;
    SpineManager* manager = SpineManager::Current();
    if (GameCenter::Existing() && manager && manager->customAnimationName)
        m_skeletonData->RenameAnimation(*animation, animation->Name() + "_" + name);
    AddAnimation(name, animation, ver);
}

void SpineMono::AddAnimation(const std::string& name, const std::shared_ptr<Spine::Animation>& timeline,
                             int32_t ver) {
    if (!timeline || !IsValid() || !DataAsset() || !m_skeletonData || !m_animations)
        return;
    std::shared_ptr<AnimationAsset>& record = (*m_animations)[name];
    if (!record || record->version != ver) {
        if (record)
            m_skeletonData->RemoveAnimations(record->originalAnimations);
        record = std::make_shared<AnimationAsset>();
        record->name = name;
        record->version = ver;
    }
    auto& list = record->originalAnimations;
    if (std::find(list.begin(), list.end(), timeline) == list.end())
        list.push_back(timeline);
    m_skeletonData->AddAnimationOnce(timeline);
}

bool SpineMono::AddAnimation(const std::string& name, SpineMono* other, int32_t ver) {
    if (!IsValid() || !DataAsset() || !other)
        return false;
    std::optional<std::string> found = other->GetAnimation(name, ver);
    if (!found || found->empty() || !other->m_skeletonData)
        return false;
    std::shared_ptr<Spine::Animation> animation = other->m_skeletonData->FindAnimation(*found);
    if (!animation)
        return false;
    AddAnimation(name, animation, ver);
    return true;
}

std::optional<std::string> SpineMono::GetAnimation(const std::string& name, int32_t ver) {
    if (!IsValid() || !DataAsset() || !m_skeletonData || !m_animations)
        return std::nullopt;
    auto found = m_animations->find(name);
    if (found == m_animations->end() || !found->second || found->second->originalAnimations.empty())
        return std::nullopt;
    const AnimationAsset& record = *found->second;
    if (ver != 0 && ver != record.version)
        return std::nullopt;
    for (const auto& animation : record.originalAnimations)
        m_skeletonData->AddAnimationOnce(animation);
    return record.originalAnimations.front()->Name();
}

void SpineMono::AddAnimationTxt(const std::string& name, const std::shared_ptr<Engine::TextAsset>& data,
                                const std::function<void()>& callback) {
    // The callback runs in every case, also for a character that is not
    // valid: a script waiting on it never hangs.
    std::unique_ptr<Spine::JsonValue> json = data ? Spine::Json::Deserialize(data->text()) : nullptr;
    AddAnimationJson(name, json && json->IsObject() ? json.get() : nullptr, callback);
}

void SpineMono::AddAnimationJson(const std::string& name, const Spine::JsonValue* json,
                                 const std::function<void()>& callback) {
    Spine::Scene::SkeletonDataAsset* asset = DataAsset();
    if (json && json->IsObject() && IsValid() && asset && m_skeletonData && !GetAnimation(name, 0)) {
        const std::vector<std::string> names = asset->AddAnimationData(*json);
        for (const std::string& added : names)
            if (std::shared_ptr<Spine::Animation> animation = m_skeletonData->FindAnimation(added))
                AddAnimation(name, animation, 0);
    }
    if (callback)
        callback();
}

void SpineMono::ClearAniamtion() {
    if (m_skeletonData)
        m_skeletonData->ClearAnimations();
    if (!m_animations)
        return;
    for (auto& [key, record] : *m_animations)
        if (record)
            record->originalAnimations.clear();
    m_animations->clear();
}

}  // namespace SpineInterface
}  // namespace TesselFrameWork
