// Names the loop-list package's views, their items and the list proxy in the
// archives' component registry, with their fields and template links.
#pragma once

namespace Quillmere {

void RegisterLoopViews();

}  // namespace Quillmere
