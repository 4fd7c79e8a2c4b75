// The kinds of asset an archive may hold, each with its loader: the stored
// bytes of an entry to an asset. "text" and "bytes" (text assets),
// "template" (scene-object templates), "texture", "sprite", "material" and
// "audio" (sound clips) are built in; later layers register theirs without
// touching the archive reader. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/archive/Asset.h"

namespace Engine {

class AssetBundle;

// One row of an archive's index.
struct AssetEntry {
    std::string name;   // the asset's name inside the archive
    std::string kind;   // a registered kind
    std::string entry;  // the container entry holding its bytes
};

class AssetKinds {
  public:
    // The asset, or null with `error` set. `bundle` gives access to sibling
    // entries (an atlas reading its page image).
    using Loader = std::function<std::shared_ptr<Asset>(const AssetEntry&, std::string bytes,
                                                        AssetBundle& bundle, std::string& error)>;
    // Adds or replaces a kind.
    static void Register(const std::string& kind, Loader loader);
    static const Loader* Find(std::string_view kind);
};

}  // namespace Engine
