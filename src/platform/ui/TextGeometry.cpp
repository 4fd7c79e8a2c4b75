#include "platform/ui/TextGeometry.h"

#include <algorithm>

#include "platform/render/Mesh.h"

namespace Engine {

TextGeometry::TextGeometry(const TextGeometry& other)
    : text_(other.text_), settings_(other.settings_), info_(other.info_), dirty_(true) {}

void TextGeometry::SetText(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    dirty_ = true;
}

void TextGeometry::Change(const std::function<void(TextSettings&)>& change) {
    change(settings_);
    dirty_ = true;
}

bool TextGeometry::RebuildIfDirty() {
    if (!dirty())
        return false;
    Rebuild();
    return true;
}

void TextGeometry::ForceMeshUpdate() {
    Rebuild();
}

TextInfo& TextGeometry::textInfo() {
    if (dirty())
        Rebuild();
    return info_;
}

void TextGeometry::Rebuild() {
    dirty_ = false;
    ++rebuildCount_;
    const uint64_t generation = FontAsset::AtlasGeneration();
    TextLayout::Generate(text_, settings_, info_);
    // The atlas was cleared while this text was laid out: the glyphs it
    // placed before are gone, so once more on the fresh atlas.
    if (FontAsset::AtlasGeneration() != generation)
        TextLayout::Generate(text_, settings_, info_);
    atlasGeneration_ = FontAsset::AtlasGeneration();
    // A copy: handlers may add or remove handlers.
    const auto handlers = handlers_;
    for (const auto& [token, handler] : handlers) {
        if (handler)
            handler(info_);
    }
    if (!mesh_)
        mesh_ = Mesh::Create();
    TextLayout::FillMesh(info_, *mesh_);
}

int TextGeometry::AddPreDrawHandler(PreDrawHandler handler) {
    const int token = nextToken_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void TextGeometry::RemovePreDrawHandler(int token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

}  // namespace Engine
