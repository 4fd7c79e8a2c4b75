// The list components that layouts (scene-object templates) may name, with the
// fields and links a list object's layout sets: the adapters' parameters
// (content, viewport, row templates by link; orientation, paddings, spacing,
// sizes, movement and pull settings), the commands' links to their adapter and
// entry, the snapper's settings, the loop package's scroll rectangles, and the
// recycling table and page view.
#pragma once

namespace TesselFrameWork::Vexa {

void RegisterListComponents();

}  // namespace TesselFrameWork::Vexa
