// The windows and the standard pop-ups of TesselFrameWork.ViewManager:
// members its wrap adds to the class's table (TesselFrameWork_ViewManagerWrap).
#pragma once

#include "platform/binding/ClassBinder.h"
#include "views/ViewManager.h"

namespace TesselFrameWork {

void BindViewManagerPopups(Engine::Binding::ClassBinder<ViewManager, Engine::Component>& binder);

}  // namespace TesselFrameWork
