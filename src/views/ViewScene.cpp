#include "views/ViewScene.h"

#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "views/StartLoadingViews.h"
#include "views/ViewManager.h"

namespace TesselFrameWork {

namespace {

// A camera-space canvas of the reference size with its raycaster and a stretched child "View".
Engine::Canvas* MakeCanvas(Engine::Transform* parent, const char* name, Engine::Camera* camera, int order,
                           Engine::Transform** viewChild) {
    Engine::RectTransform* rect = Engine::RectTransform::CreateObject(name);
    rect->SetParent(parent, false);
    Engine::GameObject* object = rect->gameObject();
    auto* canvas = object->AddComponent<Engine::Canvas>();
    canvas->SetRenderMode(Engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(5);
    canvas->SetSortingOrder(order);
    auto* scaler = object->AddComponent<Engine::UI::CanvasScaler>();
    scaler->uiScaleMode = Engine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Engine::Vector2(1080, 1920);
    object->AddComponent<Engine::EventSystems::GraphicRaycaster>();
    if (viewChild) {
        Engine::RectTransform* view = Engine::RectTransform::CreateObject("View");
        view->SetParent(rect, false);
        view->Stretch();
        *viewChild = view;
    }
    return canvas;
}

// The start loading panel over the highest canvas: a night-blue cover (the
// screen's background, faded out at its end) and the percentage at the
// bottom, "Loading/progressText". It waits inactive; its run activates it
// (the start effect joins it then).
void MakeStartLoadingPanel(Engine::Transform* highest) {
    Engine::RectTransform* rect = Engine::RectTransform::CreateObject("UI_StartLoadingPanel");
    rect->SetParent(highest, false);
    rect->Stretch();
    auto* cover = rect->gameObject()->AddComponent<Engine::UI::Image>();
    cover->SetColor(Engine::Color(0.06f, 0.07f, 0.16f, 1));
    Engine::RectTransform* loading = Engine::RectTransform::CreateObject("Loading");
    loading->SetParent(rect, false);
    loading->SetAnchorMin(Engine::Vector2(0.5f, 0));
    loading->SetAnchorMax(Engine::Vector2(0.5f, 0));
    loading->SetSizeDelta(Engine::Vector2(400, 120));
    loading->SetAnchoredPosition(Engine::Vector2(0, 260));
    Engine::RectTransform* label = Engine::RectTransform::CreateObject("progressText");
    label->SetParent(loading, false);
    label->Stretch();
    auto* text = label->gameObject()->AddComponent<Engine::UI::CanvasText>();
    text->SetFontSize(64);
    text->SetColor(Engine::Color(1, 1, 1, 1));
    text->SetAlignment(Engine::TextAnchor::MiddleCenter);
    text->SetText("0");
    auto* view = rect->gameObject()->AddComponent<LoadingControl>();
    view->bgImage = cover;
    rect->gameObject()->SetActive(false);
}

}  // namespace

ViewManager* BuildViewScene(Engine::GameObject* root) {
    if (!root)
        return nullptr;
    Engine::Transform* parent = root->transform();
    Engine::GameObject* cameraObject = Engine::GameObject::Create("Camera");
    cameraObject->transform()->SetParent(parent, false);
    cameraObject->transform()->SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(9.6f);
    camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Engine::Color(0, 0, 0, 1));
    // The canvases it carries are drawn whatever their layer; of the scene's
    // renderers it draws only the UI layer's (a scene's world camera draws the rest).
    camera->SetCullingMask(1 << Engine::LayerMask::NameToLayer("UI"));

    Engine::Transform* bottom = nullptr;
    Engine::Transform* upper = nullptr;
    Engine::Transform* highest = nullptr;
    Engine::Canvas* hall = MakeCanvas(parent, "HallCanvas", camera, -10, nullptr);
    Engine::Canvas* view = MakeCanvas(parent, "ViewCanvas", camera, 0, &bottom);
    Engine::Canvas* viewUpper = MakeCanvas(parent, "ViewCanvasUpper", camera, 10, &upper);
    Engine::Canvas* viewHighest = MakeCanvas(parent, "ViewCanvasHighest", camera, 20, &highest);

    MakeStartLoadingPanel(highest);

    // A rectangle of the reference size, so that views made under it lay out as they will on their layer.
    Engine::RectTransform* hiddenRect = Engine::RectTransform::CreateObject("ViewHideRoot");
    hiddenRect->SetParent(parent, false);
    hiddenRect->SetSizeDelta(Engine::Vector2(1080, 1920));
    Engine::GameObject* hidden = hiddenRect->gameObject();

    Engine::GameObject* events = Engine::GameObject::Create("EventSystem");
    events->transform()->SetParent(parent, false);
    events->AddComponent<Engine::EventSystems::EventSystem>();

    auto* views = root->AddComponent<ViewManager>();
    views->viewCamera = camera;
    views->hallCanvas = hall->gameObject();
    views->viewCanvas = view;
    views->viewCanvasUpper = viewUpper;
    views->viewCanvasHighest = viewHighest;
    views->upperRoot = upper;
    views->highestRoot = highest;
    views->viewHideRoot = hidden->transform();
    (void)bottom;  // found again by Init as the view canvas's child "View"
    return views;
}

}  // namespace TesselFrameWork
