/*
 * Follows each pressed pointer in a TouchInfo record borrowed from a shared pool and derives
 * gestures from how many pointers are tracked. OnPointDown borrows a record, OnDrag updates it and
 * reports rotation for one pointer or move and pinch for two, and OnPointUp decides on the click
 * and gives the record back. The receiver owns its records while they are in m_TouchInfos but only
 * borrows the processor. UITouchTool attaches itself as that processor in Start and detaches in
 * OnDestroy, passing gestures on to whichever callbacks are set.
 */
#include "views/TouchReceiver.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/archive/ComponentRegistry.h"

namespace TesselFrameWork {

using Engine::EventSystems::PointerEventData;
using TouchInfo = TouchReceiver::TouchInfo;

namespace {

// Owns the idle records (freed with the process).
std::vector<std::unique_ptr<TouchInfo>>& Pool() {
    static std::vector<std::unique_ptr<TouchInfo>> pool;
    return pool;
}

// Two decimals per axis, so (1.5, 2) gives "(1.50, 2.00)". A longer text is cut to the 63
// characters that fit.
std::string VectorText(Engine::Vector2 v) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y));
    return text;
}

}  // namespace

std::string TouchInfo::ToString() const {
    return "pid:" + std::to_string(pointerId) + " pos:" + VectorText(position) +
           " delta:" + VectorText(delta);
}

TouchInfo* TouchInfo::Get() {
    auto& pool = Pool();
    TouchInfo* record = nullptr;
    if (pool.empty()) {
        record = new TouchInfo();
    } else {
        // release() must come before pop_back(): popping a slot that still owned the record would
        // delete it.
        record = pool.back().release();
        pool.pop_back();
    }
    // Clearing the flag lets Recycle accept the record again. The other fields are already at
    // their defaults, from the constructor or from the reset in Recycle.
    record->cache = false;
    return record;
}

void TouchInfo::Recycle(TouchInfo* record) {
    // The flag stops a second Recycle of the same record, which would put it in the pool twice and
    // give it two owners.
    if (!record || record->cache)
        return;
    auto& pool = Pool();
    // With ten records idle, the eleventh is deleted, so the pool stays bounded after many
    // simultaneous touches.
    if (static_cast<int>(pool.size()) >= MaxCache) {
        delete record;
        return;
    }
    record->pointerId = 0;
    record->delta = {};
    record->position = {};
    record->cache = true;
    pool.emplace_back(record);
}

int TouchInfo::PoolCount() {
    return static_cast<int>(Pool().size());
}

void TouchInfo::ClearPool() {
    Pool().clear();
}

// The tracked records are not copied, because each belongs to one receiver; sharing them would
// make both receivers recycle the same pointers.
TouchReceiver::TouchReceiver(const TouchReceiver& other)
    : Engine::Component(other),
      RotateRatio(other.RotateRatio),
      MoveRatio(other.MoveRatio),
      ScaleRatio(other.ScaleRatio) {}

TouchReceiver::~TouchReceiver() {
    ReleaseAll();
}

void TouchReceiver::OnDestroy() {
    ReleaseAll();
    m_Processer = nullptr;
}

// Gives back the records of pointers that are still down. The map is emptied afterwards, so the
// destructor's call after OnDestroy finds nothing left to recycle.
void TouchReceiver::ReleaseAll() {
    for (auto& [id, record] : m_TouchInfos)
        TouchInfo::Recycle(record);
    m_TouchInfos.clear();
}

void TouchReceiver::OnPointDown(PointerEventData* data) {
    if (!data)
        return;
    m_CheckClick = true;
    m_TouchPosition = data->position;
    // Zero means that no earlier distance is known, so the next two-finger drag measures afresh
    // instead of comparing with a pair that has ended.
    m_OldDistance = 0;
    // A repeated press of a tracked pointer restarts the click check but keeps its record;
    // replacing it would lose the old one.
    if (m_TouchInfos.count(data->pointerId))
        return;
    TouchInfo* record = TouchInfo::Get();
    record->pointerId = data->pointerId;
    record->position = data->position;
    m_TouchInfos[data->pointerId] = record;
}

void TouchReceiver::OnDrag(PointerEventData* data) {
    if (!data)
        return;
    auto tracked = m_TouchInfos.find(data->pointerId);
    if (tracked != m_TouchInfos.end()) {
        tracked->second->position = data->position;
        tracked->second->delta = data->delta;
    }
    if (m_CheckClick) {
        if (m_TouchInfos.size() > 1) {
            m_CheckClick = false;
        } else {
            const float dx = data->position.x - m_TouchPosition.x;
            const float dy = data->position.y - m_TouchPosition.y;
            // Compares squares to avoid a root. With a limit of 25, a drag from (100, 100) to
            // (115, 120) gives 225 + 400 = 625, which equals the limit and cancels the click.
            if (dx * dx + dy * dy >= CancelClickDistance * CancelClickDistance)
                m_CheckClick = false;
        }
    }
    if (m_TouchInfos.size() == 1) {
        // Rotation starts only once the click is ruled out, so a small tremble during a tap
        // doesn't turn anything. At a ratio of 0.25, a delta of (8, -4) is reported as (2, -1).
        if (!m_CheckClick && m_Processer) {
            const TouchInfo* one = m_TouchInfos.begin()->second;
            m_Processer->OnRotate(RotateRatio * one->delta.x, RotateRatio * one->delta.y);
        }
        return;
    }
    if (m_TouchInfos.size() != 2) {
        m_OldDistance = 0;
        return;
    }
    // The map is ordered by pointer id, so the pair keeps the same order from one drag to the
    // next.
    const TouchInfo* first = m_TouchInfos.begin()->second;
    const TouchInfo* second = std::next(m_TouchInfos.begin())->second;
    const float d =
        std::hypot(first->position.x - second->position.x, first->position.y - second->position.y);
    // The first drag of a pair only stores its distance. If the next one goes from 200 to 230,
    // OnScale gets 0.1 * 30 = 3 at the default ratio; closing fingers give a negative value.
    if (m_OldDistance > 0 && m_Processer) {
        const float dot = first->delta.x * second->delta.x + first->delta.y * second->delta.y;
        if (dot > 0) {
            const float mx = (first->position.x + second->position.x) * 0.5f;
            const float my = (first->position.y + second->position.y) * 0.5f;
            m_Processer->OnMove(MoveRatio * mx, MoveRatio * my);
        } else {
            m_Processer->OnScale(ScaleRatio * (d - m_OldDistance));
        }
    }
    m_OldDistance = d;
}

void TouchReceiver::OnPointUp(PointerEventData* data) {
    if (!data)
        return;
    if (m_CheckClick && m_Processer)
        m_Processer->OnClick(data->position.x, data->position.y);
    // Cleared on the first release, so two fingers tapping together report one click, not two.
    m_CheckClick = false;
    auto tracked = m_TouchInfos.find(data->pointerId);
    if (tracked != m_TouchInfos.end()) {
        TouchInfo* record = tracked->second;
        m_TouchInfos.erase(tracked);
        TouchInfo::Recycle(record);
    }
}

void UITouchTool::Start() {
    // A receiver assigned beforehand wins; the lookup on the own object is only the fallback.
    if (!Touch)
        Touch = Engine::Ref<TouchReceiver>(gameObject()->GetComponent<TouchReceiver>());
    if (TouchReceiver* receiver = Touch.Get())
        receiver->SetProcesser(this);
}

void UITouchTool::OnDestroy() {
    if (TouchReceiver* receiver = Touch.Get())
        if (receiver->Processer() == this)
            receiver->SetProcesser(nullptr);
}

void UITouchTool::OnRotate(float dx, float dy) {
    if (rotateAction)
        rotateAction(dx, dy);
}

void UITouchTool::OnMove(float dx, float dy) {
    if (moveAction)
        moveAction(dx, dy);
}

void UITouchTool::OnScale(float d) {
    if (scaleAction)
        scaleAction(d);
}

void UITouchTool::OnClick(float x, float y) {
    if (clickAction)
        clickAction(x, y);
}

void RegisterTouchComponents() {
    Engine::ComponentType<TouchReceiver>("TouchReceiver")
        .Field("RotateRatio", &TouchReceiver::RotateRatio)
        .Field("MoveRatio", &TouchReceiver::MoveRatio)
        .Field("ScaleRatio", &TouchReceiver::ScaleRatio);
    Engine::ComponentType<UITouchTool>("UITouchTool").Link("Touch", &UITouchTool::Touch);
}

}  // namespace TesselFrameWork
