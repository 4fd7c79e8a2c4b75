/*
 * Holds the lookups, the locking and the sharing of a skeleton's setup data. Names are found by
 * plain scans from the front, so the first match wins, and null or -1 means there is none. Events
 * and animations are reached under one recursive mutex, and their getters return shared pointers
 * or copied lists that stay usable after the lock is released. Copies made through
 * ShareDefinitionsOf point at the same lists, so a change made through one shows in the others.
 */
#include "characters/runtime/SkeletonData.h"

#include <algorithm>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Attachments.h"
#include "characters/runtime/SpineException.h"

namespace Spine {

namespace {

// A name without a slash comes back whole; "skins/red/hat" gives "hat", and a name that ends in a
// slash gives an empty string.
std::string AfterLastSlash(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

template <class T>
SharedList<T> NewList() {
    return std::make_shared<ExposedList<std::shared_ptr<T>>>();
}

// The pointer is borrowed from the list, which owns the item. Entries are dereferenced unchecked,
// so the list must hold no null.
template <class T>
T* FindByName(const SharedList<T>& list, std::string_view name) {
    for (const auto& item : *list) {
        if (item->name == name)
            return item.get();
    }
    return nullptr;
}

template <class T>
int FindIndexByName(const SharedList<T>& list, std::string_view name) {
    for (int i = 0; i < list->Count(); ++i) {
        if ((*list)[static_cast<size_t>(i)]->name == name)
            return i;
    }
    return -1;
}

}  // namespace

BoneData::BoneData(int index_, std::string name_, BoneData* parent_)
    : index(index_), name(std::move(name_)), parent(parent_) {
    if (index < 0)
        throw SpineException("index must be >= 0");
}

SlotData::SlotData(int index_, std::string name_, BoneData* boneData_)
    : index(index_), name(std::move(name_)), boneData(boneData_) {
    if (index < 0)
        throw SpineException("index must be >= 0");
    if (boneData == nullptr)
        throw SpineException("boneData cannot be null.");
}

EventData::EventData(std::string name_) : name(std::move(name_)) {}

ConstraintData::ConstraintData(ConstraintKind kind_, std::string name_)
    : kind(kind_), name(std::move(name_)) {}

Skin::Skin(const char* name) {
    // Tested before the assignment, as building a std::string from a null pointer is undefined.
    if (name == nullptr)
        throw SpineException("name cannot be null.");
    name_ = name;
    skinName_ = AfterLastSlash(name_);
}

// The short name is taken from name_, not from the parameter, which has been moved from by then.
// This works because the class declares name_ before skinName_, and members are initialised in
// that order.
Skin::Skin(std::string name) : name_(std::move(name)), skinName_(AfterLastSlash(name_)) {}

void Skin::SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment) {
    if (!attachment)
        throw SpineException("attachment cannot be null.");
    attachments_.Set(SkinEntry{slotIndex, name}, std::move(attachment));
}

// Gives null for an unknown pair of slot and name; otherwise the caller shares the stored
// attachment.
std::shared_ptr<Attachment> Skin::GetAttachment(int slotIndex, const std::string& name) const {
    const auto* found = attachments_.Find(SkinEntry{slotIndex, name});
    return found ? *found : nullptr;
}

void Skin::RemoveAttachment(int slotIndex, const std::string& name) {
    attachments_.Remove(SkinEntry{slotIndex, name});
}

std::vector<std::pair<SkinEntry, std::shared_ptr<Attachment>>> Skin::GetAttachments(int slotIndex) const {
    std::vector<std::pair<SkinEntry, std::shared_ptr<Attachment>>> result;
    for (const auto& entry : attachments_) {
        if (entry.first.slotIndex == slotIndex)
            result.push_back(entry);
    }
    return result;
}

SkeletonData::SkeletonData()
    : bones(NewList<BoneData>()),
      slots(NewList<SlotData>()),
      ikConstraints(NewList<IkConstraintData>()),
      transformConstraints(NewList<TransformConstraintData>()),
      pathConstraints(NewList<PathConstraintData>()),
      events_(NewList<EventData>()),
      animations_(NewList<Animation>()),
      mutex_(std::make_shared<std::recursive_mutex>()) {}

BoneData* SkeletonData::FindBone(std::string_view boneName) const {
    return FindByName(bones, boneName);
}
int SkeletonData::FindBoneIndex(std::string_view boneName) const {
    return FindIndexByName(bones, boneName);
}
SlotData* SkeletonData::FindSlot(std::string_view slotName) const {
    return FindByName(slots, slotName);
}
int SkeletonData::FindSlotIndex(std::string_view slotName) const {
    return FindIndexByName(slots, slotName);
}

std::shared_ptr<Skin> SkeletonData::FindSkin(std::string_view skinName) const {
    // The returned shared pointer keeps the skin alive after the lock is gone, even if RemoveSkin
    // takes it off the list next.
    std::lock_guard lock(*mutex_);
    for (const auto& skin : skins) {
        if (skin->Name() == skinName)
            return skin;
    }
    return nullptr;
}

IkConstraintData* SkeletonData::FindIkConstraint(std::string_view n) const {
    return FindByName(ikConstraints, n);
}
TransformConstraintData* SkeletonData::FindTransformConstraint(std::string_view n) const {
    return FindByName(transformConstraints, n);
}
PathConstraintData* SkeletonData::FindPathConstraint(std::string_view n) const {
    return FindByName(pathConstraints, n);
}
int SkeletonData::FindPathConstraintIndex(std::string_view n) const {
    return FindIndexByName(pathConstraints, n);
}

void SkeletonData::RemoveSkin(std::string_view skinName) {
    std::lock_guard lock(*mutex_);
    for (auto it = skins.begin(); it != skins.end(); ++it) {
        if ((*it)->Name() == skinName) {
            // Erasing invalidates the iterator, so the loop has to end here; a second skin of the
            // same name stays.
            skins.erase(it);
            return;
        }
    }
}

std::shared_ptr<EventData> SkeletonData::FindEvent(std::string_view eventName) const {
    std::lock_guard lock(*mutex_);
    for (const auto& e : *events_) {
        if (e->name == eventName)
            return e;
    }
    return nullptr;
}

void SkeletonData::AddEvent(std::shared_ptr<EventData> eventData) {
    std::lock_guard lock(*mutex_);
    events_->Add(std::move(eventData));
}

std::vector<std::shared_ptr<EventData>> SkeletonData::GetEvents() const {
    std::lock_guard lock(*mutex_);
    // The list is copied under the lock, so the caller can walk it without the mutex. The event
    // objects themselves are shared, not copied.
    return *events_;
}

int SkeletonData::EventCount() const {
    std::lock_guard lock(*mutex_);
    return events_->Count();
}

std::shared_ptr<Animation> SkeletonData::FindAnimation(std::string_view animationName) const {
    std::lock_guard lock(*mutex_);
    for (const auto& animation : *animations_) {
        if (animation->Name() == animationName)
            return animation;
    }
    return nullptr;
}

void SkeletonData::AddAnimation(std::shared_ptr<Animation> animation) {
    std::lock_guard lock(*mutex_);
    animations_->Add(std::move(animation));
}

bool SkeletonData::AddAnimationOnce(const std::shared_ptr<Animation>& animation) {
    if (!animation)
        return false;
    std::lock_guard lock(*mutex_);
    // Search and append happen under one lock, so two threads cannot both add the same animation.
    // Pointers are compared: another object with the same name is still appended.
    if (std::find(animations_->begin(), animations_->end(), animation) != animations_->end())
        return false;
    animations_->Add(animation);
    animations_->TrimExcess();
    return true;
}

void SkeletonData::RemoveAnimations(const std::vector<std::shared_ptr<Animation>>& animations) {
    std::lock_guard lock(*mutex_);
    for (const auto& animation : animations) {
        // Finds the object by its pointer; one that the list does not hold is passed over.
        auto found = std::find(animations_->begin(), animations_->end(), animation);
        if (found != animations_->end())
            animations_->erase(found);
    }
}

void SkeletonData::ClearAnimations() {
    std::lock_guard lock(*mutex_);
    animations_->clear();
    // Clearing a list keeps its capacity, so the trim has to follow it.
    animations_->TrimExcess();
}

void SkeletonData::RenameAnimation(Animation& animation, std::string name) {
    std::lock_guard lock(*mutex_);
    animation.Name(std::move(name));
}

std::vector<std::shared_ptr<Animation>> SkeletonData::GetAnimations() const {
    std::lock_guard lock(*mutex_);
    return *animations_;
}

int SkeletonData::AnimationCount() const {
    std::lock_guard lock(*mutex_);
    return animations_->Count();
}

void SkeletonData::TrimLists() {
    bones->TrimExcess();
    slots->TrimExcess();
    skins.TrimExcess();
    ikConstraints->TrimExcess();
    // These two lists need the mutex, so they are trimmed by the method that takes it.
    TrimEventsAndAnimations();
}

void SkeletonData::TrimEventsAndAnimations() {
    std::lock_guard lock(*mutex_);
    events_->TrimExcess();
    animations_->TrimExcess();
}

void SkeletonData::ShareDefinitionsOf(const SkeletonData& source) {
    bones = source.bones;
    slots = source.slots;
    ikConstraints = source.ikConstraints;
    transformConstraints = source.transformConstraints;
    pathConstraints = source.pathConstraints;
    events_ = source.events_;
    animations_ = source.animations_;
    // The mutex has to move along with the lists: two objects that share a list but lock different
    // mutexes would not keep each other out.
    mutex_ = source.mutex_;
}

}  // namespace Spine
