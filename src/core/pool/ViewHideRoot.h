// The view manager's hidden root, under which returned instances are parked
// (reached through the root object; null while there is no view manager).
#pragma once

namespace Engine {
class Transform;
}

namespace TesselFrameWork {

Engine::Transform* ViewHideRoot();

}  // namespace TesselFrameWork
