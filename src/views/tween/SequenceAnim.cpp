/*
 * Guards and forwards: each call goes to the one library sequence in mySequece and does nothing
 * while that is empty. Init has to run first, then the animations, intervals and callbacks are
 * added, then the playback methods steer the whole. A tween object contributes the tween it holds
 * at the moment of the call, so its animating method must have run before. After Kill the
 * component is empty again and Init can start a new sequence.
 */
#include "views/tween/SequenceAnim.h"

namespace TesselFrameWork {

using namespace Engine::Tweening;

void SequenceAnim::Init() {
    if (!mySequece)
        mySequece = Tweens::CreateSequence();
}

void SequenceAnim::AppendAnimation(const std::shared_ptr<TweenAnim>& anim) {
    // An object that has not animated yet, or was killed, has an empty tweener and is skipped.
    if (mySequece && anim && anim->tweener)
        mySequece->Append(anim->tweener);
}

void SequenceAnim::InsertAnimation(float atPosition, const std::shared_ptr<TweenAnim>& anim) {
    if (mySequece && anim && anim->tweener)
        mySequece->Insert(atPosition, anim->tweener);
}

void SequenceAnim::JoinAnimation(const std::shared_ptr<TweenAnim>& anim) {
    if (mySequece && anim && anim->tweener)
        mySequece->Join(anim->tweener);
}

void SequenceAnim::PrependAnimation(const std::shared_ptr<TweenAnim>& anim) {
    if (mySequece && anim && anim->tweener)
        mySequece->Prepend(anim->tweener);
}

void SequenceAnim::AppendInterval(float val) {
    if (mySequece)
        mySequece->AppendInterval(val);
}

void SequenceAnim::PrependInterval(float val) {
    if (mySequece)
        mySequece->PrependInterval(val);
}

void SequenceAnim::AppendCallback(TweenCallback callback) {
    if (mySequece)
        mySequece->AppendCallback(std::move(callback));
}

void SequenceAnim::PrependCallback(TweenCallback callback) {
    if (mySequece)
        mySequece->PrependCallback(std::move(callback));
}

void SequenceAnim::Play() {
    if (mySequece)
        mySequece->Play();
}

void SequenceAnim::Restart(bool includeDelay, float changeDelayTo) {
    if (mySequece)
        mySequece->Restart(includeDelay, changeDelayTo);
}

void SequenceAnim::Rewind(bool includeDelay) {
    if (mySequece)
        mySequece->Rewind(includeDelay);
}

void SequenceAnim::SmoothRewind() {
    if (mySequece)
        mySequece->SmoothRewind();
}

void SequenceAnim::Goto(float to, bool andPlay) {
    if (mySequece)
        mySequece->Goto(to, andPlay);
}

void SequenceAnim::PlayBackwards() {
    if (mySequece)
        mySequece->PlayBackwards();
}

void SequenceAnim::PlayForward() {
    if (mySequece)
        mySequece->PlayForward();
}

void SequenceAnim::Parse() {
    if (mySequece)
        mySequece->Pause();
}

void SequenceAnim::Kill(bool complete) {
    // The member is emptied before the kill, so a callback that runs during it sees no sequence
    // and may call Init without its new sequence being wiped afterwards. The local keeps the old
    // one alive until the call returns.
    const SequencePtr sequence = std::move(mySequece);
    mySequece.reset();
    if (sequence)
        sequence->Kill(complete);
}

void SequenceAnim::SetAutoKill(bool autoKill) {
    if (mySequece)
        mySequece->autoKill = autoKill;
}

void SequenceAnim::SetRelative(bool relative) {
    if (mySequece)
        mySequece->SetRelative(relative);
}

void SequenceAnim::SetRecyclable(bool recyclable) {
    if (mySequece)
        mySequece->isRecyclable = recyclable;
}

void SequenceAnim::SetCallback(TweenCallback callback) {
    // Replaces the completion handler set before; callbacks placed with AppendCallback are part of
    // the sequence and stay.
    if (mySequece)
        mySequece->onComplete = std::move(callback);
}

void SequenceAnim::Complete() {
    if (mySequece)
        mySequece->Complete();
}

void SequenceAnim::SetSpeed(float speed) {
    if (mySequece)
        mySequece->SetTimeScale(speed);
}

void SequenceAnim::OnDestroy() {
    Kill(false);
}

}  // namespace TesselFrameWork
