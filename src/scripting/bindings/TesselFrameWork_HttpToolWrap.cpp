// TesselFrameWork.HttpTool: signed requests to the game and feedback servers,
// removal by page or URL, the server race, header sets and addresses.
//
// Request data is any script value (ParamValueScript.h). Header sets come
// back as tables of name to value; tables given as header sets are read as
// such. Files are tables: name to bytes, or a list of {param_name, files}
// groups; an upload type is its number (2001, 2003, 2004, 3001), anything else
// is a script error. `Get` and `Post` accept their arguments and do nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "net/HttpTool.h"
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Errors.h"
#include "scripting/bindings/ParamValueScript.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Header fields as scripts see them: a table of name to value.
struct ScriptHeaders {
    // A type of its own lets header sets have the Convert specialisation below, whatever
    // conversion the underlying container would get.
    HeaderMap fields;
};

}  // namespace TesselFrameWork

namespace Engine::Binding {

// Has to stand before the wrappers are bound, because a template specialisation must be declared
// before the first use that would instantiate it.
template <>
struct Convert<TesselFrameWork::ScriptHeaders> {
    // Nil counts as a match, in step with Check, which turns nil into an empty header set.
    static bool Test(lua_State* L, int idx) { return lua_istable(L, idx) || lua_isnil(L, idx); }
    // Reads a table into an ordered list of fields. Nil gives no fields, and a value that is
    // neither nil nor a table is an argument error. The stack is left as it was found.
    static TesselFrameWork::ScriptHeaders Check(lua_State* L, int idx) {
        TesselFrameWork::ScriptHeaders headers;
        // A negative index counts from the top of the stack, which moves once the loop pushes keys
        // and values, so it is made absolute first. With five values on the stack, -1 becomes 5 -
        // 1 + 1 = 5.
        idx = (idx > 0 ? idx : lua_gettop(L) + idx + 1);
        if (lua_isnil(L, idx))
            return headers;
        if (!lua_istable(L, idx))
            ThrowArgError(L, idx, "table");
        // lua_next visits keys in no fixed order, so the fields are gathered in a map and the
        // result follows CultureLess, not the table's traversal. Names that CultureLess holds
        // equal share one entry, and the one visited last sets its value.
        std::map<std::string, std::string, TesselFrameWork::CultureLess> sorted;
        // A nil key tells lua_next to start from the first pair. Each step then leaves the key at
        // -2 and the value at -1.
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            // Pairs other than a string key with a string or number value are skipped without an
            // error, for example a boolean value. Testing the key's type first also keeps
            // lua_tostring away from number keys, which it would convert in place and so upset
            // lua_next.
            if (lua_type(L, -2) == LUA_TSTRING &&
                (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)) {
                // lua_tostring changes a number into a string in the stack slot itself, so it
                // works on a copy. With the copy on top the key has moved from -2 to -3. A value
                // of 5 is stored as the text 5.
                lua_pushvalue(L, -1);
                sorted[lua_tostring(L, -3)] = lua_tostring(L, -1);
                lua_pop(L, 1);
            }
            // Removes the value but leaves the key, which lua_next needs to find the following
            // pair.
            lua_pop(L, 1);
        }
        headers.fields.assign(sorted.begin(), sorted.end());
        return headers;
    }
    // Leaves one new table on the stack. A Lua table keeps no order, so the order of the fields is
    // lost here, and of two fields with the same name the later one remains.
    static void Push(lua_State* L, const TesselFrameWork::ScriptHeaders& headers) {
        lua_createtable(L, 0, static_cast<int>(headers.fields.size()));
        for (const auto& [name, value] : headers.fields) {
            // The length is passed along, so a value containing a zero byte is not cut short.
            // lua_setfield then pops the value, which leaves the table on top for the next field.
            lua_pushlstring(L, value.data(), value.size());
            lua_setfield(L, -2, name.c_str());
        }
    }
};

}  // namespace Engine::Binding

namespace TesselFrameWork {

namespace {

using Action = std::function<void()>;
using Token = std::optional<std::string>;

// The script value is first written out as text and the parameters are then read back from that
// text; only the params part of the result is kept. The header and signature wrappers below share
// this path.
BusinessData ToParams(const ParamValue& data) {
    return ReadParams(ParamText(data)).params;
}

// Lists the parameters in the order scripts pass them. Callbacks, data and token are taken by
// value and moved on, so they must not be used after the call below.
void NewGet(const std::string& api, HttpSuccessCallback success, HttpFailedCallback error, bool showCircle,
            bool showError, ParamValue data, Token token, int32_t maxRetryNum, bool allowRemove,
            Action cancel, bool removeCanDoCallback) {
    HttpTool::NewGet(api, std::move(success), std::move(error), showCircle, showError, std::move(data),
                     std::move(token), maxRetryNum, allowRemove, std::move(cancel), removeCanDoCallback);
}

// Compared with NewGet, gzip and retryData come in between allowRemove and cancel. allowRemove and
// gzip are neighbouring bools, so swapping them would still compile; keep the order equal to that
// of HttpTool::NewPost and of the defaults in Register.
void NewPost(const std::string& api, HttpSuccessCallback success, HttpFailedCallback error, bool showCircle,
             bool showError, ParamValue data, Token token, int32_t maxRetryNum, bool allowRemove, bool gzip,
             ParamValue retryData, Action cancel, bool removeCanDoCallback) {
    HttpTool::NewPost(api, std::move(success), std::move(error), showCircle, showError, std::move(data),
                      std::move(token), maxRetryNum, allowRemove, gzip, std::move(retryData),
                      std::move(cancel), removeCanDoCallback);
}

// The upload kind must be one of its four values.
UploadType CheckUploadType(int32_t value) {
    // A cast alone would accept any number, so the value is compared with the enumerators. 2001
    // comes back as its upload type, while 2002 reaches the default branch and raises a script
    // error.
    switch (value) {
        case static_cast<int32_t>(UploadType::Head):
        case static_cast<int32_t>(UploadType::Report):
        case static_cast<int32_t>(UploadType::Resources):
        case static_cast<int32_t>(UploadType::Feedback):
            return static_cast<UploadType>(value);
        default:
            throw Engine::Binding::ScriptError("NewUpload: not an upload type: " + std::to_string(value));
    }
}

// Files as a table of file name to bytes (strings).
UploadFileMap FileMap(const ParamValue& files, const char* member) {
    // Nil gives an empty map, so a call without files is allowed. The member argument serves only
    // to name the script function in the error text.
    UploadFileMap bytes;
    if (files.IsNull())
        return bytes;
    if (files.kind != ParamValue::Kind::Map)
        throw Engine::Binding::ScriptError(std::string(member) +
                                           ": the files are not a table of name to bytes");
    // One entry that is not a string fails the whole table. The map is local, so the throw
    // discards the entries read so far.
    for (const auto& [name, value] : files.map) {
        if (value.kind != ParamValue::Kind::Text)
            throw Engine::Binding::ScriptError(std::string(member) + ": the bytes of " + name +
                                               " are not a string");
        bytes[name] = value.text;
    }
    return bytes;
}

// File groups as a list of {param_name = field, files = {name = bytes}}.
std::vector<HttpFileParam> FileGroups(const ParamValue& groups, const char* member) {
    // Nil gives no groups. A table of any other kind than a list is refused, so even a single
    // group has to be wrapped in a list.
    std::vector<HttpFileParam> out;
    if (groups.IsNull())
        return out;
    if (groups.kind != ParamValue::Kind::List)
        throw Engine::Binding::ScriptError(std::string(member) + ": the files are not a list of file groups");
    for (const auto& group : groups.list) {
        HttpFileParam param;
        // Keys other than these two are ignored, and a missing key leaves its field at the
        // default. A group with param_name "img" and files holding "a.png" becomes one
        // HttpFileParam with the field img and one file.
        for (const auto& [name, value] : group.map) {
            if (name == "param_name")
                param.param_name = value.ToText();
            else if (name == "files")
                param.files = FileMap(value, member);
        }
        out.push_back(std::move(param));
    }
    return out;
}

// Runs the same check as CheckUploadType, for the functions whose type a script may leave out.
// Register fills in 2001 in that case, so the value that arrives here is already a number.
UploadType OptionalUploadType(int32_t value) {
    return CheckUploadType(value);
}

// Unlike the other uploads it takes no address and no display flags, its type has no default, and
// its error callback receives no arguments.
void NewUpload(ParamValue files, int32_t type, ParamValue bodyData, HttpSuccessCallback success, Action error,
               Token token, Action cancel, bool removeCanDoCallback) {
    // The files and the type are converted while the arguments are evaluated, so a bad table or
    // type raises its script error before HttpTool is entered and no upload starts.
    HttpTool::NewUpload(FileMap(files, "NewUpload"), CheckUploadType(type), std::move(bodyData),
                        std::move(success), std::move(error), std::move(token), std::move(cancel),
                        removeCanDoCallback);
}

using UploadError = std::function<void(int32_t, const std::string&)>;

// Takes one flat table of file name to bytes, where UploadFiles takes groups. The error callback
// receives a number and a text, unlike the one of NewUpload.
void Upload(const std::string& api, HttpSuccessCallback success, UploadError error, bool showCircle,
            bool showError, ParamValue files, ParamValue data, Token token, Action func, float loopSucDelay,
            int32_t type, bool needRemove) {
    HttpTool::Upload(api, std::move(success), std::move(error), showCircle, showError,
                     FileMap(files, "Upload"), std::move(data), std::move(token), std::move(func),
                     loopSucDelay, OptionalUploadType(type), needRemove);
}

// Has the same parameters in the same order as Upload; the files argument alone is read
// differently, as a list of groups through FileGroups.
void UploadFiles(const std::string& api, HttpSuccessCallback success, UploadError error, bool showCircle,
                 bool showError, ParamValue files, ParamValue data, Token token, Action func,
                 float loopSucDelay, int32_t type, bool needRemove) {
    HttpTool::UploadFiles(api, std::move(success), std::move(error), showCircle, showError,
                          FileGroups(files, "UploadFiles"), std::move(data), std::move(token),
                          std::move(func), loopSucDelay, OptionalUploadType(type), needRemove);
}

// The type follows the token directly here, whereas in Upload and UploadFiles it comes after func
// and loopSucDelay. Scripts pass arguments by position, so a call can't be moved from one function
// to the other unchanged.
void NewUploadFiles(const std::string& api, HttpSuccessCallback success, UploadError error, bool showCircle,
                    bool showError, ParamValue files, ParamValue data, Token token, int32_t type,
                    int32_t maxRetryNum, bool allowRemove, bool gzip, ParamValue retryData, Action cancel,
                    bool removeCanDoCallback) {
    HttpTool::NewUploadFiles(api, std::move(success), std::move(error), showCircle, showError,
                             FileGroups(files, "NewUploadFiles"), std::move(data), std::move(token),
                             OptionalUploadType(type), maxRetryNum, allowRemove, gzip, std::move(retryData),
                             std::move(cancel), removeCanDoCallback);
}

// The older forms: every argument accepted, nothing sent.
void Get(const std::string&, HttpSuccessCallback, HttpFailedCallback, bool, bool, ParamValue, Token, Action,
         float, bool, bool, bool, int32_t) {}
// With empty bodies here and in Get, neither the success nor the error callback is called, so a
// script must not wait for one.
void Post(const std::string&, HttpSuccessCallback, HttpFailedCallback, bool, bool, ParamValue, Token, Action,
          float, bool, bool, bool, ParamValue, bool, bool, int32_t) {}

ScriptHeaders GetRequestHeaders(ParamValue data, const std::string& contentType, Token token, bool gzip) {
    // HttpTool takes the parameters by pointer, so they need a named local that lives until the
    // call has returned.
    const BusinessData params = ToParams(data);
    return {HttpTool::GetRequestHeaders(&params, contentType, token, gzip)};
}
// Works like GetRequestHeaders, but has no token or gzip to pass.
ScriptHeaders GetFeedbackRequestHeader(ParamValue data, const std::string& contentType) {
    const BusinessData params = ToParams(data);
    return {HttpTool::GetFeedbackRequestHeader(&params, contentType)};
}
ScriptHeaders GetEditorPingRequestHeaders() {
    return {HttpTool::GetEditorPingRequestHeaders()};
}
// The headers arrive through Convert, so their fields are already ordered by CultureLess however
// the script built its table. The interface data goes through ToParams, as it does for the header
// functions.
std::string GetPublicServerSignature(ScriptHeaders headerData, ParamValue interfaceData,
                                     const std::string& key) {
    const BusinessData params = ToParams(interfaceData);
    return HttpTool::GetPublicServerSignature(headerData.fields, &params, key);
}
bool IsNumeric(ParamValue value) {
    return value.IsNumeric();
}
// Register supplies an empty function for fail when the script leaves it out.
void GetServerAddress(std::vector<std::string> urls, std::function<void(const std::string&)> success,
                      const std::string& ping, Action fail) {
    HttpTool::GetServerAddress(urls, std::move(success), ping, std::move(fail));
}
// Hands over the script value itself, not the parameters that ToParams would read from it.
std::string GetIntegralURL(const std::string& api, ParamValue data, bool post) {
    return HttpTool::GetIntegralURL(api, data, post);
}

// HttpTool exposes this state through a pair of functions; Open and SetOpen give the binder a
// getter and a setter, so scripts see a plain field.
bool Open() {
    return HttpTool::open();
}
void SetOpen(bool value) {
    HttpTool::set_open(value);
}
// Returns a copy, so a script that keeps the old callback can still call it or put it back after
// the slot has been changed.
Action RequestFailCallback() {
    return HttpTool::requestFailCallback;
}
// There is one static slot for the whole client: a write replaces the earlier callback and does
// not add to it.
void SetRequestFailCallback(Action callback) {
    HttpTool::requestFailCallback = std::move(callback);
}

}  // namespace

void TesselFrameWork_HttpToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The values in a Form fill the last parameters of its function, so they must match them in
    // number, type and order. The six values of NewGet cover data to removeCanDoCallback, which
    // leaves the first five arguments required; NewUpload has two, for cancel and
    // removeCanDoCallback. A parameter added at the end of a wrapper needs a value here too, or
    // the existing defaults shift by one place.
    StaticLibraryBinder(L, typeid(HttpTool), "HttpTool")
        .Function<&HttpTool::DisposeAllReq>("DisposeAllReq")
        .Overloads("RemoveKeepingQueue", Form<&HttpTool::RemoveKeepingQueue>(false))
        .Function<&HttpTool::ActivelyRemoveRequest>("ActivelyRemoveRequest")
        .Overloads("Get", Form<&Get>(ParamValue(), Token(), Action(), 0.0f, false, false, false, int32_t{0}))
        .Overloads("NewGet", Form<&NewGet>(ParamValue(), Token(), int32_t{0}, true, Action(), false))
        .Overloads("Post", Form<&Post>(ParamValue(), Token(), Action(), 0.0f, false, false, false,
                                       ParamValue(), false, false, int32_t{0}))
        .Overloads("NewPost", Form<&NewPost>(ParamValue(), Token(), int32_t{0}, true, false, ParamValue(),
                                             Action(), false))
        .Overloads("UploadFiles",
                   Form<&UploadFiles>(ParamValue(), Token(), Action(), 0.0f, int32_t{2001}, false))
        .Overloads("Upload", Form<&Upload>(ParamValue(), Token(), Action(), 0.0f, int32_t{2001}, false))
        .Overloads("NewUpload", Form<&NewUpload>(Action(), false))
        .Overloads("NewUploadFiles", Form<&NewUploadFiles>(ParamValue(), Token(), int32_t{2001}, int32_t{0},
                                                           true, false, ParamValue(), Action(), false))
        .Function<&GetRequestHeaders>("GetRequestHeaders")
        .Function<&GetFeedbackRequestHeader>("GetFeedbackRequestHeader")
        .Function<&GetEditorPingRequestHeaders>("GetEditorPingRequestHeaders")
        .Function<&GetPublicServerSignature>("GetPublicServerSignature")
        .Function<&IsNumeric>("IsNumeric")
        .Overloads("GetServerAddress", Form<&GetServerAddress>(Action()))
        .Function<&HttpTool::GetMD5DeviceUniqueIdentifier>("GetMD5DeviceUniqueIdentifier")
        .Function<&HttpTool::CheckCloseCircleView>("CheckCloseCircleView")
        .Function<&GetIntegralURL>("GetIntegralURL")
        .Var<&Open, &SetOpen>("open")
        .Var<&RequestFailCallback, &SetRequestFailCallback>("requestFailCallback");
}

}  // namespace TesselFrameWork
