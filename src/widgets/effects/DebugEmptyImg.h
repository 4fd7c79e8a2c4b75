// A development aid placed on screens: every time it is enabled it writes one
// error per image without a sprite, then per raw image without a texture, on
// the active objects at or below its own ("存在空图片:<image's object>, prefab名称:
// <this object>"). Main thread only.
#pragma once

#include "platform/scene/Component.h"

class DebugEmptyImg : public Engine::Component {
  protected:
    void OnEnable() override;
};
