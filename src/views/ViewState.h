// One full-screen view as a state of the start-up machine: its resource key,
// the loaded view and the back stack (top = the view state to go back to).
// Entering forward from a view state L pushes L and adds L's own back entries
// to allView; entering back from L pops this state off L's stack and empties
// L's allView. The view manager's changeType decides how a leave fades. The
// back stack holds its entries weakly: the machine's node owns the states.
// Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/fsm/State.h"
#include "platform/scene/Ref.h"
#include "views/ViewTypes.h"

namespace TesselFrameWork {

class ViewMono;

class ViewState : public State {
  public:
    using Callback = std::function<void()>;

    // The state `name` of `node` (registered when the name is free) loading `resKey`.
    static std::shared_ptr<ViewState> Create(const std::string& resKey, const std::string& name,
                                             const std::shared_ptr<NodeState>& node);
    // The node's "Entry" state, followed by a plain state named from `name`
    // (the default "New State " gains the node's state count).
    static std::shared_ptr<ViewState> CreateEntry(const std::string& resKey,
                                                  const std::shared_ptr<NodeState>& node,
                                                  const std::string& name = DEFINE_ELEMENT_NAME);

    Engine::Ref<ViewMono> view;
    bool popHideBack = false;
    bool s_isBacking = false;
    std::string viewKey;
    ChangeType changeType = ChangeType::Trans;
    std::vector<std::weak_ptr<ViewState>> viewStack;
    std::vector<std::weak_ptr<ViewState>> allView;

    void OnStateEnter(const Ptr& lastState, FSMCallback callback) override;
    void OnStateLeave(const Ptr& nextState, FSMCallback finishLeave) override;
    void Finish() override;
    void OnReset() override { viewStack.clear(); }

    std::shared_ptr<ViewState> GetBackViewState() const;
    std::shared_ptr<ViewState> backViewState() const { return GetBackViewState(); }

    // Loads (or reuses) the view with its start hooks, keeps it, then calls back.
    void LoadViewMono(const Callback& callback);
    // The same without start; then OnAwake once; then the callback.
    void PreLoadViewMono(const Callback& callback);
    void FadeIn(const Callback& callback);
    void FadeOut(const Callback& callback);
    void FadeInStateView(FSMCallback completion);
    void FadeOutStateView(const Callback& callback = {});
    void FadeOutSubStateViews(const Callback& callback = {});
    void HideBack(bool hide);
    void ShowBack();

    // The loaded view, or null (also when it was destroyed).
    ViewMono* View() const;
};

}  // namespace TesselFrameWork
