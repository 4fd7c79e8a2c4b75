// The feedback form: the built-in window "FeedbackView" on the template
// "Art.WindowView.UI_FeedbackViewCSharp" (LoadingView::kFeedbackView) through which a stuck reader reports
// a problem type, a description of at most 300 characters, an e-mail address
// and any number of gallery pictures. Submitting uploads the pictures shown
// (ImageUtility, kind Feedback), then posts the report to "/user/feedback/";
// the server's acceptance thanks the reader and restarts the app. Failures
// are the HTTP tool's prompts; the form then keeps its contents, and a new
// submit starts afresh (an earlier report kept for a retry is dropped). A
// picture that can no longer be read at submit (its file gone) leaves the
// grid with a tip, and nothing is sent.
//
// Lengths count UTF-16 units, as the description's limit always has; a cut
// never splits a surrogate pair. The e-mail pattern's word character is
// [\p{L}\p{Nd}\p{Pc}\p{Mn}] (spacing and enclosing marks do not count),
// matched in UTF mode under a match limit; hitting the limit is no match.
// Neither the address nor the description is ever logged.
//
// The grid's cells stay registered across a close (the list keeps its cells),
// so pictures picked after a reopen show. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "views/ViewMono.h"

namespace Engine {
class RectTransform;
class Texture2D;
namespace UI {
class CanvasText;
class Dropdown;
class InputField;
class RawImage;
class ScrollRect;
}  // namespace UI
}  // namespace Engine

namespace TesselFrameWork {

struct PictureTexture;
class TweenAnim;

namespace Vexa {
class NormalCommand;
class NormalEntry;
class NormalModified;
}  // namespace Vexa

enum class FeedbackCaseType : int32_t {
    OtherOrUnknown = 10000,
    CrashOrCanNotRead = 10001,
    FAQ = 11001,
    LostCostumeResource = 21001,
    CannotSaveMyCostume = 21002,
    CannotEnterTheGame = 10010,
    StoryLoadingProblem = 20010,
    ReadingProblem = 20100,
    PurchaseFailed = 30001,
    LoginFailed = 40001,
};

enum class FeedbackCaseSenceType : int32_t {
    StartLoading = 100,
    StoryLoading = 200,
    StoryProcess = 201,
    PayProcess = 300,
    LoginFailed = 400,
    FAQ = 500,
    Other = 600,
};

// One grid cell: its root, the picture ("choose"), the add target ("add")
// and the remove button ("choose/close").
struct FeedbackImage {
    Engine::Ref<Engine::Transform> transform;
    Engine::Ref<Engine::UI::RawImage> feedbackItem;
    Engine::Ref<Engine::Transform> addItem;
    Engine::Ref<Engine::Transform> close;
};

class FeedbackView : public ViewMono {
  public:
    static constexpr const char* kViewName = "FeedbackView";
    static constexpr const char* kApi = "/user/feedback/";
    static constexpr int kMaxLength = 300;
    static constexpr float kOptionHeight = 140;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr const char* kTooLong = "Maximum 300 characters";
    static constexpr const char* kProhibited = "Prohibited words, please edit!";
    static constexpr const char* kInvalidEmail = "Invalid email";
    static constexpr const char* kSubmitted = "Submit successfully";
    static constexpr const char* kPictureGone = "A picture is no longer available, please add it again";

    bool tipIsBeing = false;
    bool isDetails = false;
    bool isEmail = false;
    bool isInTween = false;
    bool isShow = false;
    bool isShowOption = false;
    bool fullScreenSREnable = false;
    std::map<Engine::Transform*, FeedbackImage> feedbackImages;
    std::vector<std::shared_ptr<Engine::Texture2D>> textures;
    std::vector<std::string> pathDatas;
    Engine::Ref<Engine::UI::InputField> inputScroll;
    Engine::Ref<Engine::UI::CanvasText> wordCount;
    Engine::Ref<Engine::UI::CanvasText> detailsText;
    Engine::Ref<Engine::UI::CanvasText> emailText;
    Engine::Ref<Engine::UI::CanvasText> emailTips;
    Engine::Ref<Engine::UI::InputField> emailInput;
    Engine::Ref<Engine::UI::CanvasText> contentText;
    Engine::Ref<Engine::UI::CanvasText> inputDetialContent;
    Engine::Ref<Engine::UI::Dropdown> typeAndProblem;
    Engine::Ref<Engine::Transform> inputTest;
    Engine::Ref<Engine::Transform> back;
    Engine::Ref<Engine::RectTransform> content;
    FeedbackCaseSenceType caseSenceType = FeedbackCaseSenceType::StartLoading;
    FeedbackCaseType caseType = FeedbackCaseType::OtherOrUnknown;
    Engine::Vector3 startPos;
    Engine::Vector3 endPos;
    Engine::Ref<Engine::Transform> optionPanel;
    Engine::Ref<Engine::RectTransform> optionBar;
    float optionBarHeight = 0;
    Engine::Vector3 startChoosePos;
    Engine::Vector3 endChoosePos;
    Engine::Ref<Engine::Transform> optionCamera;
    Engine::Ref<Engine::Transform> optionPhotot;
    Engine::Ref<Engine::Transform> optionCancel;
    Engine::Ref<Engine::RectTransform> optionRect;
    Engine::Ref<Engine::UI::ScrollRect> fullScreenSR;
    Engine::Ref<Engine::RectTransform> fullScreenChildren;
    Engine::Ref<Engine::Transform> keyboardMask;
    Engine::Ref<Engine::Transform> submit;
    Engine::Ref<Vexa::NormalCommand> commandVexa;
    Engine::Ref<Vexa::NormalEntry> entryVexa;
    Engine::Ref<Vexa::NormalModified> modifiedVexa;

    // Opens the form as the window "FeedbackView" under the highest root.
    static void Open();

    using ViewMono::OnReset;
    using ViewMono::OnStart;
    void OnStart(const std::string& luaScriptName) override;
    void OnRefresh(const std::string& luaScriptName) override;
    void OnReset(const std::string& luaScriptName) override;

    void SetDropDown(int32_t caseTypeCode);
    static FeedbackCaseType SwitchChoose(int32_t index);
    void SetCaseSence(FeedbackCaseSenceType sence) { caseSenceType = sence; }
    // Sends the report (a success action may be empty).
    void RequestFeedback(FeedbackCaseType type, FeedbackCaseSenceType sence, const std::string& text,
                         const std::string& email, std::function<void()> successFunc,
                         const std::string& upload_key);
    void CloseFeedback();
    void SubmitAfter();
    static bool IsHaveSensitiveWord(const std::string& text);
    void PopupOption();
    void CloseOption();
    void PopOptions() { PopupOption(); }
    void SetOptionHeight(bool show, float value);
    void CameraIsActive() { SetOptionHeight(false, kOptionHeight); }
    void AddItemRequest(int num);
    void RemoveItemRequest(int num, int index);
    // The pending uploads become exactly the pictures shown, "feedback" + position + ".jpg".
    void SubmitImages(const std::vector<std::string>& paths);
    void ShowKeyboardMask(bool show);
    void HandleFullScreenSRDefaultStatus();
    void ResetFullScreenSRStatus(bool isEnable);

    // The submit button's press (the click "submitClick").
    void Submit();
    // A picture delivered by the picker.
    void OnPicture(const std::shared_ptr<PictureTexture>& picture, const std::string& path);
    // The remove button of the cell at `cellRoot`.
    void RemovePictureOf(Engine::Transform* cellRoot);
    // The e-mail check at the end of an edit.
    void CheckEmail(const std::string& address);
    void OnDescriptionChanged(const std::string& text);
    void OnDescriptionEnded(const std::string& text);

    // ---- The rules, without a form ----
    static bool IsValidEmail(std::string_view address);
    // Length in UTF-16 units of UTF-8 text.
    static int Utf16Length(std::string_view text);
    // The longest prefix of at most `units` UTF-16 units that ends between code points.
    static std::string CutToUtf16(std::string_view text, int units);

  private:
    void BindInputs();
    void SetUpGrid();
    void OnVexaCreate(Engine::Transform* cellRoot);
    void UpdateHolder(int index, Engine::Transform* cellRoot);
    void MarkLabel(Engine::UI::CanvasText* label, bool error, bool shake);
    void SendReport(const std::string& uploadKey);
    void OnClosed();
    // The form's tweens (slide, option bar, shakes), one object each.
    std::shared_ptr<TweenAnim> slide_;
    std::shared_ptr<TweenAnim> bar_;
    std::shared_ptr<TweenAnim> shakeDetails_;
    std::shared_ptr<TweenAnim> shakeEmail_;
};

void RegisterFeedbackComponents();

}  // namespace TesselFrameWork
