/*
 * Runs a feedback form: it takes a problem type, a description, an e-mail address and pictures,
 * checks them, uploads the pictures and then posts the report with the key the upload returned.
 * OnStart finds the parts, binds the inputs and sets up the grid; OnRefresh then binds the clicks
 * and slides the form in. The lists textures and pathDatas run parallel, index for index, and the
 * grid is asked for one cell more than they hold, the extra one being for adding. Input callbacks
 * keep isEmail and isDetails, which Submit needs both set. Callbacks hold the view through a Ref
 * and look it up when they run, so a late one does nothing once the view is gone.
 */
#include "views/FeedbackView.h"

// Has to come before pcre2.h: it makes the unsuffixed pcre2 names stand for the 8-bit library,
// which takes the UTF-8 bytes used here.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

#include "core/config/AppConfig.h"
#include "core/device/DeceviceInfoManager.h"
#include "core/root/GameCenter.h"
#include "core/settings/TesselTool.h"
#include "core/util/UtilTool.h"
#include "native/NativeAndroidCallback.h"
#include "native/SdkSingleton.h"
#include "net/HttpServerManager.h"
#include "net/HttpTool.h"
#include "net/RequestParams.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/text/CaseFold.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScrollRect.h"
#include "views/ImageUtility.h"
#include "views/LoadingView.h"
#include "views/ViewManager.h"
#include "views/tween/TweenAnim.h"
#include "webcache/TextureLoader.h"
#include "widgets/lists/NormalList.h"

namespace TesselFrameWork {

namespace {

using Kind = Engine::EventSystems::EventTriggerType;

// The two label colours, with channels from 0 to 1. MarkLabel switches between them, and typing a
// description puts its label back to the normal one.
const Engine::Color kNormalColour(176.0f / 255, 178.0f / 255, 191.0f / 255, 1);
const Engine::Color kErrorColour(1, 0, 0, 1);

// Ends with a slash because OnStart appends the rest of each path directly to it.
constexpr const char* kContent = "root/Container/Viewport/Content/";

// The drop-down index of each case type, in index order.
constexpr FeedbackCaseType kCaseTypes[] = {
    FeedbackCaseType::OtherOrUnknown,
    FeedbackCaseType::CrashOrCanNotRead,
    FeedbackCaseType::FAQ,
    FeedbackCaseType::LostCostumeResource,
    FeedbackCaseType::CannotSaveMyCostume,
    FeedbackCaseType::CannotEnterTheGame,
    FeedbackCaseType::StoryLoadingProblem,
    FeedbackCaseType::ReadingProblem,
    FeedbackCaseType::PurchaseFailed,
    FeedbackCaseType::LoginFailed,
};

// Gives null for a null root, a path that leads nowhere or an object without the component, so
// lookups can be chained and the result tested once, where it is used.
template <typename T>
T* ComponentAt(Engine::Transform* root, const std::string& path) {
    Engine::Transform* found = root ? root->Find(path) : nullptr;
    return found ? found->gameObject()->GetComponent<T>() : nullptr;
}

// The cast gives null both for a null transform and for one that is not a RectTransform; callers
// test only the result.
Engine::RectTransform* RectOf(Engine::Transform* transform) {
    return dynamic_cast<Engine::RectTransform*>(transform);
}

void SetShown(Engine::Transform* transform, bool shown) {
    if (transform)
        transform->gameObject()->SetActive(shown);
}

// The e-mail pattern with its word character written out, compiled once.
class EmailPattern {
  public:
    EmailPattern() {
        // Letters, decimal digits, connector punctuation such as the underscore, and non-spacing
        // marks, of every script and not just ASCII.
        const std::string w = "[\\p{L}\\p{Nd}\\p{Pc}\\p{Mn}]";
        const std::string pattern =
            "^" + w + "+([-+.]" + w + "+)*@" + w + "+([-.]" + w + "+)*\\." + w + "+([-.]" + w + "+)*$";
        int error = 0;
        PCRE2_SIZE offset = 0;
        // PCRE2_UTF makes the classes work on code points instead of bytes. If compiling fails,
        // code_ stays null and Matches then answers false for every text.
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), PCRE2_UTF,
                              &error, &offset, nullptr);
        context_ = pcre2_match_context_create(nullptr);
        if (context_) {
            // The nested repeats can backtrack very often on a long text that nearly matches. With
            // the limits, pcre2_match gives up with a negative code instead of holding up the
            // caller.
            pcre2_set_match_limit(context_, kMatchLimit);
            pcre2_set_depth_limit(context_, kMatchLimit);
        }
    }
    ~EmailPattern() {
        // Both free functions accept null, so a constructor that got only part of the way needs no
        // special case.
        pcre2_match_context_free(context_);
        pcre2_code_free(code_);
    }
    // The object owns two raw pcre2 pointers; a copy would free them a second time.
    EmailPattern(const EmailPattern&) = delete;
    EmailPattern& operator=(const EmailPattern&) = delete;

    // Ill-formed UTF-8 and a match that reaches the limit are no match.
    bool Matches(std::string_view text) const {
        if (!code_ || !context_)
            return false;
        // Made for each call and freed before returning, so the shared compiled pattern is only
        // read. Its size comes from the pattern, which leaves room for all the capture groups.
        pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_, nullptr);
        if (!data)
            return false;
        const int rc =
            pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data, context_);
        pcre2_match_data_free(data);
        // A match returns a positive count; no match, a reached limit and ill-formed UTF-8 all
        // return negative codes.
        return rc > 0;
    }

  private:
    static constexpr uint32_t kMatchLimit = 100000;
    pcre2_code* code_ = nullptr;
    pcre2_match_context* context_ = nullptr;
};

// The text in the one lower case of searched texts.
std::string Lower(std::string_view text) {
    // Folds code point by code point, since folding single bytes would break multi-byte
    // characters. The reserve is only a first guess, as a folded character may take a different
    // number of bytes.
    std::string out;
    out.reserve(text.size());
    for (char32_t c : Engine::DecodeUtf8(text))
        Engine::AppendUtf8(out, Engine::FoldCase(c));
    return out;
}

// The picker's picture (rows top first) as a drawable texture (rows bottom
// first) named after it; null for none or for pixels that do not match its size.
std::shared_ptr<Engine::Texture2D> ToTexture2D(const PictureTexture* picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return nullptr;
    // Bytes in one row at four bytes a pixel. The width is widened before multiplying so that a
    // large picture does not overflow int.
    const std::size_t row = static_cast<std::size_t>(picture->width) * 4;
    if (picture->rgba.size() != row * static_cast<std::size_t>(picture->height))
        return nullptr;
    std::vector<uint8_t> flipped(picture->rgba.size());
    // Row y moves to row height - 1 - y. For a picture 2 wide and 3 high a row is 8 bytes, so the
    // top row goes from byte 0 to byte 16, the middle one stays at 8 and the bottom one goes to 0.
    for (int y = 0; y < picture->height; ++y)
        std::copy_n(picture->rgba.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * (picture->height - 1 - y)));
    auto texture =
        Engine::Texture2D::Create(picture->width, picture->height, Engine::TextureFormat::RGBA32, false);
    if (!texture->LoadRawTextureData(flipped))
        return nullptr;
    texture->Apply();
    texture->SetName(picture->name);
    return texture;
}

}  // namespace

// ---- The rules ----------------------------------------------------------------------------

bool FeedbackView::IsValidEmail(std::string_view address) {
    // A function-local static: the pattern is compiled at the first check and kept for all later
    // ones.
    static const EmailPattern pattern;
    return pattern.Matches(address);
}

// Counts UTF-16 units, not bytes or characters: a code point above 0xFFFF needs a surrogate pair
// and counts 2. A plain letter followed by an emoji from that range gives 3.
int FeedbackView::Utf16Length(std::string_view text) {
    int units = 0;
    for (char32_t c : Engine::DecodeUtf8(text))
        units += c > 0xFFFF ? 2 : 1;
    return units;
}

// Cuts by the same measure as Utf16Length and only between code points, so the result can be one
// unit short of the limit. With units 3, two letters and an emoji that needs a pair give just the
// letters, because 2 + 2 is over 3.
std::string FeedbackView::CutToUtf16(std::string_view text, int units) {
    std::string out;
    int used = 0;
    for (char32_t c : Engine::DecodeUtf8(text)) {
        const int width = c > 0xFFFF ? 2 : 1;
        if (used + width > units)
            break;
        used += width;
        Engine::AppendUtf8(out, c);
    }
    return out;
}

// Turns the drop-down's index into a case type. Index 0 and anything outside 1 to 9 give
// OtherOrUnknown, so the table is never read out of bounds. The 9 is the table's last index and
// has to change together with the table.
FeedbackCaseType FeedbackView::SwitchChoose(int32_t index) {
    if (index < 1 || index > 9)
        return FeedbackCaseType::OtherOrUnknown;
    return kCaseTypes[index];
}

// Looks for each configured word anywhere in the text, inside longer words too: the entry "bad" is
// found in "Badge", which is folded to "badge" first. An empty text, or a setting that does not
// read as a list, counts as having no such word.
bool FeedbackView::IsHaveSensitiveWord(const std::string& text) {
    if (text.empty())
        return false;
    const std::optional<ParamValue> words = ReadJsonValue(AppConfig::GetSystemValue("SENSITIVE_WORDS"));
    if (!words || words->kind != ParamValue::Kind::List)
        return false;
    const std::string lower = Lower(text);
    for (const ParamValue& word : words->list) {
        // The entry is compared as written, while the text has been folded, so an entry is found
        // only if it is already in folded form.
        const std::string form = word.ToText();
        // An empty entry would refuse every text; it names no word.
        if (!form.empty() && lower.find(form) != std::string::npos)
            return true;
    }
    return false;
}

// ---- Life cycle ---------------------------------------------------------------------------

void FeedbackView::Open() {
    // Without a view manager nothing opens. The callback asks for the current manager again
    // instead of keeping this pointer, and moves the new view under highestRoot if there is one.
    ViewManager* views = ViewManager::Current();
    if (!views)
        return;
    views->PopWindow(LoadingView::kFeedbackView, kViewName, ViewManager::ViewCallback([](ViewMono* view) {
                         ViewManager* live = ViewManager::Current();
                         if (view && live && live->highestRoot)
                             view->transform()->SetParent(live->highestRoot.Get(), false);
                     }),
                     false, true, false);
}

// Prepares the view before OnRefresh uses it. A part that is not found stays null and the methods
// that use it test for that, so a template lacking one loses that function only.
void FeedbackView::OnStart(const std::string& luaScriptName) {
    ViewMono::OnStart(luaScriptName);
    tipIsBeing = isDetails = isEmail = isInTween = false;
    feedbackImages.clear();
    textures.clear();
    pathDatas.clear();
    Engine::Transform* own = transform();
    const std::string c = kContent;
    inputScroll = ComponentAt<Engine::UI::InputField>(own, c + "Details/bg/InputScroll/content/InputField");
    emailInput = ComponentAt<Engine::UI::InputField>(own, c + "email/Input");
    wordCount = ComponentAt<Engine::UI::CanvasText>(own, c + "Details/num");
    detailsText = ComponentAt<Engine::UI::CanvasText>(own, c + "Details/Details");
    emailText = ComponentAt<Engine::UI::CanvasText>(own, c + "email/email");
    emailTips = ComponentAt<Engine::UI::CanvasText>(own, c + "email/tips");
    typeAndProblem = ComponentAt<Engine::UI::Dropdown>(own, c + "Type/Dropdown");
    // The box around the description field, not the field itself: a tap on it activates the field,
    // and its height is the least height OnDescriptionEnded gives the text.
    inputTest = own->Find(c + "Details/bg/InputScroll");
    back = own->Find("root/top/back");
    content = RectOf(own->Find("root/Container"));
    optionPanel = own->Find("root/OptionPanel");
    optionBar = RectOf(optionPanel ? optionPanel->Find("OptionBar") : nullptr);
    Engine::Transform* bar = optionBar.Get();
    optionCamera = bar ? bar->Find("Options/Camera") : nullptr;
    optionPhotot = bar ? bar->Find("Options/Photo") : nullptr;
    optionCancel = bar ? bar->Find("Cancel") : nullptr;
    optionRect = RectOf(bar ? bar->Find("Options") : nullptr);
    contentText = ComponentAt<Engine::UI::CanvasText>(own, c + "Details/bg/InputScroll/content");
    // The text drawn inside the description field. Its preferred height tells OnDescriptionEnded
    // how much room the typed text takes.
    inputDetialContent = inputScroll
                             ? ComponentAt<Engine::UI::CanvasText>(inputScroll->transform(), "Text Area/Text")
                             : nullptr;
    keyboardMask = own->Find(c + "keyboardMask");
    submit = own->Find(c + "submit");
    // The three grid components are looked up on this one object. SetUpGrid does nothing unless
    // the command and the modified component are both there.
    Engine::Transform* grid = own->Find(c + "AddImage/imageRoot");
    commandVexa = grid ? grid->gameObject()->GetComponent<Vexa::NormalCommand>() : nullptr;
    entryVexa = grid ? grid->gameObject()->GetComponent<Vexa::NormalEntry>() : nullptr;
    modifiedVexa = grid ? grid->gameObject()->GetComponent<Vexa::NormalModified>() : nullptr;

    // The widgets' parts, which templates do not wire.
    for (Engine::UI::InputField* field : {inputScroll.Get(), emailInput.Get()}) {
        // A field that already has its text component is left alone, its placeholder included.
        if (!field || field->textComponent())
            continue;
        field->SetTextComponent(ComponentAt<Engine::UI::CanvasText>(field->transform(), "Text Area/Text"));
        if (auto* hint = ComponentAt<Engine::UI::CanvasText>(field->transform(), "Text Area/Placeholder"))
            field->SetPlaceholder(hint);
    }
    if (typeAndProblem && !typeAndProblem->captionText())
        typeAndProblem->SetCaptionText(
            ComponentAt<Engine::UI::CanvasText>(typeAndProblem->transform(), "Label"));

    // The two ends of the opening slide: the content's own place, read before OnRefresh moves it,
    // and the anchored height of the top bar.
    if (content)
        startPos = content->anchoredPosition3D();
    if (auto* top = RectOf(own->Find("root/top")))
        endPos = Engine::Vector3(0, top->anchoredPosition().y, 0);
    // The bar's authored height and place are kept because later code changes both.
    // SetOptionHeight computes from the stored height, so repeated calls do not shrink the bar
    // further.
    if (optionBar) {
        optionBarHeight = optionBar->rect().height;
        startChoosePos = optionBar->anchoredPosition3D();
    }
    endChoosePos = Engine::Vector3(0, 0, 0);
    // The picker answers the object named after the window ("OnImageBack").
    if (!gameObject()->GetComponent<SdkCommon>())
        gameObject()->AddComponent<SdkCommon>();
    // Both calls rely on the lookups above and skip what was not found, so they have to stay after
    // them.
    BindInputs();
    SetUpGrid();
    if (typeAndProblem) {
        // The shown text is refreshed explicitly, so the caption is right even if the value was 0
        // before.
        typeAndProblem->SetValue(0);
        typeAndProblem->RefreshShownValue();
    }
}

// Each listener is taken off before it is put on, so another start does not make one edit run its
// handler twice. Selecting either field shows the keyboard mask and ending the edit hides it
// again.
void FeedbackView::BindInputs() {
    Engine::Ref<FeedbackView> self(this);
    if (emailInput) {
        OffIptTMPEndEditEvt(emailInput.Get());
        OffIptTMPOnSelectEvt(emailInput.Get());
        // The address is judged when editing ends, not at each key, so a half-typed one raises no
        // error.
        OnIptTMPEndEditEvt(emailInput.Get(), [self](const std::string& text) {
            if (FeedbackView* live = self.Get()) {
                live->CheckEmail(text);
                live->ShowKeyboardMask(false);
            }
        });
        OnIptTMPSelectEvt(emailInput.Get(), [self](const std::string&) {
            if (FeedbackView* live = self.Get())
                live->ShowKeyboardMask(true);
        });
    }
    if (inputScroll) {
        OffIptTMPChangeEvt(inputScroll.Get());
        OffIptTMPEndEditEvt(inputScroll.Get());
        OffIptTMPOnSelectEvt(inputScroll.Get());
        OnIptTMPChangeEvt(inputScroll.Get(), [self](const std::string& text) {
            if (FeedbackView* live = self.Get())
                live->OnDescriptionChanged(text);
        });
        OnIptTMPEndEditEvt(inputScroll.Get(), [self](const std::string& text) {
            if (FeedbackView* live = self.Get()) {
                live->OnDescriptionEnded(text);
                live->ShowKeyboardMask(false);
            }
        });
        OnIptTMPSelectEvt(inputScroll.Get(), [self](const std::string&) {
            if (FeedbackView* live = self.Get())
                live->ShowKeyboardMask(true);
        });
    }
}

void FeedbackView::SetUpGrid() {
    if (!commandVexa || !modifiedVexa)
        return;
    Engine::Ref<FeedbackView> self(this);
    // Set before InitVexa so that cells made during that call are registered too; UpdateHolder
    // ignores a cell it does not find in feedbackImages.
    modifiedVexa->onCreateViewsHolder = [self](const Vexa::NormalModified::Holder& holder) {
        if (FeedbackView* live = self.Get(); live && holder && holder->root)
            live->OnVexaCreate(holder->root.Get());
    };
    // Starts with one cell, the one for adding, as there are no pictures yet.
    commandVexa->InitVexa(1, [self](int index, Engine::Transform* cell) {
        if (FeedbackView* live = self.Get())
            live->UpdateHolder(index, cell);
    });
}

void FeedbackView::OnRefresh(const std::string& luaScriptName) {
    ViewMono::OnRefresh(luaScriptName);
    Engine::Ref<FeedbackView> self(this);
    // One listener per entry, however often the form opens.
    auto bind = [this, self](Engine::Transform* target, const char* name,
                             std::function<void(FeedbackView&)> run) {
        // A missing part simply gets no click. The listener is removed by its name before it is
        // added, so the names used here must stay different for one target.
        if (!target)
            return;
        OffUI(Kind::PointerClick, target->gameObject(), name);
        OnUI(Kind::PointerClick, target->gameObject(), name, [self, run](ViewInput::EventData*) {
            if (FeedbackView* live = self.Get())
                run(*live);
        });
    };
    bind(inputTest.Get(), "imageTest", [](FeedbackView& v) {
        if (v.inputScroll)
            v.inputScroll->ActivateInputField();
    });
    bind(back.Get(), "backFeedbackClick", [](FeedbackView& v) { v.CloseFeedback(); });
    bind(submit.Get(), "submitClick", [](FeedbackView& v) { v.Submit(); });
    bind(optionPanel.Get(), "closeOptionPanel", [](FeedbackView& v) { v.CloseOption(); });
    bind(optionCancel.Get(), "optionCancelClick", [](FeedbackView& v) { v.CloseOption(); });
    // Builds the click handler for the camera or the photo source. The picture arrives later
    // through delivered, which therefore holds the Ref by value and drops the picture if the view
    // has gone by then.
    auto pick = [self](bool camera) {
        return [self, camera](FeedbackView&) {
            SdkSingleton* sdk = SdkSingleton::Instance();
            if (!sdk)
                return;
            auto delivered = [self](const std::shared_ptr<PictureTexture>& picture, const std::string& path) {
                if (FeedbackView* live = self.Get())
                    live->OnPicture(picture, path);
            };
            if (camera)
                sdk->OpenCameraHandler(delivered, false, kViewName);
            else
                sdk->OpenPhotoHandler(delivered, false, kViewName);
        };
    };
    bind(optionCamera.Get(), "optionCameraClick", pick(true));
    bind(optionPhotot.Get(), "optionPhototClick", pick(false));

    // While the content slides in, isInTween makes Submit return at once; the end of the slide
    // clears it. Without a content part there is no slide and the flag is not raised.
    if (content) {
        isInTween = true;
        if (!slide_)
            slide_ = std::make_shared<TweenAnim>();
        slide_->DOAnchorPos3D(content.Get(), startPos, endPos, kSlideSeconds, false, [self] {
            if (FeedbackView* live = self.Get())
                live->isInTween = false;
        });
    }
    // Each opening starts with the same case: SetDropDown finds CannotEnterTheGame at place 5 of
    // kCaseTypes and selects that entry, replacing an earlier choice.
    caseSenceType = FeedbackCaseSenceType::StartLoading;
    SetDropDown(static_cast<int32_t>(FeedbackCaseType::CannotEnterTheGame));
}

// Drops the pictures and flags of this opening. Two clicks are taken off here; the others are
// replaced by name the next time OnRefresh binds them.
void FeedbackView::OnReset(const std::string& luaScriptName) {
    ViewMono::OnReset(luaScriptName);
    tipIsBeing = isDetails = isEmail = isInTween = false;
    textures.clear();
    pathDatas.clear();
    // The cells stay registered: the list keeps them for the next opening.
    for (auto it = feedbackImages.begin(); it != feedbackImages.end();)
        it = it->second.transform ? std::next(it) : feedbackImages.erase(it);
    if (inputTest)
        OffUI(Kind::PointerClick, inputTest->gameObject(), "imageTest");
    if (back)
        OffUI(Kind::PointerClick, back->gameObject(), "backFeedbackClick");
}

// Searches the table the other way round from SwitchChoose, from type code to index. A code that
// is not in the table leaves the drop-down as it was.
void FeedbackView::SetDropDown(int32_t caseTypeCode) {
    isShow = true;
    if (!typeAndProblem)
        return;
    for (int i = 0; i < static_cast<int>(std::size(kCaseTypes)); ++i)
        if (static_cast<int32_t>(kCaseTypes[i]) == caseTypeCode) {
            typeAndProblem->SetValue(i);
            return;
        }
}

// ---- Inputs -------------------------------------------------------------------------------

void FeedbackView::OnDescriptionChanged(const std::string& text) {
    // Measured in UTF-16 units, as CutToUtf16 does, so the text put back is never over the limit
    // again.
    const int length = Utf16Length(text);
    if (length > kMaxLength) {
        if (!tipIsBeing)
            if (ViewManager* views = ViewManager::Current())
                views->PopTipView(kTooLong);
        if (inputScroll)
            inputScroll->SetText(CutToUtf16(text, kMaxLength));
    }
    // Any typed text counts as a description and takes away the error colour. Emptying the field
    // does not clear isDetails here; Submit tests the text itself for that.
    if (!text.empty()) {
        if (detailsText)
            detailsText->SetColor(kNormalColour);
        isDetails = true;
    }
    // An over-long text leaves the counter alone in this pass, so it never shows a number above
    // the limit.
    if (length <= kMaxLength && wordCount)
        wordCount->SetText(std::to_string(length) + "/" + std::to_string(kMaxLength));
}

void FeedbackView::OnDescriptionEnded(const std::string& text) {
    // The surrounding text gets a copy and the larger of two heights, so it is never lower than
    // its box. With a box of 300, a text needing 120 gets 300 and one needing 450 gets 450.
    if (contentText) {
        contentText->SetText(text);
        if (auto* rect = RectOf(contentText->transform())) {
            float height = inputDetialContent ? inputDetialContent->preferredHeight() : 0;
            if (auto* box = RectOf(inputTest.Get()))
                height = std::max(height, box->rect().height);
            rect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, height);
        }
    }
    // Only a warning at this point; Submit repeats the check and refuses the text.
    if (IsHaveSensitiveWord(text))
        if (ViewManager* views = ViewManager::Current())
            views->PopTipView(kProhibited);
}

void FeedbackView::MarkLabel(Engine::UI::CanvasText* label, bool error, bool shake) {
    if (!label)
        return;
    label->SetColor(error ? kErrorColour : kNormalColour);
    if (!shake)
        return;
    auto* rect = RectOf(label->transform());
    if (!rect)
        return;
    // The e-mail label has a tween of its own and any other label uses the second, so both can
    // shake together when Submit finds both fields empty. The reference makes a newly created
    // tween stay in its member for later use.
    std::shared_ptr<TweenAnim>& tween = label == emailText.Get() ? shakeEmail_ : shakeDetails_;
    if (!tween)
        tween = std::make_shared<TweenAnim>();
    tween->DOShakeAnchorPos(rect, 0.5f, 5, 10, 90, true, false);
}

void FeedbackView::CheckEmail(const std::string& address) {
    // An empty address is no error yet: the label turns normal and no box appears. But isEmail is
    // false, so Submit still refuses it.
    if (address.empty()) {
        MarkLabel(emailText.Get(), false, false);
        isEmail = false;
    } else if (IsValidEmail(address)) {
        MarkLabel(emailText.Get(), false, false);
        isEmail = true;
    } else {
        MarkLabel(emailText.Get(), true, true);
        isEmail = false;
        if (ViewManager* views = ViewManager::Current())
            views->PopSmallPromptBoxView("", kInvalidEmail, "OK", std::function<void()>{}, false);
    }
}

void FeedbackView::ShowKeyboardMask(bool show) {
    SetShown(keyboardMask.Get(), show);
}

// ---- The option bar and the grid ----------------------------------------------------------

void FeedbackView::SetOptionHeight(bool show, float value) {
    // The value sets the height of the options, while show decides about the camera entry: without
    // it the bar is kOptionHeight lower and the entry is hidden. PopupOption passes false.
    if (optionRect)
        optionRect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, value);
    if (optionBar)
        optionBar->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical,
                                             show ? optionBarHeight : optionBarHeight - kOptionHeight);
    SetShown(optionCamera.Get(), show);
}

void FeedbackView::PopupOption() {
    if (isShowOption)
        return;
    SetOptionHeight(false, kOptionHeight);
    SetShown(optionPanel.Get(), true);
    if (!optionBar)
        return;
    if (!bar_)
        bar_ = std::make_shared<TweenAnim>();
    Engine::Ref<FeedbackView> self(this);
    // The panel is shown before the bar moves so that the slide can be seen. isShowOption is set
    // only at its end, so CloseOption does nothing while the bar is still coming in.
    bar_->DOAnchorPos3D(optionBar.Get(), startChoosePos, endChoosePos, kSlideSeconds, false, [self] {
        if (FeedbackView* live = self.Get()) {
            live->isInTween = false;
            live->isShowOption = true;
        }
    });
}

void FeedbackView::CloseOption() {
    if (!isShowOption)
        return;
    // Cleared before the slide starts, so a second tap during it does not start it again. The
    // panel is hidden only when the slide ends, or at once if there is no bar to move.
    isShowOption = false;
    if (!optionBar) {
        SetShown(optionPanel.Get(), false);
        return;
    }
    if (!bar_)
        bar_ = std::make_shared<TweenAnim>();
    Engine::Ref<FeedbackView> self(this);
    bar_->DOAnchorPos3D(optionBar.Get(), endChoosePos, startChoosePos, kSlideSeconds, false, [self] {
        if (FeedbackView* live = self.Get()) {
            live->isInTween = false;
            SetShown(live->optionPanel.Get(), false);
        }
    });
}

void FeedbackView::OnPicture(const std::shared_ptr<PictureTexture>& picture, const std::string& path) {
    // Both lists grow together even if the picture could not be made into a texture. The null
    // entry keeps later indices matched, and UpdateHolder shows nothing for it.
    textures.push_back(ToTexture2D(picture.get()));
    pathDatas.push_back(path);
    // One cell more than there are pictures: after the second picture the grid is asked for 3.
    AddItemRequest(static_cast<int>(textures.size()) + 1);
    CloseOption();
}

void FeedbackView::AddItemRequest(int num) {
    if (!commandVexa)
        return;
    // Here num is the whole number of cells wanted, the adding cell included, and not how many to
    // add.
    commandVexa->AddItemRequest();
    commandVexa->RequestChangeItemCountToSpecified(num);
}

void FeedbackView::RemoveItemRequest(int num, int index) {
    if (!commandVexa)
        return;
    // The index is that of the cell to go, and num the whole count that remains after it.
    commandVexa->RemoveItemRequest(index);
    commandVexa->RequestChangeItemCountToSpecified(num);
}

void FeedbackView::OnVexaCreate(Engine::Transform* cellRoot) {
    FeedbackImage cell;
    cell.transform = cellRoot;
    cell.feedbackItem = ComponentAt<Engine::UI::RawImage>(cellRoot, "choose");
    cell.addItem = cellRoot->Find("add");
    cell.close = cellRoot->Find("choose/close");
    // This index serves only to name the listeners. A cell can show another item later, so the
    // close handler keeps the cell's root and asks for its index at the time of the click.
    const int index = commandVexa ? commandVexa->GetItemIndexInViewHolder(RectOf(cellRoot)) : -1;
    Engine::Ref<FeedbackView> self(this);
    Engine::Ref<Engine::Transform> root(cellRoot);
    if (cell.addItem)
        OnUI(Kind::PointerClick, cell.addItem->gameObject(), "addItem" + std::to_string(index),
             [self](ViewInput::EventData*) {
                 if (FeedbackView* live = self.Get())
                     live->PopupOption();
             });
    if (cell.close)
        OnUI(Kind::PointerClick, cell.close->gameObject(), "close" + std::to_string(index),
             [self, root](ViewInput::EventData*) {
                 if (FeedbackView* live = self.Get(); live && root)
                     live->RemovePictureOf(root.Get());
             });
    // Keyed by the root that UpdateHolder is later given; a root seen before has its entry
    // replaced.
    feedbackImages[cellRoot] = cell;
}

void FeedbackView::RemovePictureOf(Engine::Transform* cellRoot) {
    if (!commandVexa)
        return;
    const int index = commandVexa->GetItemIndexInViewHolder(RectOf(cellRoot));
    // Turns away a cell with no item and the adding cell, whose index equals the number of
    // pictures.
    if (index < 0 || index >= static_cast<int>(textures.size()))
        return;
    // Both lists lose the same index. Closing index 1 of three pictures leaves two, so the grid is
    // asked for 3 cells.
    pathDatas.erase(pathDatas.begin() + index);
    textures.erase(textures.begin() + index);
    RemoveItemRequest(static_cast<int>(textures.size()) + 1, index);
}

void FeedbackView::UpdateHolder(int index, Engine::Transform* cellRoot) {
    const auto found = feedbackImages.find(cellRoot);
    if (found == feedbackImages.end())
        return;
    Engine::UI::RawImage* picture = found->second.feedbackItem.Get();
    if (!picture)
        return;
    // False for the adding cell, whose index is past the last picture, and for a picture without a
    // texture.
    const bool has = index >= 0 && index < static_cast<int>(textures.size()) && textures[index];
    if (has)
        picture->SetTexture(textures[index]);
    // Set either way, because a reused cell may still show an earlier picture. Hiding it hides its
    // close button too, which is a child of it.
    picture->gameObject()->SetActive(has);
}

// ---- Submit and report --------------------------------------------------------------------

void FeedbackView::SubmitImages(const std::vector<std::string>& paths) {
    // What is sent is what is shown: a picture removed since a failed submit goes.
    ImageUtility::ClearImageElement();
    // The position in the list is the picture's number: Submit afterwards looks for
    // "feedback0.jpg" for the first path, "feedback1.jpg" for the second and so on.
    for (std::size_t i = 0; i < paths.size(); ++i)
        ImageUtility::AddImageElement(static_cast<int32_t>(i), paths[i]);
}

// Checks, then sends: a prohibited word stops everything first, then both fields are tested so
// that one tap marks each empty one. With no pictures the report goes at once; otherwise the files
// are gathered, missing ones end the attempt, and the upload's callback sends the report.
void FeedbackView::Submit() {
    if (isInTween)
        return;
    const std::string text = inputScroll ? inputScroll->text() : std::string();
    const std::string email = emailInput ? emailInput->text() : std::string();
    if (IsHaveSensitiveWord(text)) {
        if (ViewManager* views = ViewManager::Current())
            views->PopTipView(kProhibited);
        return;
    }
    if (text.empty()) {
        MarkLabel(detailsText.Get(), true, true);
        isDetails = false;
    }
    if (email.empty()) {
        MarkLabel(emailText.Get(), true, true);
        isEmail = false;
    }
    // Here isEmail is the verdict of the last CheckEmail, so an address that failed the pattern
    // stops the submit even though the field is not empty.
    if (!isEmail || !isDetails)
        return;
    // A new submit starts again: a report of an earlier one, kept after it
    // failed, is not sent besides it.
    if (HttpServerManager* manager = HttpServerManager::Get())
        manager->ActivelyRemoveRequest(HttpTool::GetIntegralURL(kApi, {}, true));
    if (pathDatas.empty()) {
        SendReport("");
        return;
    }
    SubmitImages(pathDatas);
    // A picture whose file has gone since it was picked is not sent as an empty
    // upload: it leaves the grid, the reader is told, and nothing goes yet.
    bool gone = false;
    // Runs from the last to the first, so erasing does not shift the indices still to be tested
    // and each still matches the number in its file name. With 0 and 2 missing of three, 2 goes, 1
    // stays and 0 goes; the grid is asked for 3 cells and then 2.
    for (int index = static_cast<int>(pathDatas.size()) - 1; index >= 0; --index) {
        if (ImageUtility::feedbackFiles().count("feedback" + std::to_string(index) + ".jpg"))
            continue;
        gone = true;
        pathDatas.erase(pathDatas.begin() + index);
        textures.erase(textures.begin() + index);
        RemoveItemRequest(static_cast<int>(textures.size()) + 1, index);
    }
    if (gone) {
        // The gathered files still carry the numbers from before the removal, so they are dropped;
        // the next submit gathers them again from the shortened list.
        ImageUtility::ClearImageElement();
        if (ViewManager* views = ViewManager::Current())
            views->PopTipView(kPictureGone);
        return;
    }
    Engine::Ref<FeedbackView> self(this);
    ImageUtility::UploadFeedback(
        [self](const std::string& key) {
            if (FeedbackView* live = self.Get())
                live->SendReport(key);
        },
        {}, "");
}

void FeedbackView::SendReport(const std::string& uploadKey) {
    // The type and both texts are read when the report is sent, which with pictures is after the
    // upload, not when Submit was tapped. Without a drop-down the type is OtherOrUnknown.
    const FeedbackCaseType type = SwitchChoose(typeAndProblem ? typeAndProblem->value() : 0);
    Engine::Ref<FeedbackView> self(this);
    RequestFeedback(
        type, caseSenceType, inputScroll ? inputScroll->text() : std::string(),
        emailInput ? emailInput->text() : std::string(),
        [self] {
            if (FeedbackView* live = self.Get())
                live->SubmitAfter();
        },
        uploadKey);
}

void FeedbackView::RequestFeedback(FeedbackCaseType type, FeedbackCaseSenceType sence,
                                   const std::string& text, const std::string& email,
                                   std::function<void()> successFunc, const std::string& upload_key) {
    SdkSingleton* sdk = SdkSingleton::Instance();
    DeceviceInfoManager* device = DeceviceInfoManager::Instance();
    // Builds the same fields twice, differing only in is_retry. Capturing by reference works
    // because both calls are made before this function returns. Without the SDK or the device
    // object, their fields become 0 or an empty text.
    auto fields = [&](int retry) {
        return ParamValue::Map({
            {"case_type", ParamValue::Int(static_cast<int32_t>(type))},
            {"case_sence", ParamValue::Int(static_cast<int32_t>(sence))},
            {"content", ParamValue::Text(text)},
            {"source_id", ParamValue::Int(0)},
            {"email", ParamValue::Text(email)},
            {"image_upload_key", ParamValue::Text(upload_key)},
            {"uid", ParamValue::Text(TesselTool::ReadStr("uid", ""))},
            {"is_retry", ParamValue::Int(retry)},
            {"network_type", ParamValue::Int(sdk ? sdk->GetNetWorkState() : 0)},
            {"device_platform", ParamValue::Int(device ? device->getPlatformInt() : 0)},
            {"device_name", ParamValue::Text(sdk ? sdk->GetDeviceVersion() : std::string())},
        });
    };
    HttpTool::NewPost(
        kApi,
        [successFunc](const std::string&) {
            // The success callback may be empty, and calling an empty std::function would throw.
            if (successFunc)
                successFunc();
        },
        [](int32_t, const std::string&, const std::string&) {}, true, true, fields(0), std::string(), 0, true,
        false, fields(1), {}, false);
}

void FeedbackView::SubmitAfter() {
    ViewManager* views = ViewManager::Current();
    if (!views)
        return;
    Engine::Ref<FeedbackView> self(this);
    // The form stays open until the message is confirmed. Then it is closed and the game
    // restarted; the restart happens even if the view has gone meanwhile.
    views->PopSmallPromptBoxView("", kSubmitted, "OK", std::function<void()>([self] {
                                     if (FeedbackView* live = self.Get())
                                         live->CloseFeedback();
                                     if (GameCenter* root = GameCenter::Existing())
                                         root->RestartGame();
                                 }),
                                 false);
}

void FeedbackView::CloseFeedback() {
    ViewManager* views = ViewManager::Current();
    if (!views)
        return;
    Engine::Ref<FeedbackView> self(this);
    // The form is emptied in the callback and not here, so without a manager it stays open with
    // its contents untouched.
    views->CloseWindow(LoadingView::kFeedbackView, kViewName, [self] {
        if (FeedbackView* live = self.Get())
            live->OnClosed();
    });
}

// Empties the form for the next opening. The flags are cleared after the texts, so nothing a
// change handler does during SetText can leave them set. The lists are emptied before the grid
// goes back to its one adding cell, so an update that follows finds no pictures.
void FeedbackView::OnClosed() {
    isShow = false;
    MarkLabel(detailsText.Get(), false, false);
    MarkLabel(emailText.Get(), false, false);
    if (inputScroll)
        inputScroll->SetText("");
    if (emailInput)
        emailInput->SetText("");
    isDetails = isEmail = false;
    pathDatas.clear();
    textures.clear();
    if (commandVexa)
        commandVexa->RequestChangeItemCountToSpecified(1);
    ImageUtility::ClearImageElement();
}

// ---- The full-screen scroll ---------------------------------------------------------------

void FeedbackView::HandleFullScreenSRDefaultStatus() {
    ViewManager* views = ViewManager::Current();
    Engine::Canvas* canvas = views ? views->viewCanvas.Get() : nullptr;
    // If a part is missing nothing can be measured, so scrolling stays allowed and
    // ResetFullScreenSRStatus follows its argument alone.
    if (!canvas || !fullScreenSR || !fullScreenChildren) {
        fullScreenSREnable = true;
        return;
    }
    const Engine::Vector2 resolution = UtilTool::GetCanvasResolution(canvas);
    // The screen's height in canvas units, scaled by the ratio of the widths. A canvas 1080 wide
    // on a screen of 540 by 1170 gives 1080 / 540 * 1170 = 2340. The casts keep the division from
    // being done in integers.
    const float screenHeight = resolution.x / static_cast<float>(Engine::Screen::Width()) *
                               static_cast<float>(Engine::Screen::Height());
    auto* rect = RectOf(fullScreenSR->transform());
    const float available = screenHeight - 2 * (rect ? rect->rect().yMin() : 0);
    const float height = fullScreenChildren->rect().height;
    // Scrolling is wanted only if the children are higher than the room. With 2340 available and a
    // height of 2000 it is off and the children are stretched to 2300; with 1800 available it is
    // on and their height stays. Equal heights turn it off without resizing.
    fullScreenSREnable = available < height;
    if (available > height)
        fullScreenChildren->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, available - 40);
}

// A caller can turn scrolling off but cannot turn it on where HandleFullScreenSRDefaultStatus
// found that the content fits.
void FeedbackView::ResetFullScreenSRStatus(bool isEnable) {
    if (fullScreenSR)
        fullScreenSR->SetEnabled(fullScreenSREnable && isEnable);
}

// Registers the view and four of its members under fixed names. These strings are separate from
// the C++ names, so renaming a member does not change the name it is registered under.
void RegisterFeedbackComponents() {
    Engine::ComponentType<FeedbackView>("FeedbackView")
        .Field<LayerType>("layer", &FeedbackView::layer)
        .Field<int32_t>("depth", &FeedbackView::depth)
        .Link("fullScreenSR", &FeedbackView::fullScreenSR)
        .Link("fullScreenChildren", &FeedbackView::fullScreenChildren);
}

}  // namespace TesselFrameWork
