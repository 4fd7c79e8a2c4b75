// What the typewriter tween needs of a reveal effect on a text's parent: the
// effect reveals a fraction of the text (0 nothing, 1 all) in place of the
// visible-character count. The text effects implement it above this layer.
#pragma once

#include "platform/ui/Graphic.h"

namespace TesselFrameWork {

class TextReveal : public Engine::UI::BaseMeshEffect {
  public:
    // The enabled flag of the reveal (and of what it draws with).
    virtual void SetMaskEnable(bool enable) = 0;
    // The revealed fraction, from 0 to 1.
    virtual void SetMaskRate(float rate) = 0;
};

}  // namespace TesselFrameWork
