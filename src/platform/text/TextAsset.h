// A text asset of the engine layer: a name and its bytes, read as text or as
// bytes. Held by shared pointer; destroying it drops the bytes. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Object.h"

namespace Engine {

class TextAsset : public Object {
  public:
    explicit TextAsset(std::string text, std::string name = {}) : Object(std::move(name)), text_(std::move(text)) {}
    static std::shared_ptr<TextAsset> Create(std::string text, std::string name = {}) {
        return std::make_shared<TextAsset>(std::move(text), std::move(name));
    }
    const std::string& text() const { return text_; }
    std::vector<uint8_t> bytes() const { return {text_.begin(), text_.end()}; }

  protected:
    void OnAssetDestroyed() override { std::string().swap(text_); }

  private:
    std::string text_;
};

}  // namespace Engine
