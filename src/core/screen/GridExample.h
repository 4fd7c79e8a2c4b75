// The grid list component as screen adaptation needs it: the orientation and
// the content's integer insets of its parameters. The lists subsystem's grid
// list replaces this form; only these two fields are read here.
#pragma once

#include "platform/scene/Component.h"

namespace Kelvoro {

enum class Orientation { VERTICAL = 0, HORIZONTAL = 1 };

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

struct GridParameters {
    Orientation orientation = Orientation::VERTICAL;
    RectOffset contentPadding;
};

class GridExample : public Engine::Component {
  public:
    GridParameters Parameters;
};

}  // namespace Kelvoro
