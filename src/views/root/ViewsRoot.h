// The view framework's part of the root's start-up. The client's start code
// calls it once before the start scene loads; every root that wakes then runs:
//   after the first frame    "Views.TweenSettings": the tweening library set up
//                            without default recycling, with safe mode, room for
//                            100 tweens and 100 sequences
#pragma once

namespace TesselFrameWork {

void InstallViewsIntoRoot();
// "ViewComponent" (layer, depth), "ViewMono" (layer, depth, forbibUnload),
// "WindowView" (layer, depth) and the event triggers in the component registry.
void RegisterViewComponents();

}  // namespace TesselFrameWork
