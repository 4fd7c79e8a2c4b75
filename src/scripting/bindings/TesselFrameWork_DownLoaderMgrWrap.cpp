// TesselFrameWork.DownLoaderMgr: the download queue, its limits and flags, and
// the MD5 side files. Scripts have no download jobs: AddDownLoadQueue with nil
// only pumps the queues.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "resources/download/DownLoaderMgr.h"
#include "scripting/bindings/MemberHandle.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using S = DownLoaderMgr;

// Leaves the callback out, so the C++ method's own default applies. The chained form below is
// chosen by its third argument.
void SetStateOn(S* self, const std::string& localPath, bool showError) {
    self->SetState(localPath, showError);
}
void SetStateChained(S* self, const std::string& localPath, bool showError, std::function<void()> callback) {
    self->SetState(localPath, showError, std::move(callback));
}
// Calls the queue function with no job, which makes the queues move on without adding anything.
void Pump(S* self) {
    self->AddDownLoadQueue();
}
// Turns the plain pointer back into a shared one, so the queue shares ownership with the existing
// owners. A job must already be held by a shared_ptr, or shared_from_this throws; a null job is
// passed on as an empty pointer and takes no such step.
void PumpWith(S* self, DownLoader* job) {
    self->AddDownLoadQueue(job ? job->shared_from_this() : nullptr);
}
// localPath and fileLength are non-const references, so the check can change both and its outcome
// is more than the returned bool. realPath falls back to true.
bool IsDownLoad(std::string& localPath, const std::string& serverMd5, int64_t& fileLength, bool realPath) {
    return S::IsDownLoad(localPath, serverMd5, fileLength, realPath);
}
// MAX_COUNT and DEFAULT_COUNT are static members, so they are bound through pairs of plain
// functions instead of member pointers.
int32_t MaxCount() {
    return S::MAX_COUNT;
}
// The value is stored as given, with no range check, and applies to the whole class instead of one
// manager.
void SetMaxCount(int32_t value) {
    S::MAX_COUNT = value;
}
int32_t DefaultCount() {
    return S::DEFAULT_COUNT;
}
void SetDefaultCount(int32_t value) {
    S::DEFAULT_COUNT = value;
}

}  // namespace

// Binds the queue as a component class. historyTasks goes through VarGlue with the MemberHandle
// functions, unlike the other fields, which use Var.
void TesselFrameWork_DownLoaderMgrWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // AddSpareUrl uses 10 when its last argument is left out.
    ClassBinder<S, Engine::Component>(L, "DownLoaderMgr")
        .Overloads("AddSpareUrl", Form<&S::AddSpareUrl>(int32_t{10}))
        .Function<&S::SetMaxConn>("SetMaxConn")
        .Function<&S::IsDownloading>("IsDownloading")
        .Overloads("SetState", Form<&SetStateOn>(), Form<&SetStateChained>())
        .Overloads("AddDownLoadQueue", Form<&Pump>(), Form<&PumpWith>())
        .Function<&S::GetDownloadingCount>("GetDownloadingCount")
        .Function<&S::ClearDownload>("ClearDownload")
        .Function<&S::ClearShowErrorDownload>("ClearShowErrorDownload")
        .Function<&S::WriteMd5>("WriteMd5")
        .Function<&S::GetMd5Path>("GetMd5Path")
        .Overloads("IsDownLoad", Form<&IsDownLoad>(true))
        .Function<&S::IsHasDownload>("IsHasDownload")
        .Function<&S::IsHasShowErrorDownload>("IsHasShowErrorDownload")
        .Function<&S::UpdateDownloadSpeed>("UpdateDownloadSpeed")
        .Function<&S::update>("update")
        .Var<&S::maxWeightUrl>("maxWeightUrl")
        .Var<&S::downloadFailCallback>("downloadFailCallback")
        .Var<&MaxCount, &SetMaxCount>("MAX_COUNT")
        .Var<&DefaultCount, &SetDefaultCount>("DEFAULT_COUNT")
        .VarGlue("historyTasks", &MemberHandleGetter<&S::historyTasks>,
                 &MemberHandleSetter<&S::historyTasks>);
}

}  // namespace TesselFrameWork
