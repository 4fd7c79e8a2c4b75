/*
 * Turns skeleton JSON into SkeletonData, and adds animations or a skin from separate documents to
 * data that is already loaded. A full read follows the dependencies: bones, slots, constraints,
 * skins, links between meshes, events, then animations, since later steps look up names that
 * earlier ones added. Those lookups go through a NameIndex kept for the current data. Distances
 * are multiplied by Scale as they are read, while angles, scale factors, mixes and weights are
 * not. Malformed values throw SpineException, which a full read passes on and which AddAnimation
 * and AddSkin catch and report.
 */
#include "characters/runtime/SkeletonJson.h"

#include <cctype>
#include <cmath>
#include <unordered_set>

#include "characters/runtime/Animation.h"
#include "characters/runtime/SpineException.h"
#include "platform/text/AsciiCase.h"

namespace Spine {

namespace {

const JsonValue* Find(const JsonValue& map, std::string_view key) {
    return map.Get(key);
}

// A missing key and a JSON null both give the default, but a value of another type throws: the
// text "5" is an error here, neither 5 nor the default. The other readers by key below keep to the
// same rule.
float GetFloat(const JsonValue& map, std::string_view key, float defaultValue) {
    const JsonValue* v = Find(map, key);
    if (!v || v->IsNull())
        return defaultValue;
    if (!v->IsNumber())
        throw SpineException("Number expected: " + std::string(key));
    return v->number;
}

// CheckedInt cuts fractions towards zero, so 2.9 reads as 2 and -2.9 as -2. A number outside the
// int range throws, with the key in the message.
int GetInt(const JsonValue& map, std::string_view key, int defaultValue) {
    const JsonValue* v = Find(map, key);
    if (!v || v->IsNull())
        return defaultValue;
    if (!v->IsNumber())
        throw SpineException("Number expected: " + std::string(key));
    return CheckedInt(v->number, key);
}

bool GetBool(const JsonValue& map, std::string_view key, bool defaultValue) {
    const JsonValue* v = Find(map, key);
    if (!v || v->IsNull())
        return defaultValue;
    if (!v->IsBool())
        throw SpineException("Boolean expected: " + std::string(key));
    return v->boolean;
}

// False when missing or null.
bool TryString(const JsonValue& map, std::string_view key, std::string& out) {
    const JsonValue* v = Find(map, key);
    if (!v || v->IsNull())
        return false;
    if (!v->IsString())
        throw SpineException("Text expected: " + std::string(key));
    // Written only on success, so the caller's string keeps its old content when the result is
    // false.
    out = v->string;
    return true;
}

std::string GetString(const JsonValue& map, std::string_view key, const std::string& defaultValue) {
    std::string out;
    return TryString(map, key, out) ? out : defaultValue;
}

// Only a missing key or null counts as missing; an empty text passes.
std::string RequireString(const JsonValue& map, std::string_view key) {
    std::string out;
    if (!TryString(map, key, out))
        throw SpineException("Missing " + std::string(key));
    return out;
}

const std::vector<JsonValue>& GetArray(const JsonValue& map, std::string_view key) {
    // The function returns a reference, so the list that stands for a missing key must outlive the
    // call. A reference to a real list is valid as long as the parsed document is.
    static const std::vector<JsonValue> empty;
    const JsonValue* v = Find(map, key);
    if (!v || v->IsNull())
        return empty;
    if (!v->IsArray())
        throw SpineException("List expected: " + std::string(key));
    return v->array;
}

// With a scale of 0.5 the list 10, 20 gives 5, 10. Each element must be a number: a null inside
// the list throws, although a null in place of the whole list gives an empty result.
std::vector<float> GetFloatArray(const JsonValue& map, std::string_view key, float scale) {
    const auto& list = GetArray(map, key);
    std::vector<float> values(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].IsNumber())
            throw SpineException("Number expected in " + std::string(key));
        values[i] = list[i].number * scale;
    }
    return values;
}

std::vector<int> GetIntArray(const JsonValue& map, std::string_view key) {
    const auto& list = GetArray(map, key);
    std::vector<int> values(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].IsNumber())
            throw SpineException("Number expected in " + std::string(key));
        values[i] = CheckedInt(list[i].number, key);
    }
    return values;
}

const std::vector<JsonValue::Member>& GetObject(const JsonValue& map, std::string_view key) {
    static const std::vector<JsonValue::Member> empty;
    const JsonValue* v = Find(map, key);
    if (!v || v->IsNull())
        return empty;
    if (!v->IsObject())
        throw SpineException("Object expected: " + std::string(key));
    return v->object;
}

// AsObject and AsArray check a value already in hand. Unlike GetObject and GetArray they throw on
// null as well.
const std::vector<JsonValue::Member>& AsObject(const JsonValue& v, std::string_view what) {
    if (!v.IsObject())
        throw SpineException("Object expected: " + std::string(what));
    return v.object;
}

const std::vector<JsonValue>& AsArray(const JsonValue& v, std::string_view what) {
    if (!v.IsArray())
        throw SpineException("List expected: " + std::string(what));
    return v.array;
}

// Each digit shifts the value by four bits and fills the low ones: "c8" gives 12 * 16 + 8 = 200.
// Both digits must lie inside the text, which ToColor ensures by checking the length first.
int HexByte(const std::string& hex, size_t at) {
    int value = 0;
    for (size_t i = at; i < at + 2; ++i) {
        const char c = hex[i];
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= c - '0';
        else if (c >= 'a' && c <= 'f')
            value |= c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value |= c - 'A' + 10;
        else
            throw SpineException("Invalid color: " + hex);
    }
    return value;
}

// Components of a hexadecimal colour of `length` digits, each 0..1.
void ToColor(const std::string& hex, size_t length, float* out) {
    // The caller's array needs room for length / 2 floats: 8 digits fill four, 6 digits fill
    // three. As an example "ff8000ff" gives 1, 128 / 255 = 0.502, 0 and 1.
    if (hex.size() != length) {
        throw SpineException("Color hexadecimal length must be " + std::to_string(length) +
                             ", received: " + hex);
    }
    for (size_t i = 0; i < length / 2; ++i) {
        out[i] = static_cast<float>(HexByte(hex, i * 2)) / 255.0f;
    }
}

// The position of a name in the table becomes the enum value, so each table below must keep the
// order of its enum, which starts at 0. Case is ignored: "ChainScale" matches the entry at index 2
// and gives RotateMode::ChainScale. Empty text gives the default, and other unknown text throws.
template <class E, size_t N>
E ParseEnum(const std::string& text, const char* const (&names)[N], E defaultValue) {
    if (text.empty())
        return defaultValue;
    const std::string lower = Engine::AsciiLower(text);
    for (size_t i = 0; i < N; ++i) {
        if (lower == Engine::AsciiLower(names[i]))
            return static_cast<E>(i);
    }
    throw SpineException("Unknown value: " + text);
}

const char* const kTransformModes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                       "noScaleOrReflection"};
const char* const kBlendModes[] = {"normal", "additive", "multiply", "screen"};
const char* const kPositionModes[] = {"fixed", "percent"};
const char* const kSpacingModes[] = {"length", "fixed", "percent"};
const char* const kRotateModes[] = {"tangent", "chain", "chainScale"};

void ReadCurve(const JsonValue& valueMap, CurveTimeline& timeline, int frameIndex) {
    // A curve describes the way from one frame to the next, so the last frame has none: with a
    // CurveFrameCount of 3, curves are stored for frames 0 and 1. Without a "curve" key the
    // timeline keeps what it was constructed with.
    const JsonValue* curve = Find(valueMap, "curve");
    if (!curve || frameIndex >= timeline.CurveFrameCount() - 1)
        return;
    // Any text and null are stepped, as the animation records read them: one
    // animation plays the same from either form.
    if (curve->IsString() || curve->IsNull()) {
        timeline.SetStepped(frameIndex);
        return;
    }
    if (!curve->IsNumber())
        throw SpineException("Invalid curve");
    // The number under "curve" is the first of four curve values. The other three are keys of
    // their own on the same object and fall back to 0, 1 and 1.
    timeline.SetCurve(frameIndex, curve->number, GetFloat(valueMap, "c2", 0), GetFloat(valueMap, "c3", 1),
                      GetFloat(valueMap, "c4", 1));
}

void Report(const SkeletonData& data, Engine::LogType type, const std::string& message) {
    // Debugger may be unset, in which case messages are dropped.
    if (SkeletonJson::Debugger)
        SkeletonJson::Debugger(&data, type, message);
}

void Warn(const SkeletonData& data, const std::string& message) {
    // Warnings need DEBUG, which is off by default, so an abandoned animation or an attachment
    // without a region passes silently until it is switched on. Errors call Report directly and do
    // not depend on it.
    if (SkeletonJson::DEBUG)
        Report(data, Engine::LogType::Warning, message);
}

// Compares the object itself, not its name, to turn a constraint pointer back into its place in
// the list.
template <class T>
int IndexOf(const SharedList<T>& list, const T* item) {
    for (int i = 0; i < list->Count(); ++i) {
        if ((*list)[static_cast<size_t>(i)].get() == item)
            return i;
    }
    return -1;
}

// An abandoned animation (a name the skeleton lacks, already reported).
struct Abandon {};

}  // namespace

int CheckedInt(float value, std::string_view what) {
    // The test is a negated range check so that NaN, for which both comparisons are false, throws
    // as well. The upper bound is exclusive at 2147483648 because a float cannot hold 2147483647,
    // and a cast from outside the int range is undefined. Since the value arrives as a float,
    // whole numbers above 16777216 may already have been rounded.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) {
        throw SpineException("Invalid integer for " + std::string(what));
    }
    return static_cast<int>(value);
}

SkeletonJson::DebugCallback SkeletonJson::Debugger = [](const SkeletonData* data, Engine::LogType type,
                                                        const std::string& message) {
    // The data may be null, which leaves the brackets empty: "[]:message".
    Engine::Logger::Instance().Write(type, "[" + (data ? data->name : std::string()) + "]:" + message);
};
bool SkeletonJson::DEBUG = false;
// Maps a bone name to its place in a skin document's "boneMap". It is static, so entries outlast a
// call and AddSkin has to clear it before filling it; 128 is the initial number of buckets.
std::unordered_map<std::string, int> SkeletonJson::cacheNameIndex(128);

// Looks a name up in a hash map that grows along with the list. map.done counts the entries
// already taken in: if three bones are indexed and a fourth is added, the next lookup takes in
// only the fourth. That suits the loop over the bones, which looks up parents while it is still
// appending. Gives -1 for an unknown name or a null list.
template <class T>
int NameIndex::Find(const SharedList<T>& shared, Map& map, std::string_view name) {
    if (!shared)
        return -1;
    const ExposedList<std::shared_ptr<T>>& list = *shared;
    const size_t count = static_cast<size_t>(list.Count());
    // If the data now has another list object, or the list is shorter than what was indexed, the
    // stored positions mean nothing, so indexing starts again from 0.
    if (map.list.get() != shared.get() || map.done > count)
        map = Map{shared, 0, {}};
    for (; map.done < count; ++map.done) {
        // Null entries are left out of the map but still counted, so the stored positions remain
        // positions in the list.
        if (const auto& item = list[map.done])
            map.at.emplace(item->name, static_cast<int>(map.done));  // the first of a name wins
    }
    const auto it = map.at.find(std::string(name));
    if (it == map.at.end())
        return -1;
    // An item can be renamed or moved after it was indexed, so a stored position counts only if
    // the name found there still matches.
    const size_t at = static_cast<size_t>(it->second);
    if (at < count && list[at] && list[at]->name == name)
        return it->second;
    // Changed beneath the index: a plain scan answers, the index starts over.
    map = Map{shared, 0, {}};
    for (size_t i = 0; i < count; ++i)
        if (list[i] && list[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

int NameIndex::BoneIndex(std::string_view name) {
    return Find(data_->bones, bones_, name);
}
BoneData* NameIndex::Bone(std::string_view name) {
    const int i = BoneIndex(name);
    return i < 0 ? nullptr : (*data_->bones)[static_cast<size_t>(i)].get();
}
int NameIndex::SlotIndex(std::string_view name) {
    return Find(data_->slots, slots_, name);
}
SlotData* NameIndex::Slot(std::string_view name) {
    const int i = SlotIndex(name);
    return i < 0 ? nullptr : (*data_->slots)[static_cast<size_t>(i)].get();
}
IkConstraintData* NameIndex::IkConstraint(std::string_view name) {
    const int i = Find(data_->ikConstraints, ik_, name);
    return i < 0 ? nullptr : (*data_->ikConstraints)[static_cast<size_t>(i)].get();
}
TransformConstraintData* NameIndex::TransformConstraint(std::string_view name) {
    const int i = Find(data_->transformConstraints, transform_, name);
    return i < 0 ? nullptr : (*data_->transformConstraints)[static_cast<size_t>(i)].get();
}
int NameIndex::PathConstraintIndex(std::string_view name) {
    return Find(data_->pathConstraints, path_, name);
}
PathConstraintData* NameIndex::PathConstraint(std::string_view name) {
    const int i = PathConstraintIndex(name);
    return i < 0 ? nullptr : (*data_->pathConstraints)[static_cast<size_t>(i)].get();
}

NameIndex& SkeletonJson::Names(const SkeletonData& data) {
    // One index is kept and replaced when other data comes in, so lookups in a row for the same
    // data share it. The reference may not outlive such a replacement, which is why callers use it
    // at once and do not store it.
    if (!names_ || names_->Data() != &data)
        names_ = std::make_shared<NameIndex>(data);
    return *names_;
}

SkeletonJson::SkeletonJson(std::shared_ptr<const AtlasList> atlasList)
    : attachmentLoader_(std::make_shared<AtlasAttachmentLoader>(std::move(atlasList))) {}

SkeletonJson::SkeletonJson(std::shared_ptr<AttachmentLoader> attachmentLoader)
    : attachmentLoader_(std::move(attachmentLoader)) {
    if (!attachmentLoader_)
        throw SpineException("attachmentLoader cannot be null.");
}

std::shared_ptr<SkeletonData> SkeletonJson::ReadSkeletonData(std::string_view json) {
    auto root = Json::Deserialize(json);
    if (!root || !root->IsObject())
        throw SpineException("Invalid JSON.");
    // Set here because the length of the text is known here, and not in the overload that takes a
    // parsed root. ReadAnimation spends from it before allocating deform and draw order frames,
    // whose size depends on the skeleton and not on the length of the key's text.
    budget_ = ReadBudget(json.size());
    return ReadSkeletonData(*root);
}

// Builds new data from a parsed document. A SpineException from any section leaves this method,
// and the caller then gets no data at all.
std::shared_ptr<SkeletonData> SkeletonJson::ReadSkeletonData(const JsonValue& root) {
    if (!root.IsObject())
        throw SpineException("Invalid JSON.");
    const float scale = Scale;
    auto skeletonData = std::make_shared<SkeletonData>();
    SkeletonData& data = *skeletonData;
    // Links may be left over from a read that threw before LinkMeshes could empty the list; they
    // would otherwise be resolved against this skeleton.
    linkedMeshes_.clear();

    // The header is optional: if it is missing or not an object, the defaults of SkeletonData
    // stay, such as 30 for fps.
    if (const JsonValue* skeleton = Find(root, "skeleton"); skeleton && skeleton->IsObject()) {
        data.hash = GetString(*skeleton, "hash", "");
        data.version = GetString(*skeleton, "spine", "");
        data.x = GetFloat(*skeleton, "x", 0);
        data.y = GetFloat(*skeleton, "y", 0);
        data.width = GetFloat(*skeleton, "width", 0);
        data.height = GetFloat(*skeleton, "height", 0);
        data.fps = GetFloat(*skeleton, "fps", 30);
        data.imagesPath = GetString(*skeleton, "images", "");
        data.audioPath = GetString(*skeleton, "audio", "");
    }

    for (const JsonValue& boneMap : GetArray(root, "bones")) {
        AsObject(boneMap, "bone");
        BoneData* parent = nullptr;
        std::string parentName;
        if (TryString(boneMap, "parent", parentName)) {
            // The lookup sees just the bones added so far, so a parent has to come before its
            // children in the list. A bone without the "parent" key has a null parent.
            parent = Names(data).Bone(parentName);
            if (!parent)
                throw SpineException("Parent bone not found: " + parentName);
        }
        // The count before Add is the place this bone is about to take, so its index equals its
        // position in the list. AddSkin relies on that when it translates the bone numbers of a
        // skin document.
        auto bone = std::make_shared<BoneData>(data.bones->Count(), RequireString(boneMap, "name"), parent);
        // Distances take the scale: at 0.5 a length of 100 becomes 50. Rotation, scale and shear
        // are not distances and stay as read.
        bone->length = GetFloat(boneMap, "length", 0) * scale;
        bone->x = GetFloat(boneMap, "x", 0) * scale;
        bone->y = GetFloat(boneMap, "y", 0) * scale;
        bone->rotation = GetFloat(boneMap, "rotation", 0);
        bone->scaleX = GetFloat(boneMap, "scaleX", 1);
        bone->scaleY = GetFloat(boneMap, "scaleY", 1);
        bone->shearX = GetFloat(boneMap, "shearX", 0);
        bone->shearY = GetFloat(boneMap, "shearY", 0);
        bone->transformMode =
            ParseEnum(GetString(boneMap, "transform", ""), kTransformModes, TransformMode::Normal);
        bone->skinRequired = GetBool(boneMap, "skin", false);
        std::string color;
        if (TryString(boneMap, "color", color)) {
            float c[4];
            ToColor(color, 8, c);
            bone->r = c[0], bone->g = c[1], bone->b = c[2], bone->a = c[3];
        }
        data.bones->Add(std::move(bone));
    }

    for (const JsonValue& slotMap : GetArray(root, "slots")) {
        AsObject(slotMap, "slot");
        const std::string boneName = RequireString(slotMap, "bone");
        // Bones are complete at this point, so a slot may name one from anywhere in the bone list.
        BoneData* bone = Names(data).Bone(boneName);
        if (!bone)
            throw SpineException("Slot bone not found: " + boneName);
        auto slot = std::make_shared<SlotData>(data.slots->Count(), RequireString(slotMap, "name"), bone);
        std::string color;
        if (TryString(slotMap, "color", color)) {
            float c[4];
            ToColor(color, 8, c);
            slot->r = c[0], slot->g = c[1], slot->b = c[2], slot->a = c[3];
        }
        // The dark colour has six digits because it carries no alpha. The flag tells a black dark
        // colour from none, as r2, g2 and b2 are 0 in both cases.
        if (TryString(slotMap, "dark", color)) {
            float c[3];
            ToColor(color, 6, c);
            slot->r2 = c[0], slot->g2 = c[1], slot->b2 = c[2];
            slot->hasSecondColor = true;
        }
        // Keeps an empty name apart from no name: an empty text sets the flag, a missing key or
        // null leaves it false.
        slot->hasAttachmentName = TryString(slotMap, "attachment", slot->attachmentName);
        slot->blendMode = ParseEnum(GetString(slotMap, "blend", ""), kBlendModes, BlendMode::Normal);
        data.slots->Add(std::move(slot));
    }

    auto readBones = [&](const JsonValue& map, std::vector<BoneData*>& into, const char* message) {
        // message is the start of the error text: an unknown "arm" in an ik constraint gives "IK
        // bone not found: arm". An entry that is not text gets a question mark in place of the
        // name.
        for (const JsonValue& name : GetArray(map, "bones")) {
            if (!name.IsString())
                throw SpineException(std::string(message) + "?");
            BoneData* bone = Names(data).Bone(name.string);
            if (!bone)
                throw SpineException(message + name.string);
            into.push_back(bone);
        }
    };
    // What every constraint has besides its name: its order, skin flag and bones.
    auto readConstraint = [&](const JsonValue& constraintMap, auto& constraint, const char* boneNotFound) {
        constraint.order = GetInt(constraintMap, "order", 0);
        constraint.skinRequired = GetBool(constraintMap, "skin", false);
        readBones(constraintMap, constraint.bones, boneNotFound);
    };
    auto readTargetBone = [&](const JsonValue& constraintMap, const char* notFound) {
        // A target is required, while the list of bones may be missing or empty.
        const std::string targetName = RequireString(constraintMap, "target");
        BoneData* target = Names(data).Bone(targetName);
        if (!target)
            throw SpineException(notFound + targetName);
        return target;
    };

    for (const JsonValue& constraintMap : GetArray(root, "ik")) {
        AsObject(constraintMap, "ik");
        auto constraint = std::make_shared<IkConstraintData>(RequireString(constraintMap, "name"));
        readConstraint(constraintMap, *constraint, "IK bone not found: ");
        constraint->target = readTargetBone(constraintMap, "IK target bone not found: ");
        constraint->mix = GetFloat(constraintMap, "mix", 1);
        // Softness is a distance, so it takes the scale; mix is a share and does not.
        constraint->softness = GetFloat(constraintMap, "softness", 0) * scale;
        // The document holds a flag and the data a sign: true or a missing key gives 1, false
        // gives -1. The ik keys of an animation are read the same way.
        constraint->bendDirection = GetBool(constraintMap, "bendPositive", true) ? 1 : -1;
        constraint->compress = GetBool(constraintMap, "compress", false);
        constraint->stretch = GetBool(constraintMap, "stretch", false);
        constraint->uniform = GetBool(constraintMap, "uniform", false);
        data.ikConstraints->Add(std::move(constraint));
    }

    for (const JsonValue& constraintMap : GetArray(root, "transform")) {
        AsObject(constraintMap, "transform");
        auto constraint = std::make_shared<TransformConstraintData>(RequireString(constraintMap, "name"));
        readConstraint(constraintMap, *constraint, "Transform constraint bone not found: ");
        constraint->target = readTargetBone(constraintMap, "Transform constraint target bone not found: ");
        constraint->local = GetBool(constraintMap, "local", false);
        constraint->relative = GetBool(constraintMap, "relative", false);
        constraint->offsetRotation = GetFloat(constraintMap, "rotation", 0);
        constraint->offsetX = GetFloat(constraintMap, "x", 0) * scale;
        constraint->offsetY = GetFloat(constraintMap, "y", 0) * scale;
        // These are offsets, so 0 is the neutral value even for scale, whereas a bone's own scale
        // defaults to 1.
        constraint->offsetScaleX = GetFloat(constraintMap, "scaleX", 0);
        constraint->offsetScaleY = GetFloat(constraintMap, "scaleY", 0);
        constraint->offsetShearY = GetFloat(constraintMap, "shearY", 0);
        // A document that leaves out a mix means 1, while a TransformConstraintData made in code
        // starts with 0.
        constraint->rotateMix = GetFloat(constraintMap, "rotateMix", 1);
        constraint->translateMix = GetFloat(constraintMap, "translateMix", 1);
        constraint->scaleMix = GetFloat(constraintMap, "scaleMix", 1);
        constraint->shearMix = GetFloat(constraintMap, "shearMix", 1);
        data.transformConstraints->Add(std::move(constraint));
    }

    for (const JsonValue& constraintMap : GetArray(root, "path")) {
        AsObject(constraintMap, "path");
        auto constraint = std::make_shared<PathConstraintData>(RequireString(constraintMap, "name"));
        readConstraint(constraintMap, *constraint, "Path bone not found: ");
        const std::string targetName = RequireString(constraintMap, "target");
        // A path constraint targets a slot, unlike the two kinds above, which target a bone. Slots
        // therefore have to be read before this section.
        constraint->target = Names(data).Slot(targetName);
        if (!constraint->target)
            throw SpineException("Path target slot not found: " + targetName);
        // The modes must be read before position and spacing, because PositionScales and
        // SpacingScales test them. At a scale of 0.5 a fixed position of 100 becomes 50, while a
        // percent position of 0.25 stays 0.25. A missing or empty mode gives Percent here,
        // although PathConstraintData itself starts as Fixed.
        constraint->positionMode = ParseEnum(GetString(constraintMap, "positionMode", "percent"),
                                             kPositionModes, PositionMode::Percent);
        constraint->spacingMode =
            ParseEnum(GetString(constraintMap, "spacingMode", "length"), kSpacingModes, SpacingMode::Length);
        constraint->rotateMode =
            ParseEnum(GetString(constraintMap, "rotateMode", "tangent"), kRotateModes, RotateMode::Tangent);
        constraint->offsetRotation = GetFloat(constraintMap, "rotation", 0);
        constraint->position = GetFloat(constraintMap, "position", 0);
        if (constraint->PositionScales())
            constraint->position *= scale;
        constraint->spacing = GetFloat(constraintMap, "spacing", 0);
        if (constraint->SpacingScales()) {
            constraint->spacing *= scale;
        }
        constraint->rotateMix = GetFloat(constraintMap, "rotateMix", 1);
        constraint->translateMix = GetFloat(constraintMap, "translateMix", 1);
        data.pathConstraints->Add(std::move(constraint));
    }

    for (const JsonValue& skinMap : GetArray(root, "skins")) {
        // A null boneMap says that weighted vertices hold the skeleton's own bone numbers and need
        // no translation.
        auto skin = ReadSkin(skinMap, data, nullptr);
        data.skins.Add(skin);
        // The default skin is in the list as well. Linked meshes that name no skin look for their
        // parent in it.
        if (skin->Name() == "default")
            data.defaultSkin = skin;
    }

    // Waits for the last skin, since a linked mesh may name a parent in a skin further down the
    // document. It also has to precede the animations, whose deform frames are sized by the
    // vertices of the attachment.
    LinkMeshes(data, linkedMeshes_);

    for (const auto& [name, eventMap] : GetObject(root, "events")) {
        AsObject(eventMap, "event");
        auto eventData = std::make_shared<EventData>(name);
        eventData->Int = GetInt(eventMap, "int", 0);
        eventData->Float = GetFloat(eventMap, "float", 0);
        eventData->String = GetString(eventMap, "string", "");
        eventData->hasAudioPath = TryString(eventMap, "audio", eventData->AudioPath);
        // Volume and balance are read only together with an audio path; without one they keep
        // their initial 1 and 0.
        if (eventData->hasAudioPath) {
            eventData->Volume = GetFloat(eventMap, "volume", 1);
            eventData->Balance = GetFloat(eventMap, "balance", 0);
        }
        data.AddEvent(std::move(eventData));
    }

    for (const auto& [name, animationMap] : GetObject(root, "animations")) {
        try {
            // The result is not needed: false means the animation was left out because of an
            // unknown name, and loading goes on. A SpineException, in contrast, ends the whole
            // load, with the animation's name put in front of the message.
            ReadAnimation(animationMap, name, data);
        } catch (const SpineException& e) {
            throw SpineException("Error reading animation: " + name + "\r\n" + e.what());
        }
    }
    // Runs after the last section, when the lists have stopped growing.
    data.TrimLists();
    return skeletonData;
}

// Reads one skin without adding it to the data. The caller adds it after this returns, so a skin
// that throws halfway does not join the list. boneMap is null for a skin of a full document; for a
// skin document it translates the document's bone numbers. Bones, slots and constraints that the
// skin names must already be in the data.
std::shared_ptr<Skin> SkeletonJson::ReadSkin(const JsonValue& skinMap, SkeletonData& data,
                                             const std::vector<int>* boneMap) {
    AsObject(skinMap, "skin");
    auto skin = std::make_shared<Skin>(RequireString(skinMap, "name"));
    const std::string& skinName = skin->Name();
    for (const JsonValue& entry : GetArray(skinMap, "bones")) {
        // An entry that is not text is treated like an unknown name and throws; the constraint
        // lists below do the same.
        BoneData* bone = entry.IsString() ? Names(data).Bone(entry.string) : nullptr;
        if (!bone)
            throw SpineException("Skin bone not found: " + entry.string + ", skin: " + skinName);
        skin->Bones.Add(bone);
    }
    for (const JsonValue& entry : GetArray(skinMap, "ik")) {
        ConstraintData* constraint = entry.IsString() ? Names(data).IkConstraint(entry.string) : nullptr;
        if (!constraint)
            throw SpineException("Skin IK constraint not found: " + entry.string + ", skin: " + skinName);
        // The three kinds of constraint share one list of base pointers, filled in the order ik,
        // transform, path. The objects stay owned by the data's own lists.
        skin->Constraints.Add(constraint);
    }
    for (const JsonValue& entry : GetArray(skinMap, "transform")) {
        ConstraintData* constraint =
            entry.IsString() ? Names(data).TransformConstraint(entry.string) : nullptr;
        if (!constraint) {
            throw SpineException("Skin transform constraint not found: " + entry.string +
                                 ", skin: " + skinName);
        }
        skin->Constraints.Add(constraint);
    }
    for (const JsonValue& entry : GetArray(skinMap, "path")) {
        ConstraintData* constraint = entry.IsString() ? Names(data).PathConstraint(entry.string) : nullptr;
        if (!constraint) {
            throw SpineException("Skin path constraint not found: " + entry.string + ", skin: " + skinName);
        }
        skin->Constraints.Add(constraint);
    }
    for (const auto& [slotName, slotEntry] : GetObject(skinMap, "attachments")) {
        const int slotIndex = Names(data).SlotIndex(slotName);
        if (slotIndex < 0)
            throw SpineException("Attachment slot not found: " + slotName + ", skin: " + skinName);
        for (const auto& [attachmentName, attachmentMap] : AsObject(slotEntry, "attachments")) {
            try {
                // attachmentName is the key the skin files the attachment under. It also serves as
                // the default for the attachment's own name, which the map may override.
                auto attachment =
                    ReadAttachment(attachmentMap, *skin, slotIndex, attachmentName, data, boneMap);
                // Null means the attachment was left out, for example because its region is not in
                // the atlas. SetAttachment would throw on it.
                if (attachment)
                    skin->SetAttachment(slotIndex, attachmentName, std::move(attachment));
            } catch (const SpineException& e) {
                // Puts the attachment and the skin in front, so that a message from ReadVertices,
                // which knows neither, can be traced to its place in the document.
                throw SpineException("Error reading attachment: " + attachmentName + ", skin: " + skinName +
                                     "," + e.what());
            }
        }
    }
    return skin;
}

// Gets an empty attachment from the loader and fills it from the map. Null means that the loader
// gave none or that a linked mesh stood in a skin document; malformed data throws. Each type
// returns from its own branch, so control reaches the end only for an unknown type.
std::shared_ptr<Attachment> SkeletonJson::ReadAttachment(const JsonValue& map, Skin& skin, int slotIndex,
                                                         const std::string& attachmentName,
                                                         SkeletonData& data,
                                                         const std::vector<int>* boneMap) {
    AsObject(map, "attachment");
    const float scale = Scale;
    // The name falls back to the key in the skin, and the path below to the name. For the key
    // "hat" with the name "hats/red" and no path, the region asked for is "hats/red".
    const std::string name = GetString(map, "name", attachmentName);
    std::string typeName = Engine::AsciiLower(GetString(map, "type", "region"));
    // These names are further spellings of the two mesh types. Weighted meshes need no branch of
    // their own, because ReadVertices tells weighted from plain vertices by the length of the
    // list.
    if (typeName == "skinnedmesh" || typeName == "weightedmesh")
        typeName = "mesh";
    if (typeName == "weightedlinkedmesh")
        typeName = "linkedmesh";
    const std::string path = GetString(map, "path", name);
    std::string color;

    auto vertexCount = [&](const char* key) {
        // The cap of 1 << 28, which is 268435456, keeps the doubled count at 536870912 or less. It
        // therefore still fits an int when callers turn vertices into x and y floats.
        const int count = GetInt(map, key, 0);
        if (count < 0 || count > (1 << 28))
            throw SpineException("Invalid vertex count: " + std::to_string(count));
        return count;
    };

    if (typeName == "region") {
        auto region = attachmentLoader_->NewRegionAttachment(skin, name, path);
        if (!region) {
            Warn(data, "Region not found in atlas: " + path + " (region attachment: " + name + ")");
            return nullptr;
        }
        region->Path = path;
        region->x = GetFloat(map, "x", 0) * scale;
        region->y = GetFloat(map, "y", 0) * scale;
        region->scaleX = GetFloat(map, "scaleX", 1);
        region->scaleY = GetFloat(map, "scaleY", 1);
        region->rotation = GetFloat(map, "rotation", 0);
        // The default of 32 is in document units, so it takes the scale too: at 0.5 it becomes 16.
        region->width = GetFloat(map, "width", 32) * scale;
        region->height = GetFloat(map, "height", 32) * scale;
        if (TryString(map, "color", color)) {
            float c[4];
            ToColor(color, 8, c);
            region->r = c[0], region->g = c[1], region->b = c[2], region->a = c[3];
        }
        // Has to come last, as it works from the position, size, scale and rotation set above.
        region->UpdateOffset();
        return region;
    }
    if (typeName == "boundingbox") {
        auto box = attachmentLoader_->NewBoundingBoxAttachment(skin, name);
        if (!box)
            return nullptr;
        // A vertex is two floats, x and y, so a vertexCount of 4 asks for a length of 8.
        ReadVertices(map, *box, vertexCount("vertexCount") << 1, data, boneMap);
        return box;
    }
    if (typeName == "mesh" || typeName == "linkedmesh") {
        std::string parent;
        // The "parent" key decides, not the type: a "mesh" with a parent is linked, and a
        // "linkedmesh" without one is read as a mesh with geometry of its own.
        const bool linked = TryString(map, "parent", parent);
        if (linked && boneMap) {
            // Skin documents are read on their own: a parent mesh is not
            // looked up, so the mesh would have no geometry.
            Report(data, Engine::LogType::Error,
                   "Linked mesh not supported in skin documents: " + name + ", parent: " + parent +
                       ", skin: " + skin.Name());
            return nullptr;
        }
        auto mesh = attachmentLoader_->NewMeshAttachment(skin, name, path);
        if (!mesh) {
            Warn(data, "Region not found in atlas: " + path + " (mesh attachment: " + name + ")");
            return nullptr;
        }
        mesh->Path = path;
        if (TryString(map, "color", color)) {
            float c[4];
            ToColor(color, 8, c);
            mesh->r = c[0], mesh->g = c[1], mesh->b = c[2], mesh->a = c[3];
        }
        mesh->width = GetFloat(map, "width", 0) * scale;
        mesh->height = GetFloat(map, "height", 0) * scale;
        if (linked) {
            // The parent may not have been read yet, so the link is only noted and LinkMeshes
            // resolves it later. The slot index is this mesh's own, so the parent has to be in the
            // same slot, though it may be in another skin. The mesh returns without vertices, uvs
            // or triangles.
            LinkedMesh link;
            link.mesh = mesh;
            link.hasSkin = TryString(map, "skin", link.skin);
            link.slotIndex = slotIndex;
            link.parent = parent;
            link.inheritDeform = GetBool(map, "deform", true);
            linkedMeshes_.push_back(std::move(link));
            return mesh;
        }
        std::vector<float> uvs = GetFloatArray(map, "uvs", 1);
        // The uvs determine the number of vertices: 8 floats are 4 vertices. ReadVertices is then
        // given a length of 8, and triangle indices may run from 0 to 3.
        if (uvs.size() % 2 != 0)
            throw SpineException("Odd uv count in mesh: " + name);
        ReadVertices(map, *mesh, static_cast<int>(uvs.size()), data, boneMap);
        mesh->triangles = GetIntArray(map, "triangles");
        const int vertices = static_cast<int>(uvs.size() / 2);
        for (int index : mesh->triangles) {
            if (index < 0 || index >= vertices)
                throw SpineException("Triangle index out of range: " + std::to_string(index));
        }
        // The move empties uvs, so its size had to be used before this line. UpdateUVs needs
        // regionUVs in place and therefore follows.
        mesh->regionUVs = std::move(uvs);
        mesh->UpdateUVs();
        // The document counts the hull in vertices and the mesh in floats: a hull of 4 gives a
        // hullLength of 8.
        if (map.Has("hull"))
            mesh->hullLength = vertexCount("hull") * 2;
        if (map.Has("edges"))
            mesh->edges = GetIntArray(map, "edges");
        return mesh;
    }
    if (typeName == "path") {
        auto pathAttachment = attachmentLoader_->NewPathAttachment(skin, name);
        if (!pathAttachment)
            return nullptr;
        pathAttachment->closed = GetBool(map, "closed", false);
        pathAttachment->constantSpeed = GetBool(map, "constantSpeed", true);
        const int count = vertexCount("vertexCount");
        ReadVertices(map, *pathAttachment, count << 1, data, boneMap);
        std::vector<float> lengths = GetFloatArray(map, "lengths", scale);
        // One length is needed for every three vertices, so 12 vertices need 4. Fewer throw, and
        // the resize below cuts off extra ones. Lengths are distances and were scaled as they were
        // read.
        if (lengths.size() < static_cast<size_t>(count / 3))
            throw SpineException("Missing path lengths: " + name);
        lengths.resize(static_cast<size_t>(count / 3));
        pathAttachment->lengths = std::move(lengths);
        return pathAttachment;
    }
    if (typeName == "point") {
        auto point = attachmentLoader_->NewPointAttachment(skin, name);
        if (!point)
            return nullptr;
        point->x = GetFloat(map, "x", 0) * scale;
        point->y = GetFloat(map, "y", 0) * scale;
        point->rotation = GetFloat(map, "rotation", 0);
        return point;
    }
    if (typeName == "clipping") {
        auto clip = attachmentLoader_->NewClippingAttachment(skin, name);
        if (!clip)
            return nullptr;
        std::string end;
        // The end slot is optional, but a name that is given must belong to the skeleton. Without
        // one endSlotIndex keeps its initial value.
        if (TryString(map, "end", end)) {
            clip->endSlotIndex = Names(data).SlotIndex(end);
            if (clip->endSlotIndex < 0)
                throw SpineException("Clipping end slot not found: " + end);
        }
        ReadVertices(map, *clip, vertexCount("vertexCount") << 1, data, boneMap);
        return clip;
    }
    throw SpineException("Unknown attachment type: " + typeName);
}

// verticesLength is the number of x and y floats of the finished shape. A list of just that length
// holds plain positions; another length is read as weighted groups, each a bone count followed by
// bone index, x, y and weight for each bone. With verticesLength 2 the list 1, 5, 10, 20, 1 is one
// vertex on bone 5 at 10, 20 with weight 1. At a scale of 1 it gives the bones 1, 5 and the
// vertices 10, 20, 1.
void SkeletonJson::ReadVertices(const JsonValue& map, VertexAttachment& attachment, int verticesLength,
                                const SkeletonData& data, const std::vector<int>* boneMap) {
    attachment.worldVerticesLength = verticesLength;
    // Read with a factor of 1, because a weighted list mixes counts, bone indices and weights with
    // positions. Scale is applied further down to the positions alone.
    std::vector<float> vertices = GetFloatArray(map, "vertices", 1);
    if (static_cast<size_t>(verticesLength) == vertices.size()) {
        if (Scale != 1) {
            for (float& v : vertices)
                v *= Scale;
        }
        attachment.vertices = std::move(vertices);
        return;
    }
    const int boneCount = data.bones->Count();
    std::vector<float> weights;
    std::vector<int> bones;
    weights.reserve(vertices.size());
    bones.reserve(vertices.size());
    int groups = 0;
    for (size_t i = 0, n = vertices.size(); i < n;) {
        const int count = CheckedInt(vertices[i++], "vertex bone count");
        // i is already past the count, so n - i floats are left and each bone takes 4 of them:
        // with 5 left, a count of 2 throws. This keeps the inner loop inside the list, and
        // dividing the rest instead of multiplying the count cannot overflow.
        if (count < 0 || static_cast<size_t>(count) > (n - i) / 4) {
            throw SpineException("Invalid vertex bone count: " + std::to_string(count));
        }
        bones.push_back(count);
        for (size_t nn = i + static_cast<size_t>(count) * 4; i < nn; i += 4) {
            const int index = CheckedInt(vertices[i], "vertex bone index");
            int bone = index;
            // A skin document numbers bones by its own list. With a boneMap of -1, 7 the
            // document's index 1 becomes skeleton bone 7, while index 0 throws because the
            // skeleton lacks that bone.
            if (boneMap) {
                bone = index >= 0 && static_cast<size_t>(index) < boneMap->size()
                           ? (*boneMap)[static_cast<size_t>(index)]
                           : -1;
                if (bone < 0)
                    throw SpineException("Weighted vertex bone not in skeleton, bone index: " +
                                         std::to_string(index));
            }
            // Whether translated or not, the final index must be a position in the skeleton's bone
            // list.
            if (bone < 0 || bone >= boneCount)
                throw SpineException("Weighted vertex bone index out of range: " + std::to_string(index));
            bones.push_back(bone);
            // Position is scaled, weight is not. The result holds three floats per bone entry, and
            // ReadAnimation counts on that layout when it works out the length of a deform.
            weights.push_back(vertices[i + 1] * Scale);
            weights.push_back(vertices[i + 2] * Scale);
            weights.push_back(vertices[i + 3]);
        }
        ++groups;
    }
    // A plain list of the wrong length arrives here too: it is parsed as groups and, if that has
    // not thrown already, fails on the number of groups. The product is taken in 64 bits so that
    // it cannot overflow.
    if (static_cast<int64_t>(groups) * 2 != verticesLength) {
        throw SpineException("Vertex count does not match the weighted vertices");
    }
    attachment.bones = std::move(bones);
    attachment.vertices = std::move(weights);
}

// Gives each noted mesh its parent and then empties the list. A parent that ReadAttachment left
// out, for instance over a missing region, is not in the skin, so meshes linked to it make this
// throw.
void LinkMeshes(SkeletonData& data, std::vector<LinkedMesh>& linkedMeshes) {
    // Gathered before the first link is resolved, so the test for a linked parent gives the same
    // answer in whatever order the links come.
    std::unordered_set<const MeshAttachment*> linked;
    for (const auto& link : linkedMeshes)
        linked.insert(link.mesh.get());
    for (auto& link : linkedMeshes) {
        // A link without a skin name uses the default skin, and throws if the skeleton has none.
        // With a name, the first skin of that name is taken.
        std::shared_ptr<Skin> skin = link.hasSkin ? data.FindSkin(link.skin) : data.defaultSkin;
        if (!skin)
            throw SpineException("Skin not found: " + link.skin);
        auto parent =
            std::dynamic_pointer_cast<MeshAttachment>(skin->GetAttachment(link.slotIndex, link.parent));
        // The parent must be a mesh with geometry of its own (never another
        // linked mesh, so links cannot form a loop).
        if (!parent || linked.count(parent.get()) != 0)
            throw SpineException("Parent mesh not found: " + link.parent);
        // Decides whose deform keys the mesh follows: those of the parent, so that both change
        // shape together, or its own when "deform" is false.
        link.mesh->deformAttachment =
            link.inheritDeform ? static_cast<VertexAttachment*>(parent.get()) : link.mesh.get();
        link.mesh->ParentMesh(parent);
        // A linked mesh read no uvs of its own, so they can be worked out only once the parent is
        // set.
        link.mesh->UpdateUVs();
    }
    linkedMeshes.clear();
}

// Gathers timelines in a local list and adds the animation at the very end, so neither a throw nor
// an abandoned read leaves a partial animation in the data. The sections differ in how they meet
// an unknown name. A slot, constraint or deform attachment abandons the animation and gives false;
// a bone, deform skin or draw order slot is passed over; an event is created. Malformed values
// throw.
bool SkeletonJson::ReadAnimation(const JsonValue& map, const std::string& name, SkeletonData& data) {
    AsObject(map, "animation");
    const float scale = Scale;
    const std::string A = "Animation:" + name;
    const std::string& S = data.name;
    ExposedList<std::shared_ptr<Timeline>> timelines;
    float duration = 0;
    // The timeline joins the animation, which lasts at least to its last key.
    auto add = [&](std::shared_ptr<Timeline> timeline) {
        // Timelines that end at 0.8 and 1.2 give a duration of 1.2. LastTime looks at the keys, so
        // a timeline may be added only after its frames are set.
        duration = std::max(duration, timeline->LastTime());
        timelines.Add(std::move(timeline));
    };
    // Each key object: setKey(frameIndex, key) sets the frame, then its curve
    // is read.
    // A constraint the animation keys must exist; otherwise the animation is left out.
    auto requireConstraint = [&](bool found, const char* notFound, const std::string& constraintName) {
        if (!found) {
            Warn(data, A + notFound + constraintName + " Skeleton: " + S);
            // Abandon is caught at the end of this method and becomes a false result, so the
            // document's other animations are still read. A SpineException would stop the
            // document.
            throw Abandon{};
        }
    };
    auto readKeys = [&](const auto& timeline, const std::vector<JsonValue>& values, auto&& setKey) {
        int frameIndex = 0;
        for (const JsonValue& valueMap : values) {
            AsObject(valueMap, "key");
            setKey(frameIndex, valueMap);
            // Frame and curve use the same index, which moves on only after both are done.
            ReadCurve(valueMap, *timeline, frameIndex++);
        }
        add(timeline);
    };
    try {
        for (const auto& [slotName, slotMap] : GetObject(map, "slots")) {
            const int slotIndex = Names(data).SlotIndex(slotName);
            if (slotIndex < 0) {
                Warn(data, A + " Slot not found: " + slotName + " Skeleton: " + S);
                throw Abandon{};
            }
            for (const auto& [timelineName, valuesValue] : AsObject(slotMap, "slot timelines")) {
                const auto& values = AsArray(valuesValue, timelineName);
                // A timeline without keys has no last time, so it is not created.
                if (values.empty())
                    continue;
                const int frameCount = static_cast<int>(values.size());
                if (timelineName == "attachment") {
                    auto timeline = std::make_shared<AttachmentTimeline>(frameCount);
                    timeline->slotIndex = slotIndex;
                    // This loop does not go through readKeys because attachment keys have no curve
                    // to read. The flag handed to SetFrame tells a null or missing name from an
                    // empty one.
                    int frameIndex = 0;
                    for (const JsonValue& valueMap : values) {
                        AsObject(valueMap, "key");
                        std::string attachment;
                        const bool has = TryString(valueMap, "name", attachment);
                        timeline->SetFrame(frameIndex++, GetFloat(valueMap, "time", 0), attachment, has);
                    }
                    add(timeline);
                } else if (timelineName == "color") {
                    auto timeline = std::make_shared<ColorTimeline>(frameCount);
                    timeline->slotIndex = slotIndex;
                    readKeys(timeline, values, [&](int frameIndex, const JsonValue& valueMap) {
                        float c[4];
                        ToColor(RequireString(valueMap, "color"), 8, c);
                        timeline->SetFrame(frameIndex, GetFloat(valueMap, "time", 0), c[0], c[1], c[2], c[3]);
                    });
                } else if (timelineName == "twoColor") {
                    auto timeline = std::make_shared<TwoColorTimeline>(frameCount);
                    timeline->slotIndex = slotIndex;
                    readKeys(timeline, values, [&](int frameIndex, const JsonValue& valueMap) {
                        // The light colour has alpha and so eight digits, the dark one has none
                        // and six. A key must give both.
                        float light[4], dark[3];
                        ToColor(RequireString(valueMap, "light"), 8, light);
                        ToColor(RequireString(valueMap, "dark"), 6, dark);
                        timeline->SetFrame(frameIndex, GetFloat(valueMap, "time", 0), light[0], light[1],
                                           light[2], light[3], dark[0], dark[1], dark[2]);
                    });
                } else {
                    throw SpineException("Invalid timeline type for a slot: " + timelineName + " (" +
                                         slotName + ")");
                }
            }
        }

        for (const auto& [boneName, boneMap] : GetObject(map, "bones")) {
            const int boneIndex = Names(data).BoneIndex(boneName);
            if (boneIndex < 0) {
                Warn(data, A + " Bone not found: " + boneName + " Skeleton: " + S);
                // An unknown bone costs only its own timelines, while an unknown slot above gives
                // up the whole animation.
                continue;
            }
            for (const auto& [timelineName, valuesValue] : AsObject(boneMap, "bone timelines")) {
                const auto& values = AsArray(valuesValue, timelineName);
                if (values.empty())
                    continue;
                const int frameCount = static_cast<int>(values.size());
                if (timelineName == "rotate") {
                    auto timeline = std::make_shared<RotateTimeline>(frameCount);
                    timeline->boneIndex = boneIndex;
                    readKeys(timeline, values, [&](int frameIndex, const JsonValue& valueMap) {
                        // The angle is not a distance and stays unscaled; a key without one means
                        // 0.
                        timeline->SetFrame(frameIndex, GetFloat(valueMap, "time", 0),
                                           GetFloat(valueMap, "angle", 0));
                    });
                } else if (timelineName == "translate" || timelineName == "scale" ||
                           timelineName == "shear") {
                    // Scale and shear timelines are held as translate timelines, since their
                    // frames take the same two values. They differ in the default for a missing
                    // axis, which is 1 for scale and 0 otherwise, and in the factor: only a
                    // translation is a distance, so at a scale of 0.5 an x of 40 becomes 20.
                    std::shared_ptr<TranslateTimeline> timeline;
                    float timelineScale = 1, defaultValue = 0;
                    if (timelineName == "scale") {
                        timeline = std::make_shared<ScaleTimeline>(frameCount);
                        defaultValue = 1;
                    } else if (timelineName == "shear") {
                        timeline = std::make_shared<ShearTimeline>(frameCount);
                    } else {
                        timeline = std::make_shared<TranslateTimeline>(frameCount);
                        timelineScale = scale;
                    }
                    timeline->boneIndex = boneIndex;
                    readKeys(timeline, values, [&](int frameIndex, const JsonValue& valueMap) {
                        const float x = GetFloat(valueMap, "x", defaultValue),
                                    y = GetFloat(valueMap, "y", defaultValue);
                        timeline->SetFrame(frameIndex, GetFloat(valueMap, "time", 0), x * timelineScale,
                                           y * timelineScale);
                    });
                } else {
                    throw SpineException("Invalid timeline type for a bone: " + timelineName + " (" +
                                         boneName + ")");
                }
            }
        }

        for (const auto& [constraintName, valuesValue] : GetObject(map, "ik")) {
            IkConstraintData* constraint = Names(data).IkConstraint(constraintName);
            requireConstraint(constraint, " IKConstraint not found: ", constraintName);
            const auto& values = AsArray(valuesValue, constraintName);
            if (values.empty())
                continue;
            auto timeline = std::make_shared<IkConstraintTimeline>(static_cast<int>(values.size()));
            // The timeline refers to its constraint by position, so the pointer is turned back
            // into an index.
            timeline->ikConstraintIndex = IndexOf(data.ikConstraints, constraint);
            readKeys(timeline, values, [&](int frameIndex, const JsonValue& valueMap) {
                // Missing values fall back to these fixed defaults, not to the constraint's setup
                // values. Softness is scaled just as it is in the setup, which keeps both in the
                // same unit.
                timeline->SetFrame(frameIndex, GetFloat(valueMap, "time", 0), GetFloat(valueMap, "mix", 1),
                                   GetFloat(valueMap, "softness", 0) * scale,
                                   GetBool(valueMap, "bendPositive", true) ? 1 : -1,
                                   GetBool(valueMap, "compress", false), GetBool(valueMap, "stretch", false));
            });
        }

        for (const auto& [constraintName, valuesValue] : GetObject(map, "transform")) {
            TransformConstraintData* constraint = Names(data).TransformConstraint(constraintName);
            requireConstraint(constraint, " IKConstraint not found: ", constraintName);
            const auto& values = AsArray(valuesValue, constraintName);
            if (values.empty())
                continue;
            auto timeline = std::make_shared<TransformConstraintTimeline>(static_cast<int>(values.size()));
            timeline->transformConstraintIndex = IndexOf(data.transformConstraints, constraint);
            readKeys(timeline, values, [&](int frameIndex, const JsonValue& valueMap) {
                // As with ik, a mix that the key leaves out counts as 1 even if the constraint was
                // set up with another value.
                timeline->SetFrame(frameIndex, GetFloat(valueMap, "time", 0),
                                   GetFloat(valueMap, "rotateMix", 1), GetFloat(valueMap, "translateMix", 1),
                                   GetFloat(valueMap, "scaleMix", 1), GetFloat(valueMap, "shearMix", 1));
            });
        }

        for (const auto& [constraintName, constraintMap] : GetObject(map, "path")) {
            const int index = Names(data).PathConstraintIndex(constraintName);
            requireConstraint(index >= 0, " Path constraint not found: ", constraintName);
            // The constraint's own modes decide whether keys are scaled, so keys and setup value
            // share a unit. At a scale of 0.5 a position key of 100 becomes 50 on a fixed
            // constraint and stays as it is on a percent one.
            const PathConstraintData& constraint = *(*data.pathConstraints)[static_cast<size_t>(index)];
            for (const auto& [timelineName, valuesValue] : AsObject(constraintMap, "path timelines")) {
                const auto& values = AsArray(valuesValue, timelineName);
                if (values.empty())
                    continue;
                const int frameCount = static_cast<int>(values.size());
                if (timelineName == "position" || timelineName == "spacing") {
                    // A spacing timeline is held as a position timeline, since each of its frames
                    // has a single value too. The key stores that value under the timeline's own
                    // name.
                    std::shared_ptr<PathConstraintPositionTimeline> timeline;
                    float timelineScale = 1;
                    if (timelineName == "spacing") {
                        timeline = std::make_shared<PathConstraintSpacingTimeline>(frameCount);
                        if (constraint.SpacingScales()) {
                            timelineScale = scale;
                        }
                    } else {
                        timeline = std::make_shared<PathConstraintPositionTimeline>(frameCount);
                        if (constraint.PositionScales())
                            timelineScale = scale;
                    }
                    timeline->pathConstraintIndex = index;
                    const std::string& valueName = timelineName;  // a lambda cannot name a binding
                    readKeys(timeline, values, [&](int frameIndex, const JsonValue& valueMap) {
                        timeline->SetFrame(frameIndex, GetFloat(valueMap, "time", 0),
                                           GetFloat(valueMap, valueName, 0) * timelineScale);
                    });
                } else if (timelineName == "mix") {
                    auto timeline = std::make_shared<PathConstraintMixTimeline>(frameCount);
                    timeline->pathConstraintIndex = index;
                    readKeys(timeline, values, [&](int frameIndex, const JsonValue& valueMap) {
                        timeline->SetFrame(frameIndex, GetFloat(valueMap, "time", 0),
                                           GetFloat(valueMap, "rotateMix", 1),
                                           GetFloat(valueMap, "translateMix", 1));
                    });
                }
            }
        }

        for (const auto& [skinName, skinMap] : GetObject(map, "deform")) {
            // An unknown skin is passed over together with its keys, while an unknown slot or
            // attachment inside a known skin abandons the animation.
            std::shared_ptr<Skin> skin = data.FindSkin(skinName);
            if (!skin)
                continue;
            for (const auto& [slotName, slotMap] : AsObject(skinMap, "deform skin")) {
                const int slotIndex = Names(data).SlotIndex(slotName);
                if (slotIndex < 0) {
                    Warn(data, A + " Slot not found: " + slotName + " Skin: " + skinName);
                    throw Abandon{};
                }
                for (const auto& [attachmentName, valuesValue] : AsObject(slotMap, "deform slot")) {
                    // The cast gives null both when the skin has no such attachment and when it is
                    // of a kind without vertices, such as a region.
                    auto attachment = std::dynamic_pointer_cast<VertexAttachment>(
                        skin->GetAttachment(slotIndex, attachmentName));
                    if (!attachment) {
                        Warn(data,
                             A + " VertexAttachment not found: " + attachmentName + " Skin: " + skinName);
                        throw Abandon{};
                    }
                    const auto& values = AsArray(valuesValue, attachmentName);
                    if (values.empty())
                        continue;
                    const bool weighted = attachment->IsWeighted();
                    const std::vector<float>& setup = attachment->vertices;
                    // A weighted attachment stores x, y and weight per bone entry, and a deform
                    // changes x and y only: 30 floats are 10 entries and need 20 deform floats.
                    // Plain vertices are deformed float for float.
                    const size_t deformLength = weighted ? setup.size() / 3 * 2 : setup.size();
                    auto timeline = std::make_shared<DeformTimeline>(static_cast<int>(values.size()));
                    timeline->slotIndex = slotIndex;
                    timeline->attachment = attachment;
                    readKeys(timeline, values, [&](int frameIndex, const JsonValue& valueMap) {
                        std::vector<float> deform;
                        // A key takes the full length however few values it lists, so it is
                        // charged before the memory is allocated.
                        budget_.Spend(deformLength);
                        if (!valueMap.Has("vertices")) {
                            // Without "vertices" the key means the undeformed shape. Frames of
                            // plain vertices hold final positions, so that is the setup itself;
                            // frames of weighted ones hold differences, so it is zeros.
                            deform = weighted ? std::vector<float>(deformLength, 0.0f) : setup;
                        } else {
                            deform.assign(deformLength, 0.0f);
                            // The offset counts floats, not vertices, and whatever the key does
                            // not list stays 0. With a length of 8, an offset of 4 and the values
                            // 3, 5, only the floats at 4 and 5 are set.
                            const int start = GetInt(valueMap, "offset", 0);
                            const std::vector<float> vertices = GetFloatArray(valueMap, "vertices", 1);
                            // start is compared with the length first, so the unsigned subtraction
                            // after it cannot wrap around.
                            if (start < 0 || static_cast<size_t>(start) > deformLength ||
                                vertices.size() > deformLength - static_cast<size_t>(start)) {
                                throw SpineException("Deform offset out of range: " + std::to_string(start));
                            }
                            for (size_t i = 0; i < vertices.size(); ++i) {
                                deform[static_cast<size_t>(start) + i] = vertices[i] * scale;
                            }
                            // The key holds differences from the setup. The setup positions were
                            // scaled when the attachment was read and the differences just above,
                            // so the sum is in one unit.
                            if (!weighted) {
                                for (size_t i = 0; i < deformLength; ++i)
                                    deform[i] += setup[i];
                            }
                        }
                        timeline->SetFrame(frameIndex, GetFloat(valueMap, "time", 0), std::move(deform));
                    });
                }
            }
        }

        const JsonValue* drawOrderValue = Find(map, "drawOrder");
        // Both spellings are accepted; the second is tried only if the first key is absent.
        if (!drawOrderValue)
            drawOrderValue = Find(map, "draworder");
        if (drawOrderValue && !drawOrderValue->IsNull() && !AsArray(*drawOrderValue, "drawOrder").empty()) {
            const auto& values = drawOrderValue->array;
            auto timeline = std::make_shared<DrawOrderTimeline>(static_cast<int>(values.size()));
            const int slotCount = data.slots->Count();
            int frameIndex = 0;
            for (const JsonValue& drawOrderMap : values) {
                AsObject(drawOrderMap, "key");
                // Stays empty for a key without "offsets": SetFrame then gets an empty list
                // instead of a written-out order.
                std::vector<int> drawOrder;
                if (drawOrderMap.Has("offsets")) {
                    budget_.Spend(static_cast<size_t>(slotCount));
                    // A -1 marks a free place. Slots with an offset go straight to their new
                    // place; the others are gathered in unchanged and fill the free places
                    // afterwards. With 4 slots and slot 1 moved by 2, slot 1 lands at place 3, the
                    // slots 0, 2 and 3 are gathered, and the order becomes 0, 2, 3, 1.
                    drawOrder.assign(static_cast<size_t>(slotCount), -1);
                    std::vector<int> unchanged;
                    unchanged.reserve(static_cast<size_t>(slotCount));
                    int originalIndex = 0;
                    for (const JsonValue& offsetMap : GetArray(drawOrderMap, "offsets")) {
                        AsObject(offsetMap, "offset");
                        const std::string slotName = RequireString(offsetMap, "slot");
                        const int slotIndex = Names(data).SlotIndex(slotName);
                        // Entries have to follow the setup order of the slots. originalIndex only
                        // moves forward, so the loop below could never arrive at a slot that has
                        // been passed. Such an entry is skipped and the key is still built.
                        if (slotIndex < 0 || slotIndex < originalIndex) {
                            Warn(data, A + " Slot not found: " + slotName + ", Skin: " + S);
                            continue;
                        }
                        while (originalIndex != slotIndex)
                            unchanged.push_back(originalIndex++);
                        // Added in 64 bits, since the offset may be as large as an int can be.
                        const int64_t place =
                            static_cast<int64_t>(originalIndex) + GetInt(offsetMap, "offset", 0);
                        if (place < 0 || place >= slotCount || drawOrder[static_cast<size_t>(place)] != -1) {
                            Warn(data,
                                 A + " Slot DrawOrder Index Changed Error: " + slotName + ", Skin: " + S);
                            // A slot whose new place is outside the list or already taken joins
                            // the unchanged ones, so it still appears in the order.
                            unchanged.push_back(originalIndex++);
                            continue;
                        }
                        drawOrder[static_cast<size_t>(place)] = originalIndex++;
                    }
                    while (originalIndex < slotCount)
                        unchanged.push_back(originalIndex++);
                    // By now each slot is either placed or in unchanged, so there are as many free
                    // places as slots left. Going backwards lets the slots be popped from the end
                    // and still keeps their relative order.
                    for (int i = slotCount - 1; i >= 0; --i) {
                        if (drawOrder[static_cast<size_t>(i)] != -1)
                            continue;
                        if (unchanged.empty()) {
                            Warn(data, A + " DrawOrder index error, Skeleton: " + S);
                            throw Abandon{};
                        }
                        drawOrder[static_cast<size_t>(i)] = unchanged.back();
                        unchanged.pop_back();
                    }
                }
                timeline->SetFrame(frameIndex++, GetFloat(drawOrderMap, "time", 0), std::move(drawOrder));
            }
            add(timeline);
        }

        const auto& eventValues = GetArray(map, "events");
        if (!eventValues.empty()) {
            auto timeline = std::make_shared<EventTimeline>(static_cast<int>(eventValues.size()));
            int frameIndex = 0;
            for (const JsonValue& eventMap : eventValues) {
                AsObject(eventMap, "key");
                const std::string eventName = RequireString(eventMap, "name");
                std::shared_ptr<EventData> eventData = data.FindEvent(eventName);
                if (!eventData) {
                    // An event the skeleton does not define gets a new definition under its name,
                    // which later keys with that name then find and share.
                    eventData = std::make_shared<EventData>(eventName);
                    data.AddEvent(eventData);
                }
                auto e = std::make_shared<Event>(GetFloat(eventMap, "time", 0), eventData);
                // What the key leaves out comes from the definition: if that has an Int of 3 and
                // the key has no "int", the event gets 3.
                e->Int = GetInt(eventMap, "int", eventData->Int);
                e->Float = GetFloat(eventMap, "float", eventData->Float);
                e->String = GetString(eventMap, "string", static_cast<const std::string&>(eventData->String));
                if (eventData->hasAudioPath) {
                    e->Volume = GetFloat(eventMap, "volume", 1);
                    e->Balance = GetFloat(eventMap, "balance", 0);
                }
                timeline->SetFrame(frameIndex++, std::move(e));
            }
            add(timeline);
        }
    } catch (const Abandon&) {
        return false;
    }
    timelines.TrimExcess();
    data.AddAnimation(std::make_shared<Animation>(name, std::move(timelines), duration));
    return true;
}

std::vector<std::string> SkeletonJson::AddAnimation(std::string_view json, SkeletonData& data) {
    auto root = Json::Deserialize(json);
    // A null root is passed on as it is; the overload below tests for it and reports the text.
    return AddAnimation(root.get(), json, data);
}

// Adds the animations of a document that has one per top-level member. It returns the names the
// data holds afterwards, both those just read and those it already had; abandoned ones are not
// among them. text is needed for the error message and for the size of the budget.
std::vector<std::string> SkeletonJson::AddAnimation(const JsonValue* root, std::string_view text,
                                                    SkeletonData& data) {
    std::vector<std::string> names;
    if (!root || !root->IsObject()) {
        Report(data, Engine::LogType::Error, std::string(text) + "Animation Json Deserialize Error");
        return names;
    }
    budget_ = ReadBudget(text.size());
    // One lock for the whole document: a reader on another thread sees
    // either none or all of its animations' event definitions appear.
    std::lock_guard lock(data.Mutex());
    // Declared outside the try block so that the handler can say which animation failed.
    std::string current;
    try {
        for (const auto& [name, animationMap] : root->object) {
            current = name;
            // A name that is already present is not read again but still counts as available.
            // FindAnimation takes the mutex a second time, as do calls inside ReadAnimation; that
            // works because the mutex is recursive.
            if (data.FindAnimation(name)) {
                names.push_back(name);
                continue;
            }
            if (ReadAnimation(animationMap, name, data))
                names.push_back(name);
        }
    } catch (const std::exception& e) {
        // The first malformed animation ends the document. Those added before it stay in the data,
        // and their names are returned.
        Report(data, Engine::LogType::Error, "Error reading animation: " + current + "\r\n" + e.what());
    }
    // A background animation read may be using the other lists meanwhile.
    data.TrimEventsAndAnimations();
    return names;
}

std::vector<std::string> SkeletonJson::AddSkin(std::string_view json, SkeletonData& data) {
    auto root = Json::Deserialize(json);
    // The document is an object with a "skin" member and, next to it, optional "boneMap" and
    // "requireBones" lists. The check is made here as well because only this overload has the text
    // to put in the message.
    const JsonValue* skinMap = root ? root->Get("skin") : nullptr;
    if (!skinMap || !skinMap->IsObject()) {
        Report(data, Engine::LogType::Error, std::string(json) + " Skin Json Deserialize Error");
        return {};
    }
    return AddSkin(*root, data);
}

// Returns the skin's name if it was added or was already there with attachments, and an empty list
// if it failed. SpineException and other standard exceptions are reported, not passed on.
std::vector<std::string> SkeletonJson::AddSkin(const JsonValue& root, SkeletonData& data) {
    std::vector<std::string> names;
    const JsonValue* skinMap = root.IsObject() ? root.Get("skin") : nullptr;
    if (!skinMap || !skinMap->IsObject()) {
        Report(data, Engine::LogType::Error, "Skin Json Deserialize Error: the map has no \"skin\" object");
        return names;
    }
    try {
        cacheNameIndex.clear();
        std::vector<int> boneMap;
        int position = 0;
        for (const JsonValue& boneName : GetArray(root, "boneMap")) {
            if (!boneName.IsString())
                throw SpineException("boneMap holds a value that is not a bone name");
            // emplace keeps the first place of a repeated name, while boneMap gets an entry each
            // time, so its positions match the document's numbering. -1 stands for a bone not
            // found in the skeleton.
            cacheNameIndex.emplace(boneName.string, position++);
            boneMap.push_back(-1);
        }
        // One pass over the skeleton's bones fills in the numbers. For the names "root", "arm" and
        // a skeleton with "arm" at index 7 but no "root", boneMap becomes -1, 7.
        for (const auto& bone : *data.bones) {
            auto it = cacheNameIndex.find(bone->name);
            if (it != cacheNameIndex.end())
                boneMap[static_cast<size_t>(it->second)] = bone->index;
        }
        const std::string skinName = RequireString(*skinMap, "name");
        if (auto existing = data.FindSkin(skinName)) {
            // A skin that has attachments counts as loaded and is kept, so adding the same
            // document twice changes nothing. An empty skin of that name is taken off the list to
            // make room for the one read below.
            if (existing->AttachmentCount() > 0) {
                names.push_back(skinName);
                data.TrimLists();
                return names;
            }
            data.RemoveSkin(skinName);
        }
        // A bone the skeleton lacks is no error in itself; ReadVertices throws only if a weighted
        // vertex refers to it.
        auto skin = ReadSkin(*skinMap, data, &boneMap);
        for (const JsonValue& boneValue : GetArray(root, "requireBones")) {
            AsObject(boneValue, "requireBones");
            // These bones are held by the skin and do not enter the skeleton's bone list, so they
            // get index 0 and no parent.
            auto bone = std::make_shared<BoneData>(0, RequireString(boneValue, "name"), nullptr);
            bone->length = GetFloat(boneValue, "length", 0) * Scale;
            bone->x = GetFloat(boneValue, "x", 0) * Scale;
            bone->y = GetFloat(boneValue, "y", 0) * Scale;
            bone->rotation = GetFloat(boneValue, "rotation", 0);
            bone->scaleX = GetFloat(boneValue, "scaleX", 1);
            bone->scaleY = GetFloat(boneValue, "scaleY", 1);
            bone->shearX = GetFloat(boneValue, "shearX", 0);
            bone->shearY = GetFloat(boneValue, "shearY", 0);
            skin->RequireBones.Add(std::move(bone));
        }
        // The skin joins the list after its last part has been read, so a throw above adds
        // nothing.
        data.skins.Add(skin);
        // Takes the place of a default skin set earlier, which RemoveSkin leaves untouched.
        if (skin->Name() == "default")
            data.defaultSkin = skin;
        names.push_back(skin->Name());
    } catch (const std::exception& e) {
        Report(data, Engine::LogType::Error, e.what());
    }
    data.TrimLists();
    return names;
}

}  // namespace Spine
