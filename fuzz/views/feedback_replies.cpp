// The feedback uploads and the feedback form read what the server and the
// scripts hand them: the upload reply (its data.upload_key), the body data of
// an upload, the system value "SENSITIVE_WORDS" and the texts a reader types
// (the e-mail pattern, the 300-unit cut), any bytes. The readers must answer
// a key, no key, an empty form, a word or none, and never fail otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/config/AppConfig.h"
#include "net/RequestParams.h"
#include "views/FeedbackView.h"
#include "views/ImageUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace TesselFrameWork;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)ImageUtility::UploadKeyOf(text);
    const ParamsRead body = ReadParams(ParamText(ParamValue::Text(text)));
    for (const auto& [name, value] : body.params)
        (void)value.ToText();
    // The first half as the word list, the rest as the description.
    const std::size_t half = text.size() / 2;
    AppConfig::SetSystemValue("SENSITIVE_WORDS", text.substr(0, half));
    (void)FeedbackView::IsHaveSensitiveWord(text.substr(half));
    (void)FeedbackView::IsValidEmail(text);
    const std::string cut = FeedbackView::CutToUtf16(text, FeedbackView::kMaxLength);
    if (FeedbackView::Utf16Length(cut) > FeedbackView::kMaxLength)
        __builtin_trap();
    return 0;
}
