#include "webcache/WebCacheRoot.h"

#include "platform/scene/GameObject.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {

void InstallWebCacheIntoRoot() {
    WebTextrueMgrFields::make = [](Engine::GameObject& root) -> WebTextrueMgrFields* {
        return root.AddComponent<WebTextrueMgr>();
    };
}

}  // namespace TesselFrameWork
