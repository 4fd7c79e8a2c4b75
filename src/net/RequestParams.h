// Request parameters: the value tree a caller's data is read into, the sorted
// parameter map (`businessData`), and the texts made of it: the JSON text, the
// GET query, the signing texts and the upload form fields.
//
// A caller's data is JSON text, or a value written as JSON first. Reading it
// keeps integers as integers and other numbers as floating point; `null` is an
// absent value. Outside text that is not JSON, not an object or nested deeper
// than the readers allow reads as no parameters (with the reason).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/ParamOrder.h"

namespace TesselFrameWork {

struct ParamValue {
    enum class Kind { Null, Bool, Int, UInt, Double, Text, List, Map };

    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double number = 0;
    std::string text;
    std::vector<ParamValue> list;
    // Members in their order (JSON objects inside lists, script tables).
    std::vector<std::pair<std::string, ParamValue>> map;

    // Out of line: the members hold ParamValue itself.
    ParamValue();
    ~ParamValue();
    ParamValue(const ParamValue&);
    ParamValue(ParamValue&&) noexcept;
    ParamValue& operator=(const ParamValue&);
    ParamValue& operator=(ParamValue&&) noexcept;

    static ParamValue Null();
    static ParamValue Bool(bool v);
    static ParamValue Int(int64_t v);
    static ParamValue UInt(uint64_t v);
    static ParamValue Double(double v);
    static ParamValue Text(std::string v);
    static ParamValue List(std::vector<ParamValue> items);
    static ParamValue Map(std::vector<std::pair<std::string, ParamValue>> members);

    bool IsNull() const { return kind == Kind::Null; }
    // Every number kind (what the signature signs besides texts).
    bool IsNumeric() const { return kind == Kind::Int || kind == Kind::UInt || kind == Kind::Double; }
    // The default text form: integers as decimal digits, other numbers in their
    // shortest exact form, booleans "True" / "False", texts as they are, an
    // absent value "", lists and maps as JSON.
    std::string ToText() const;
    // The value as compact JSON.
    std::string ToJson() const;
};

// The sorted parameter map of a request.
using BusinessData = std::map<std::string, ParamValue, CultureLess>;

// A number's text form in requests: integral values as plain digits, others
// in the shortest form that reads back exactly ("0.5", "1e+30").
std::string NumberText(double value);

struct ParamsRead {
    BusinessData params;
    std::string error;  // why the text gave no parameters ("" when it was empty or read)
};

// The parameter text of a caller's data: the text itself, the JSON of another
// value, "" for none.
std::string ParamText(const ParamValue& data);
// The parameter text read as a JSON object into the sorted map.
ParamsRead ReadParams(std::string_view json);
// Any JSON text as a value tree; none (with the reason) when it does not read.
std::optional<ParamValue> ReadJsonValue(std::string_view json, std::string* error = nullptr);

// The GET query (without "?"), in key order: "k=v" pairs, list items as
// "k[]=v", maps inside lists as "k[j][m]=v". Names and values are
// percent-encoded (RFC 3986 unreserved characters and the brackets kept), so
// the server receives exactly these pairs.
std::string BuildQuery(const BusinessData& params);
// The percent-encoding of BuildQuery.
std::string PercentEncode(std::string_view text);

// The full address of GetIntegralURL's GET form: "k=v" per value and per list
// item (no brackets, maps in lists not expanded), nothing escaped.
std::string BuildPlainQuery(const BusinessData& params);

// Form fields of an upload, in key order (see the request manager).
std::vector<std::pair<std::string, std::string>> BuildFormFields(const BusinessData& params);

}  // namespace TesselFrameWork
