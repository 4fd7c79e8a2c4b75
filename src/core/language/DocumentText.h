// A text component's document text: filled once, when it wakes, from its
// document key through the scripts' "EditorMain.GetDocText" (with its
// parameters put into the placeholders), after which it removes itself.
// Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace TesselFrameWork {

class DocumentText : public Engine::Component {
  public:
    // Set in the scene.
    std::string m_Key;
    std::string m_Param;
    const std::string& Key() const { return m_Key; }

    // The scripts' text of `key`, or "DocKey:" + key when they give none.
    static std::string GetDocText(const std::string& key, const std::string& language);
    // GetDocText with the language "", formatted with `args` when given.
    static std::string GetDoc(const std::string& key, const std::optional<std::vector<std::string>>& args);
    // `text` formatted with the parts of `param` split at every "&".
    static std::string FormatDocParam(const std::string& text, const std::string& param);
    static std::string GetEditorLanguageKey() { return ""; }

    // Replaces {0}, {1} … by the arguments of those indices; none when a
    // placeholder asks for an index past the arguments or is malformed.
    static std::optional<std::string> FormatIndexed(const std::string& text,
                                                    const std::vector<std::string>& args);

  protected:
    void Awake() override;
    void Start() override;
};

}  // namespace TesselFrameWork
