/*
 * Fetches document texts from the scripts by key and fills their numbered placeholders, either for
 * callers through static functions or for the label beside the component. Text flows from
 * GetDocText into FormatIndexed, with "&"-separated parameters split on the way. The static
 * callers get an exception when formatting fails, while the component logs the failure and leaves
 * its label alone.
 */
#include "core/language/DocumentText.h"

#include <stdexcept>

#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasText.h"

namespace TesselFrameWork {

namespace {

// Formatting that fails is an error of the caller's text.
std::string FormattedOrThrow(const std::string& text, const std::vector<std::string>& args) {
    std::optional<std::string> out = DocumentText::FormatIndexed(text, args);
    if (!out)
        throw std::runtime_error("document text: a placeholder of \"" + text + "\" has no argument");
    return *out;
}

// The parts of a parameter text, split at every "&".
std::vector<std::string> SplitParam(const std::string& param) {
    // The result has at least one part, and empty parts are kept: "a&" gives "a" and "", and an
    // empty text gives one empty part.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t amp = param.find('&', start);
        parts.push_back(param.substr(start, amp == std::string::npos ? std::string::npos : amp - start));
        if (amp == std::string::npos)
            return parts;
        start = amp + 1;
    }
}

}  // namespace

std::optional<std::string> DocumentText::FormatIndexed(const std::string& text,
                                                       const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as the literal
        // "{0}".
        if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        // A single "}" outside a placeholder also lands here and is copied as it is.
        if (c != '{') {
            out += c;
            continue;
        }
        const std::size_t close = text.find('}', i);
        // An unclosed "{" and an empty "{}" are both malformed.
        if (close == std::string::npos || close == i + 1)
            return std::nullopt;
        std::size_t index = 0;
        for (std::size_t j = i + 1; j < close; ++j) {
            // The limit is tested before each multiplication, so index stays at or below 1000009
            // and cannot overflow however many digits follow.
            if (text[j] < '0' || text[j] > '9' || index > 100000)
                return std::nullopt;
            index = index * 10 + static_cast<std::size_t>(text[j] - '0');
        }
        if (index >= args.size())
            return std::nullopt;
        out += args[index];
        // Continues after the closing brace. The inserted argument is not scanned again, so braces
        // inside it stay literal.
        i = close;
    }
    return out;
}

std::string DocumentText::GetDocText(const std::string& key, const std::string& language) {
    GameCenter* root = GameCenter::Existing();
    LuaManager* host = root ? root->mLuaManager() : nullptr;
    // Without a running script state the lookup is skipped; an empty answer from the scripts
    // counts as no text too.
    if (host && host->Lua()) {
        std::string text = host->InvokeFunction<std::string>("EditorMain.GetDocText", key, language);
        if (!text.empty())
            return text;
    }
    return "DocKey:" + key;
}

std::string DocumentText::GetDoc(const std::string& key,
                                 const std::optional<std::vector<std::string>>& args) {
    std::string text = GetDocText(key, "");
    // Absent args return the raw text, doubled braces included, whereas an empty list still
    // formats it and fails on any placeholder.
    if (!args)
        return text;
    return FormattedOrThrow(text, *args);
}

std::string DocumentText::FormatDocParam(const std::string& text, const std::string& param) {
    return FormattedOrThrow(text, SplitParam(param));
}

void DocumentText::Awake() {
    if (m_Key.empty())
        return;
    Engine::UI::CanvasText* label = gameObject()->GetComponent<Engine::UI::CanvasText>();
    if (!label)
        return;
    std::string text = GetDocText(m_Key, "");
    if (!m_Param.empty()) {
        // Uses the optional result rather than the throwing helper, so a bad text in a scene costs
        // one log entry and not an exception during waking.
        std::optional<std::string> formatted = FormatIndexed(text, SplitParam(m_Param));
        if (!formatted) {
            Engine::Logger::Instance().Error("document text " + m_Key + ": its parameters do not fill \"" +
                                             text + "\"");
            return;  // the text component keeps its text
        }
        text = std::move(*formatted);
    }
    label->SetText(std::move(text));
}

void DocumentText::Start() {
    Engine::Object::Destroy(this);
}

}  // namespace TesselFrameWork
