// The desk-side half of the binary animation record: JSON animation to bytes.
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "characters/records/SpineUtil.h"
#include "characters/runtime/SpineException.h"

namespace TesselFrameWork {

using Spine::JsonValue;
using Spine::SpineException;

namespace {

// Being [[noreturn]], it lets callers check a value's kind and then read straight on: the code
// after the check can count on the right kind without a return of its own.
[[noreturn]] void WrongKind(std::string_view name, const char* expected) {
    throw SpineException("Animation JSON: \"" + std::string(name) + "\" must be " + expected);
}

// A map that isn't an object counts as having no members instead of raising an error. A frame
// given as the bare number 5 therefore gets time 0 and the defaults of its optional members, while
// a required one such as an event's "name" still throws.
const JsonValue* Member(const JsonValue& map, std::string_view name) {
    return map.IsObject() ? map.Get(name) : nullptr;
}

// The member as an object, or null when absent or of another kind.
const JsonValue* ObjectMember(const JsonValue& map, std::string_view name) {
    const JsonValue* value = Member(map, name);
    return value && value->IsObject() ? value : nullptr;
}

// Null stands for both "absent" and "of another kind". A caller that must tell the two apart has
// to ask Member as well, as the draw-order code does for "offsets".
const JsonValue* ListMember(const JsonValue& map, std::string_view name) {
    const JsonValue* value = Member(map, name);
    return value && value->IsArray() ? value : nullptr;
}

// Returns a reference into the JSON tree, not a copy, so the tree must stay alive and unchanged
// while the frames are walked. An empty list is valid and leads to a key count of 0.
const std::vector<JsonValue>& Frames(const JsonValue& timeline, std::string_view name) {
    if (!timeline.IsArray())
        WrongKind(name, "a list of frames");
    return timeline.array;
}

// Counts are stored as int32, so a size past INT32_MAX is refused here; the cast alone would turn
// it into a wrong count.
int32_t Count(size_t n) {
    if (n > static_cast<size_t>(INT32_MAX))
        throw SpineException("Animation JSON: too many entries");
    return static_cast<int32_t>(n);
}

// The range is tested before the cast because converting an out-of-range float to int32_t is
// undefined. The condition is negated so that NaN, for which both comparisons are false, is
// rejected too. The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
int32_t Truncate(float value, std::string_view name) {
    if (!(value > -2147483649.0f && value < 2147483648.0f))
        throw SpineException("Animation JSON: \"" + std::string(name) + "\" is not an int32");
    return static_cast<int32_t>(std::trunc(value));
}

// Writes every frame's time and tracks the key-time limit.
class RecordWriter {
  public:
    explicit RecordWriter(DataWriter& dw) : dw(dw) {}

    void Time(const JsonValue& frame) {
        const float time = SpineUtil::GetFloat(frame, "time", 0);
        // A time equal to the limit already counts as too late, and the negated test also catches
        // NaN. The key is written all the same; only the flag changes, so the result shows up at
        // the end of the record.
        if (!(time < SpineUtil::ANIMATION_TIME_OUT))
            inTime = false;
        dw.WriteFloat(time);
    }
    // Each frame: its time, then what values writes, then its curve unless
    // it is the last.
    template <class Values>
    void Keys(const std::vector<JsonValue>& frames, Values&& values) {
        for (size_t i = 0; i < frames.size(); ++i) {
            Time(frames[i]);
            values(frames[i]);
            // A curve describes the way from one key to the next, so three frames give two curves
            // and a single frame gives none. A "curve" member on the last frame is not looked at.
            if (i + 1 < frames.size())
                SpineUtil::WriteCurve(dw, frames[i]);
        }
    }

    DataWriter& dw;
    // Nothing sets this back to true, so one late key anywhere in the record makes
    // SaveAnimationToBytes return false.
    bool inTime = true;
};

// The section's entry count, then each entry; a count of 0 when the section
// is absent.
template <class Entry>
void Section(DataWriter& dw, const JsonValue* section, Entry&& entry) {
    // Nothing in the bytes names a section; its place in the record is all that identifies it. An
    // absent section must therefore still write its zero, or what follows would be taken for it.
    if (!section) {
        dw.WriteInt32(0);
        return;
    }
    dw.WriteInt32(Count(section->object.size()));
    for (const auto& [name, value] : section->object)
        entry(name, value);
}

// A named object of named entries (timelines, slots, attachments): its name,
// its entry count, then each entry.
template <class Entry>
void NamedObject(DataWriter& dw, const std::string& name, const JsonValue& value, const char* kind,
                 Entry&& entry) {
    // The name goes out before the value's kind is checked, so a throw here leaves a partial
    // record behind. SaveAnimationToBytes relies on its catch block to take that back.
    dw.WriteString(std::string_view(name));
    if (!value.IsObject())
        WrongKind(name, kind);
    dw.WriteInt32(Count(value.object.size()));
    for (const auto& [entryName, entryValue] : value.object)
        entry(entryName, entryValue);
}

}  // namespace

// The default applies only when the member is absent. A member that is present with another kind,
// JSON null included, throws instead of falling back. The integer, boolean and string getters keep
// the same rule.
float SpineUtil::GetFloat(const JsonValue& map, std::string_view name, float defaultValue) {
    const JsonValue* value = Member(map, name);
    if (!value)
        return defaultValue;
    if (!value->IsNumber())
        WrongKind(name, "a number");
    return value->number;
}

int32_t SpineUtil::GetInt(const JsonValue& map, std::string_view name, int32_t defaultValue) {
    const JsonValue* value = Member(map, name);
    if (!value)
        return defaultValue;
    if (!value->IsNumber())
        WrongKind(name, "a number");
    return Truncate(value->number, name);
}

bool SpineUtil::GetBoolean(const JsonValue& map, std::string_view name, bool defaultValue) {
    const JsonValue* value = Member(map, name);
    if (!value)
        return defaultValue;
    if (!value->IsBool())
        WrongKind(name, "true or false");
    return value->boolean;
}

std::string SpineUtil::GetString(const JsonValue& map, std::string_view name, std::string defaultValue) {
    const JsonValue* value = Member(map, name);
    if (!value)
        return defaultValue;
    if (!value->IsString())
        WrongKind(name, "a text");
    return value->string;
}

// Unlike the scalar getters this one has no default: a missing list throws, so callers with an
// optional list must test for it first, as the deform keys do with "vertices". One item that isn't
// a number rejects the whole list.
std::vector<float> SpineUtil::GetFloatArray(const JsonValue& map, std::string_view name, float scale) {
    const JsonValue* value = Member(map, name);
    if (!value)
        throw SpineException("Animation JSON: \"" + std::string(name) + "\" is missing");
    if (!value->IsArray())
        WrongKind(name, "a list of numbers");
    std::vector<float> values;
    values.reserve(value->array.size());
    for (const JsonValue& item : value->array) {
        if (!item.IsNumber())
            WrongKind(name, "a list of numbers");
        values.push_back(scale == 1 ? item.number : item.number * scale);
    }
    return values;
}

// Items pass through Truncate one by one, so [1.9, -1.9] becomes [1, -1]. An item outside the
// int32 range throws, and the message carries the list's name, not the item's position.
std::vector<int32_t> SpineUtil::GetIntArray(const JsonValue& map, std::string_view name) {
    const JsonValue* value = Member(map, name);
    if (!value)
        throw SpineException("Animation JSON: \"" + std::string(name) + "\" is missing");
    if (!value->IsArray())
        WrongKind(name, "a list of numbers");
    std::vector<int32_t> values;
    values.reserve(value->array.size());
    for (const JsonValue& item : value->array) {
        if (!item.IsNumber())
            WrongKind(name, "a list of numbers");
        values.push_back(Truncate(item.number, name));
    }
    return values;
}

// A character that isn't a hex digit counts as 0 rather than failing, so "G8" reads like "08".
// Both letter cases are accepted: 'b' and 'B' give 11.
int SpineUtil::HexCharToNumber(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

namespace {

// Turns two hex digits into a fraction of 255: "80" is 8 * 16 + 0 = 128, about 0.502, and "FF" is
// exactly 1. There is no bounds check here; callers must make sure that at + 1 lies inside the
// text, which the ToColor overloads do beforehand.
float HexPair(std::string_view text, size_t at) {
    return static_cast<float>(SpineUtil::HexCharToNumber(text[at]) * 16 +
                              SpineUtil::HexCharToNumber(text[at + 1])) /
           255.0f;
}

[[noreturn]] void BadColorLength(std::string_view text, int expected) {
    throw ArgumentError(
        "Color hexidecimal length must be " + std::to_string(expected) + ", recieved: " + std::string(text),
        "hexString");
}

}  // namespace

// Alpha is required and comes last. The outputs are assigned only after the length check, so a
// throw leaves the caller's values as they were.
void SpineUtil::ToColor(std::string_view hexString, float& r, float& g, float& b, float& a) {
    if (hexString.size() != 8)
        BadColorLength(hexString, 8);
    r = HexPair(hexString, 0);
    g = HexPair(hexString, 2);
    b = HexPair(hexString, 4);
    a = HexPair(hexString, 6);
}

void SpineUtil::ToColor(std::string_view hexString, float& r, float& g, float& b) {
    if (hexString.size() != 6)
        BadColorLength(hexString, 6);
    r = HexPair(hexString, 0);
    g = HexPair(hexString, 2);
    b = HexPair(hexString, 4);
}

// colorIndex counts channels, not characters: with an expected length of 6, index 1 of "FF8000"
// starts at character 2 and reads "80", about 0.502.
float SpineUtil::ToColor(std::string_view hexString, int colorIndex, int expectedLength) {
    if (expectedLength < 0 || hexString.size() != static_cast<size_t>(expectedLength))
        BadColorLength(hexString, expectedLength);
    // Doubling in 64 bits keeps a large colorIndex from overflowing int before the range test.
    // With six characters, index 2 ends at 4 + 2 = 6 and passes, while index 3 would end at 8 and
    // throws.
    const int64_t at = int64_t{colorIndex} * 2;
    if (at < 0 || at + 2 > static_cast<int64_t>(hexString.size()))
        throw std::out_of_range("Color index outside the text: " + std::to_string(colorIndex));
    return HexPair(hexString, static_cast<size_t>(at));
}

// The result is written as the timeline's type byte and also picks the key layout in
// SaveAnimationToBytes, so these numbers are part of the format. Names other than the two tested
// get 0, the layout for attachment keys.
uint8_t SpineUtil::GetSlotAnimationType(std::string_view timelineName) {
    if (timelineName == "color")
        return 1;
    if (timelineName == "twoColor")
        return 2;
    return 0;
}

// Part of the format like the slot types, but numbered separately: 1 means something else here.
// The three named types carry x and y; 0, for other names, carries a single "angle".
uint8_t SpineUtil::GetBoneAnimationType(std::string_view timelineName) {
    if (timelineName == "translate")
        return 1;
    if (timelineName == "scale")
        return 2;
    if (timelineName == "shear")
        return 3;
    return 0;
}

// The kind of "curve" decides the form: absent means linear, a null or a text of whatever content
// means stepped, and a number means Bezier. The leading byte tells a reader whether four floats
// follow, since only the Bezier form has them.
void SpineUtil::WriteCurve(DataWriter& dw, const JsonValue& valueMap) {
    const JsonValue* curve = Member(valueMap, "curve");
    if (!curve) {
        dw.WriteByte(CURVE_LINEAR);
        return;
    }
    if (curve->IsString() || curve->IsNull()) {
        dw.WriteByte(CURVE_STEPPED);
        return;
    }
    if (!curve->IsNumber())
        WrongKind("curve", "a number, a text or null");
    dw.WriteByte(CURVE_BEZIER);
    // The number in "curve" is itself the first value; the other three sit beside it in the frame.
    // {"curve": 0.25, "c3": 0.75} writes 0.25, 0, 0.75, 1.
    dw.WriteFloat(curve->number);
    dw.WriteFloat(GetFloat(valueMap, "c2", 0));
    dw.WriteFloat(GetFloat(valueMap, "c3", 1));
    dw.WriteFloat(GetFloat(valueMap, "c4", 1));
}

// The order of sections is fixed: slots, bones, ik, transform, path, deform, draw order, events.
// Moving one changes the format. A false result means a key time reached the limit; the complete
// record is then still in dw, and dropping it is up to the caller.
bool SpineUtil::SaveAnimationToBytes(const JsonValue& map, const std::string& name, DataWriter& dw) {
    // Taken before the first write, so that a failure rewinds just this record and keeps whatever
    // the writer held before it.
    const int32_t start = dw.m_Index;
    try {
        RecordWriter w(dw);
        dw.WriteInt32(ANIMATION_MARK);
        dw.WriteInt32(ANIMATION_VERSION);
        dw.WriteString(std::string_view(name));

        Section(dw, ObjectMember(map, "slots"), [&](const std::string& slotName, const JsonValue& timelines) {
            NamedObject(
                dw, slotName, timelines, "an object of timelines",
                [&](const std::string& timelineName, const JsonValue& timeline) {
                    const auto& frames = Frames(timeline, timelineName);
                    const uint8_t type = GetSlotAnimationType(timelineName);
                    dw.WriteByte(type);
                    dw.WriteInt32(Count(frames.size()));
                    // Attachment keys have their own loop because they differ from what Keys
                    // writes: the name comes before the time, and no curve follows.
                    if (type == 0) {
                        for (const JsonValue& frame : frames) {
                            const JsonValue* attachment = Member(frame, "name");
                            if (!attachment)
                                throw SpineException("Animation JSON: an attachment key needs \"name\"");
                            if (!attachment->IsNull() && !attachment->IsString())
                                WrongKind("name", "a text or null");
                            // A null name is written as empty text, so the bytes don't tell null
                            // from "". The conditional yields a temporary string that lives until
                            // the WriteString call ends, which keeps the view valid.
                            dw.WriteString(
                                std::string_view(attachment->IsNull() ? std::string() : attachment->string));
                            w.Time(frame);
                        }
                        return;
                    }
                    // The type byte and the frame count are already written at this point, so a
                    // reader must expect no keys after type 2, whatever the count. The times of
                    // these frames don't reach the limit test either.
                    if (type == 2)
                        return;  // two-colour keys are not carried
                    w.Keys(frames, [&](const JsonValue& frame) {
                        // A frame without "color" gets opaque white. When the member is there,
                        // ToColor replaces all four values and insists on eight digits, so a
                        // six-digit colour throws.
                        float r = 1, g = 1, b = 1, a = 1;
                        if (const JsonValue* color = Member(frame, "color")) {
                            if (!color->IsString())
                                WrongKind("color", "a text");
                            ToColor(color->string, r, g, b, a);
                        }
                        dw.WriteFloat(r);
                        dw.WriteFloat(g);
                        dw.WriteFloat(b);
                        dw.WriteFloat(a);
                    });
                });
        });

        Section(dw, ObjectMember(map, "bones"), [&](const std::string& boneName, const JsonValue& timelines) {
            NamedObject(dw, boneName, timelines, "an object of timelines",
                        [&](const std::string& timelineName, const JsonValue& timeline) {
                            const auto& frames = Frames(timeline, timelineName);
                            const uint8_t type = GetBoneAnimationType(timelineName);
                            dw.WriteByte(type);
                            dw.WriteInt32(Count(frames.size()));
                            // Scale rests at 1, the factor that changes nothing, while the other
                            // types rest at 0. A frame with just "x": 2 writes 2, 1 in a scale
                            // timeline and 2, 0 in a translate timeline.
                            const float defaultValue = type == 2 ? 1.0f : 0.0f;
                            w.Keys(frames, [&](const JsonValue& frame) {
                                if (type == 0) {
                                    dw.WriteFloat(GetFloat(frame, "angle", 0));
                                } else {
                                    dw.WriteFloat(GetFloat(frame, "x", defaultValue));
                                    dw.WriteFloat(GetFloat(frame, "y", defaultValue));
                                }
                            });
                        });
        });

        // Constraint timelines: the constraint's name, its key count, then its keys.
        auto constraintKeys = [&](const char* section, auto values) {
            // No type byte is needed here as it is for slots and bones: the section alone fixes
            // the key layout, which the values callback supplies.
            Section(dw, ObjectMember(map, section),
                    [&](const std::string& constraintName, const JsonValue& timeline) {
                        const auto& frames = Frames(timeline, constraintName);
                        dw.WriteString(std::string_view(constraintName));
                        dw.WriteInt32(Count(frames.size()));
                        w.Keys(frames, values);
                    });
        };
        // The order of these writes is the layout of an ik key: two floats, then three flags.
        // Missing members are filled in, so a frame holding only a time still gives a full-sized
        // key.
        constraintKeys("ik", [&](const JsonValue& frame) {
            dw.WriteFloat(GetFloat(frame, "mix", 1));
            dw.WriteFloat(GetFloat(frame, "softness", 0));
            dw.WriteBool(GetBoolean(frame, "bendPositive", true));
            dw.WriteBool(GetBoolean(frame, "compress", false));
            dw.WriteBool(GetBoolean(frame, "stretch", false));
        });
        constraintKeys("transform", [&](const JsonValue& frame) {
            dw.WriteFloat(GetFloat(frame, "rotateMix", 1));
            dw.WriteFloat(GetFloat(frame, "translateMix", 1));
            dw.WriteFloat(GetFloat(frame, "scaleMix", 1));
            dw.WriteFloat(GetFloat(frame, "shearMix", 1));
        });

        Section(dw, ObjectMember(map, "path"),
                [&](const std::string& constraintName, const JsonValue& timelines) {
                    NamedObject(dw, constraintName, timelines, "an object of timelines",
                                [&](const std::string& timelineName, const JsonValue& timeline) {
                                    const auto& frames = Frames(timeline, timelineName);
                                    // Path timelines are told apart by their name in the record,
                                    // where slot and bone timelines use a type byte.
                                    dw.WriteString(std::string_view(timelineName));
                                    dw.WriteInt32(Count(frames.size()));
                                    if (timelineName == "position" || timelineName == "spacing") {
                                        w.Keys(frames, [&](const JsonValue& frame) {
                                            // The timeline's name doubles as the member to read: a
                                            // "position" timeline takes "position" from its
                                            // frames, a "spacing" timeline takes "spacing".
                                            dw.WriteFloat(GetFloat(frame, timelineName, 0));
                                        });
                                    } else if (timelineName == "mix") {
                                        w.Keys(frames, [&](const JsonValue& frame) {
                                            dw.WriteFloat(GetFloat(frame, "rotateMix", 1));
                                            dw.WriteFloat(GetFloat(frame, "translateMix", 1));
                                        });
                                    }
                                });
                });

        // Three levels are nested here: skin, slot, attachment. The innermost one writes its own
        // name and count because its value is a list of frames, which NamedObject would refuse.
        Section(dw, ObjectMember(map, "deform"), [&](const std::string& skinName, const JsonValue& slots) {
            NamedObject(dw, skinName, slots, "an object of slots",
                        [&](const std::string& slotName, const JsonValue& attachments) {
                            NamedObject(dw, slotName, attachments, "an object of attachments",
                                        [&](const std::string& attachmentName, const JsonValue& timeline) {
                                            const auto& frames = Frames(timeline, attachmentName);
                                            dw.WriteString(std::string_view(attachmentName));
                                            dw.WriteInt32(Count(frames.size()));
                                            w.Keys(frames, [&](const JsonValue& frame) {
                                                dw.WriteInt32(GetInt(frame, "offset", 0));
                                                // GetFloatArray throws on a missing list, so
                                                // presence is tested first and stored as a flag for
                                                // the reader. An empty list counts as present; a
                                                // null does too, and then throws for its kind.
                                                const bool hasVertices = Member(frame, "vertices") != nullptr;
                                                dw.WriteBool(hasVertices);
                                                if (hasVertices)
                                                    dw.WriteFloatArray(GetFloatArray(frame, "vertices", 1));
                                            });
                                        });
                        });
        });

        // Draw order.
        const JsonValue* drawOrder = Member(map, "drawOrder");
        // The second spelling is tried only when the first is absent. A "drawOrder" that exists
        // but isn't a list ends in the count of 0 below, even if "draworder" holds one.
        if (!drawOrder)
            drawOrder = Member(map, "draworder");
        if (drawOrder && drawOrder->IsArray()) {
            dw.WriteInt32(Count(drawOrder->array.size()));
            for (const JsonValue& frame : drawOrder->array) {
                w.Time(frame);
                const JsonValue* offsets = ListMember(frame, "offsets");
                // The second lookup separates the two meanings of a null from ListMember: no
                // "offsets" at all is a valid key with 0 entries, while one of another kind
                // throws.
                if (Member(frame, "offsets") && !offsets)
                    WrongKind("offsets", "a list");
                dw.WriteInt32(offsets ? Count(offsets->array.size()) : 0);
                if (!offsets)
                    continue;
                for (const JsonValue& entry : offsets->array) {
                    const JsonValue* slot = Member(entry, "slot");
                    if (!slot)
                        throw SpineException("Animation JSON: a draw-order entry needs \"slot\"");
                    if (!slot->IsString())
                        WrongKind("slot", "a text");
                    dw.WriteString(std::string_view(slot->string));
                    dw.WriteInt32(GetInt(entry, "offset", 0));
                }
            }
        } else {
            dw.WriteInt32(0);
        }

        // Events.
        if (const JsonValue* events = ListMember(map, "events")) {
            dw.WriteInt32(Count(events->array.size()));
            for (const JsonValue& frame : events->array) {
                const JsonValue* eventName = Member(frame, "name");
                if (!eventName)
                    throw SpineException("Animation JSON: an event key needs \"name\"");
                if (!eventName->IsString())
                    WrongKind("name", "a text");
                dw.WriteString(std::string_view(eventName->string));
                w.Time(frame);
                // All three flags go out before the values, and only the values present follow, in
                // the same order. An event with just "float": 1.5 writes false, true, false, then
                // 1.5. Presence is what counts, so "int": 0 is written as well.
                const bool hasInt = Member(frame, "int") != nullptr;
                const bool hasFloat = Member(frame, "float") != nullptr;
                const bool hasString = Member(frame, "string") != nullptr;
                dw.WriteBool(hasInt);
                dw.WriteBool(hasFloat);
                dw.WriteBool(hasString);
                if (hasInt)
                    dw.WriteInt32(GetInt(frame, "int", 0));
                if (hasFloat)
                    dw.WriteFloat(GetFloat(frame, "float", 0));
                if (hasString)
                    dw.WriteString(std::string_view(GetString(frame, "string", "")));
            }
        } else {
            dw.WriteInt32(0);
        }
        return w.inTime;
    } catch (...) {
        // Rewinding before the rethrow lets a caller that catches the error go on using dw with no
        // partial record in it.
        dw.m_Index = start;
        throw;
    }
}

// Converts only the first entry of the root object: its key becomes the animation's name and its
// value the animation. Problems with reading, parsing, content or saving throw; false is kept for
// a key time at or past the limit.
bool SpineUtil::ConvertAnimationJsonToBytes(const std::filesystem::path& json_file,
                                            const std::filesystem::path& to_file) {
    std::ifstream in(json_file, std::ios::binary);
    if (!in)
        throw SpineException("Cannot read " + json_file.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw SpineException("Cannot read " + json_file.string());
    const auto root = Spine::Json::Deserialize(text.str());
    if (!root)
        throw SpineException("Invalid JSON: " + json_file.string());
    if (!root->IsObject())
        throw SpineException("Animation JSON: the root must be an object");
    DataWriter dw(RECORD_BUFFER_SIZE);
    // An empty root is not an error: no record goes into the writer, and the target file is still
    // saved.
    if (!root->object.empty()) {
        const auto& first = root->object.front();
        // Leaving before the save means a record with a late key never reaches to_file; an
        // exception from the conversion has the same effect.
        if (!SaveAnimationToBytes(first.second, first.first, dw))
            return false;
    }
    if (!DataUtil::SaveFileBytes(to_file, dw.Data(), 0, dw.Length()))
        throw SpineException("Cannot write " + to_file.string());
    return true;
}

}  // namespace TesselFrameWork
