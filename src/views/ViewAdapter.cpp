/*
 * Compares the live screen size with the reference resolution and applies the one fitting that
 * adapterType selects in Apply. The scaling modes set the local scale outright, so running them
 * again on the same screen gives the same result. The camera and position modes start from the
 * current value, so each further call adds to the change before it.
 */
#include "views/ViewAdapter.h"

#include <optional>

#include "platform/device/DeviceFacts.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork {

namespace {

constexpr float kReferenceAspect = ViewAdapter::SCREEN_RESOLV_X / ViewAdapter::SCREEN_RESOLV_Y;

float Width() {
    return static_cast<float>(Engine::Screen::Width());
}
float Height() {
    return static_cast<float>(Engine::Screen::Height());
}
float Aspect() {
    // A screen without height counts as having the reference aspect, which avoids the division by
    // zero.
    return Height() > 0 ? Width() / Height() : kReferenceAspect;
}

// Screen points have their origin at the bottom left with y going up, so the top anchors use the
// full height. Anchors without a point return nullopt, which AdapterPos takes as "don't move".
std::optional<Engine::Vector3> AnchorPoint(EumAnchorType anchor) {
    const float w = Width(), h = Height();
    switch (anchor) {
        case EumAnchorType::TopLeft:
            return Engine::Vector3(0, h, 0);
        case EumAnchorType::TopCenter:
            return Engine::Vector3(w / 2, h, 0);
        case EumAnchorType::TopRight:
            return Engine::Vector3(w, h, 0);
        case EumAnchorType::CenterLeft:
            return Engine::Vector3(0, h / 2, 0);
        case EumAnchorType::CenterRight:
            return Engine::Vector3(w, h / 2, 0);
        case EumAnchorType::BottomLeft:
            return Engine::Vector3(0, 0, 0);
        case EumAnchorType::BottomCenter:
            return Engine::Vector3(w / 2, 0, 0);
        case EumAnchorType::BottomRight:
            return Engine::Vector3(w, 0, 0);
        default:
            return std::nullopt;
    }
}

}  // namespace

float ViewAdapter::AdapterWidth() {
    return Width() / SCREEN_RESOLV_X;
}

void ViewAdapter::AdapterHeight() {
    if (Aspect() >= kReferenceAspect)
        return;
    // The object is taken to be fitted to the width already, so this is the height still to be
    // filled. On 1080 x 2160 the width factor is 1 and s = 2160 / 1920 = 1.125.
    const float s = Height() / (AdapterWidth() * SCREEN_RESOLV_Y);
    transform()->SetLocalScale(Engine::Vector3(s, s, 0));
}

void ViewAdapter::AdapterWidthAndHeight() {
    // Picks the larger of the two ratios, so the reference area covers the screen. On 1536 x 2048
    // (aspect 0.75) the width gives 1.42 and the height 1.07, so 1.42 is used.
    const float s = Aspect() >= kReferenceAspect ? AdapterWidth() : Height() / SCREEN_RESOLV_Y;
    transform()->SetLocalScale(Engine::Vector3(s, s, 0));
}

void ViewAdapter::AdapterCamera() {
    if (Engine::Camera* camera = adapterCamera.Get())
        camera->SetFieldOfView(camera->fieldOfView() * kReferenceAspect / Aspect());
}

void ViewAdapter::AdapterPos() {
    const std::optional<Engine::Vector3> point = AnchorPoint(adapterAnchorType);
    Engine::Camera* camera = Engine::Camera::main();
    if (!point || !camera)
        return;
    const Engine::Vector3 viewport = camera->ScreenToViewportPoint(*point);
    // The viewport range 0..1 becomes a factor from 1 at the left to -1 at the right, and from -1
    // at the bottom to 1 at the top. A top left point at viewport (0, 1) therefore adds
    // (worldPosX, worldPosY), and a centred axis adds nothing.
    const Engine::Vector3 offset(worldPosX * (1 - 2 * viewport.x), worldPosY * (2 * viewport.y - 1), 0);
    transform()->SetPosition(transform()->Position() + offset);
}

void ViewAdapter::Apply() {
    switch (adapterType) {
        case EumAdapterType::MatchWidth: {
            const float s = AdapterWidth();
            transform()->SetLocalScale(Engine::Vector3(s, s, 0));
            break;
        }
        case EumAdapterType::MatchHeight:
            AdapterHeight();
            break;
        case EumAdapterType::MatchWidthAndHeight:
            AdapterWidthAndHeight();
            break;
        case EumAdapterType::MatchCamera:
            AdapterCamera();
            break;
        // Unknown type values are handled like MatchPos.
        default:
            AdapterPos();
            break;
    }
}

}  // namespace TesselFrameWork
