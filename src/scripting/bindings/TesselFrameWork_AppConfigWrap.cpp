// TesselFrameWork.AppConfig: the build constants and switches, the server
// bases, the system values of "/batch/init/" and the version rules. Every
// member is static; "New" makes an object with no use. The offer-wall key is
// the key store's value unless a script sets one. Not script-visible: the two
// signing keys, the map of system values (scripts use Get/SetSystemValue) and
// GetCDNHost (its host records have no script form).
#include <memory>
#include <string>
#include <type_traits>

#include "core/config/AppConfig.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// A static field as a script variable.
template <auto* Field>
std::remove_cvref_t<decltype(*Field)> GetField() {
    // The return type drops reference and const, so the caller gets a copy and cannot change the
    // static field through it.
    return *Field;
}
// Each field address makes its own function, which gives the binder a plain setter per field. The
// value arrives as a copy and is moved into place, so a string is not copied a second time.
template <auto* Field>
void SetField(std::remove_cvref_t<decltype(*Field)> value) {
    *Field = std::move(value);
}

// A key lookup can fail. The script then gets an empty string instead of an error, so it should
// test for empty text before using the key.
std::string GetTapjoyKey() {
    KeyText key = AppConfig::TapjoyKey();
    return key.ok() ? key.value : std::string();
}
// Hands the script's value to AppConfig, which owns it; nothing is kept here.
void SetTapjoyKey(std::string value) {
    AppConfig::set_TapjoyKey(std::move(value));
}
// Returns text by value, so a script never holds a reference into AppConfig's state.
std::string Channel() {
    return AppConfig::channel();
}
void SetChannel(std::string value) {
    AppConfig::set_channel(std::move(value));
}
// The optional is passed on as it is, which keeps "no version" distinct from an empty version
// string.
std::optional<std::string> Version() {
    return AppConfig::version();
}
void SetVersion(std::string value) {
    AppConfig::set_version(std::move(value));
}
// Despite the verb in its name, this is registered as a variable: scripts read "GetCurVer" without
// calling it.
std::optional<std::string> GetCurVer() {
    return AppConfig::GetCurVer();
}
// Var takes a getter and a setter, so assignment from a script needs this function. It passes the
// value to AppConfig's own setter and stores nothing itself.
void SetGetCurVer(const std::string& ignored) {
    AppConfig::set_GetCurVer(ignored);
}
// Like the current version, this may have no value, and the optional carries that to the binder.
std::optional<std::string> RealApkVer() {
    return AppConfig::realApkVer();
}
// Follows the same pattern as SetGetCurVer: the decision about the value is left to AppConfig's
// setter.
void SetRealApkVer(const std::string& ignored) {
    AppConfig::set_realApkVer(ignored);
}
// Asks AppConfig at each read, so the result is not cached in the binding.
std::string HttpServerHost() {
    return AppConfig::httpServerHost();
}
// Scripts reach single system values by key through here, while the map itself stays on the native
// side.
std::string GetSystemValue(const std::string& key) {
    return AppConfig::GetSystemValue(key);
}
// AppConfig takes this comparison with one or two arguments. Separate names give each form a
// single address to use as a template argument. This one passes just the new version.
bool CompareApkVersionOwn(const std::string& newVer) {
    return AppConfig::CompareApkVersion(newVer);
}
// The two-argument form, where the script supplies both versions. The order is new first, then
// old; swapping them changes the question asked.
bool CompareApkVersionOf(const std::string& newVer, const std::string& oldVer) {
    return AppConfig::CompareApkVersion(newVer, oldVer);
}
bool CompareApkResVersion(const std::string& newVer, const std::string& oldVer) {
    return AppConfig::CompareApkResVersion(newVer, oldVer);
}
// The flag goes through unchanged. Registration pairs this function with the value false through
// Form.
bool CompareResVersion(const std::string& newVersion, const std::string& oldVersion, bool toBiger) {
    return AppConfig::CompareResVersion(newVersion, oldVersion, toBiger);
}
// Reads the static field at the time of the call. With no setter beside it, scripts can see the
// operator but not replace it.
AppConfig::Operator Operator() {
    return AppConfig::mOperator;
}
// This and the getters below return std::string by value, which gives the binder one text type and
// the script its own copy. They are registered as read-only.
std::string ChapterVersion() {
    return AppConfig::chapterVersion;
}
std::string ApkVersion() {
    return AppConfig::apkVersion;
}
// Exposes the host text for reading; a script cannot redirect it by assigning to this name.
std::string HttpHost() {
    return AppConfig::HTTP_HOST;
}
std::string AuditCdnHost() {
    return AppConfig::AUDIT_CDN_HOST;
}
std::string AppID() {
    return AppConfig::AppID;
}

}  // namespace

// Must run on a Lua state before its scripts use AppConfig. The quoted names are the script
// interface, so keep their exact spelling, including "useEnctypt" and "auditRequesHeader", or
// existing scripts will no longer find them.
void TesselFrameWork_AppConfigWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = AppConfig;
    // The entry kind sets what a script may do: Var pairs a getter with a setter, and ReadOnly has
    // a getter alone. Const is handed the value of apkVersionCode during registration instead of a
    // function to call. CompareApkVersion lists both of its forms under one script name, so a new
    // form belongs in that same Overloads call.
    ClassBinder<C>(L, "AppConfig")
        .Constructors(Form<kMakeShared<C>>())
        .Function<&C::IsEnterHall>("IsEnterHall")
        .Function<&C::IsEnterChapter>("IsEnterChapter")
        .Function<&GetSystemValue>("GetSystemValue")
        .Function<&C::SetSystemValue>("SetSystemValue")
        .Function<&C::SetHttpServerUrl>("SetHttpServerUrl")
        .Function<&C::GetHttpServerUrl>("GetHttpServerUrl")
        .Function<&C::GetPublicServerHttpUrl>("GetPublicServerHttpUrl")
        .Function<&C::GetH5FeedbackHttpUrl>("GetH5FeedbackHttpUrl")
        .Function<&C::GetAPIAddress>("GetAPIAddress")
        .Function<&C::GetPublicServerAPIAddress>("GetPublicServerAPIAddress")
        .Function<&C::GetResourceServerUrl>("GetResourceServerUrl")
        .Overloads("CompareApkVersion", Form<&CompareApkVersionOf>(), Form<&CompareApkVersionOwn>())
        .Function<&CompareApkResVersion>("CompareApkResVersion")
        .Overloads("CompareResVersion", Form<&CompareResVersion>(false))
        .Function<&C::IsEditorModel>("IsEditorModel")
        .Function<&C::IsLuaEditorModel>("IsLuaEditorModel")
        .Function<&C::IsAppProject>("IsAppProject")
        .Function<&C::IsDebuggerModel>("IsDebuggerModel")
        .Function<&C::GetCurrentPlatformAbTitle>("GetCurrentPlatformAbTitle")
        .Function<&C::GetTranslateUrl>("GetTranslateUrl")
        .Function<&C::IsOfficalPackage>("IsOfficalPackage")
        .Function<&C::IsAuditPackage>("IsAuditPackage")
        .Function<&C::IsAPIGrayPackage>("IsAPIGrayPackage")
        .Function<&C::IsTestPackage>("IsTestPackage")
        .Function<&C::IsIntranPackage>("IsIntranPackage")
        .Function<&C::IsGM>("IsGM")
        .Function<&C::SetCurServer>("SetCurServer")
        .Function<&C::GetCurServer>("GetCurServer")
        .Function<&C::SetAuditHeaderSwitch>("SetAuditHeaderSwitch")
        .Var<&GetField<&C::useLZip>, &SetField<&C::useLZip>>("useLZip")
        .Var<&GetField<&C::useEnctypt>, &SetField<&C::useEnctypt>>("useEnctypt")
        .ReadOnly<&Operator>("mOperator")
        .Const("apkVersionCode", C::apkVersionCode)
        .ReadOnly<&ChapterVersion>("chapterVersion")
        .ReadOnly<&ApkVersion>("apkVersion")
        .Var<&GetField<&C::CdnMinSpeed>, &SetField<&C::CdnMinSpeed>>("CdnMinSpeed")
        .Var<&GetField<&C::AppLuaTimes>, &SetField<&C::AppLuaTimes>>("AppLuaTimes")
        .ReadOnly<&HttpHost>("HTTP_HOST")
        .Var<&GetField<&C::RES_MD5_VERIFY>, &SetField<&C::RES_MD5_VERIFY>>("RES_MD5_VERIFY")
        .Var<&GetField<&C::area>, &SetField<&C::area>>("area")
        .Var<&GetField<&C::auditRequesHeader>, &SetField<&C::auditRequesHeader>>("auditRequesHeader")
        .Var<&GetField<&C::OFFICAL_TO_AUDIT>, &SetField<&C::OFFICAL_TO_AUDIT>>("OFFICAL_TO_AUDIT")
        .ReadOnly<&AuditCdnHost>("AUDIT_CDN_HOST")
        .Var<&GetField<&C::artCurServerPort>, &SetField<&C::artCurServerPort>>("artCurServerPort")
        .ReadOnly<&HttpServerHost>("httpServerHost")
        .Var<&Channel, &SetChannel>("channel")
        .Var<&GetTapjoyKey, &SetTapjoyKey>("TapjoyKey")
        .Var<&GetCurVer, &SetGetCurVer>("GetCurVer")
        .Var<&RealApkVer, &SetRealApkVer>("realApkVer")
        .Var<&Version, &SetVersion>("version")
        .ReadOnly<&C::AreaInt>("AreaInt")
        .ReadOnly<&C::PackageName>("PackageName")
        .ReadOnly<&AppID>("AppID");
}

}  // namespace TesselFrameWork
