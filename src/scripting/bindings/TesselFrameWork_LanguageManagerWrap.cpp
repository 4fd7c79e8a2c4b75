// TesselFrameWork.LanguageManager: the chosen language, the open languages,
// the built-in texts and the language pack; the shared object is
// Singleton_TesselFrameWork_LanguageManager.Instance, and "New" makes an
// independent one the framework never reads.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/language/LanguageManager.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/MemberHandle.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using M = LanguageManager;

// Takes the callback by value and moves it into the manager's method, so the wrapper keeps no copy
// of it.
void BackgroundDownload(M* self, const std::string& url, const std::string& md5,
                        std::function<void()> callback) {
    self->BackgroundDownload(url, md5, std::move(callback));
}
// The optional keeps a call without a list distinct from a call with an empty list; both are
// handed on unchanged, and the manager decides what they mean.
void RequirLanguages(M* self, const std::optional<std::vector<std::string>>& filesPath) {
    self->RequirLanguages(filesPath);
}

}  // namespace

void TesselFrameWork_LanguageManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // language is bound as ReadOnly, so scripts can read it but not assign it, unlike language_Key
    // and isRequired. openLanguages goes through the member-handle getter and setter in place of a
    // plain Var. Objects from the constructor are held by shared_ptr, apart from the singleton's
    // instance.
    ClassBinder<M, Singleton<M>>(L, "LanguageManager")
        .Constructors(Form<kMakeShared<M>>())
        .Function<&M::GetLanguageName>("GetLanguageName")
        .Function<&BackgroundDownload>("BackgroundDownload")
        .Function<&M::GetLanguage>("GetLanguage")
        .Function<&M::SaveLanguage>("SaveLanguage")
        .Function<&M::ChangeLanguage>("ChangeLanguage")
        .Function<&RequirLanguages>("RequirLanguages")
        .Function<&M::InitLags>("InitLags")
        .Function<&M::GetLag>("GetLag")
        .Function<&M::OpenLanguage>("OpenLanguage")
        .Function<&M::GetOpenCount>("GetOpenCount")
        .Var<&M::language_Key>("language_Key")
        .Var<&M::isRequired>("isRequired")
        .VarGlue("openLanguages", &MemberHandleGetter<&M::openLanguages>,
                 &MemberHandleSetter<&M::openLanguages>)
        .ReadOnly<&M::language>("language");
}

}  // namespace TesselFrameWork
