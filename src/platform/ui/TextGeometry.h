// What every rich text component shares: its text and settings, the layout
// they give (rebuilt when something changed), the pre-draw hook and the
// upload into a mesh. The canvas text and the world text both hold one.
//
// The pre-draw hook runs after every geometry rebuild and before the geometry
// is drawn; handlers may change textInfo().meshInfo[i].vertices in place, and
// what they leave is what is drawn. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TextLayout.h"

namespace Engine {

class Mesh;

class TextGeometry {
  public:
    using PreDrawHandler = std::function<void(TextInfo&)>;

    TextGeometry() = default;
    // A copy (an instantiated text) keeps the text and settings but has its
    // own mesh and no pre-draw handlers: those belong to the components that
    // added them, and the copied components add their own.
    TextGeometry(const TextGeometry& other);
    TextGeometry& operator=(const TextGeometry&) = delete;

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    const TextSettings& settings() const { return settings_; }
    // Changes the settings through `change` and marks the layout dirty.
    void Change(const std::function<void(TextSettings&)>& change);

    // Also when a font atlas was cleared since the last layout.
    bool dirty() const { return dirty_ || atlasGeneration_ != FontAsset::AtlasGeneration(); }
    void SetDirty() { dirty_ = true; }
    // Lays out again when dirty (then the hook runs); true when it did.
    bool RebuildIfDirty();
    // Lays out now, runs the hook, and leaves the result in the mesh.
    void ForceMeshUpdate();
    // The layout of the last rebuild (laid out first when dirty).
    TextInfo& textInfo();

    // Handlers run in the order added; the token removes one.
    int AddPreDrawHandler(PreDrawHandler handler);
    void RemovePreDrawHandler(int token);
    int preDrawHandlerCount() const { return static_cast<int>(handlers_.size()); }

    // The last rebuild's geometry (as the hook left it).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    // Rebuilds so far.
    int rebuildCount() const { return rebuildCount_; }

  private:
    void Rebuild();

    std::string text_;
    TextSettings settings_;
    TextInfo info_;
    bool dirty_ = true;
    int rebuildCount_ = 0;
    uint64_t atlasGeneration_ = 0;
    std::shared_ptr<Mesh> mesh_;
    std::vector<std::pair<int, PreDrawHandler>> handlers_;
    int nextToken_ = 1;
};

}  // namespace Engine
