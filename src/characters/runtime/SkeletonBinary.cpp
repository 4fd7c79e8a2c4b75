/*
 * Turns the bytes of a binary skeleton into a SkeletonData in one forward pass. Input hands out
 * values from a moving cursor and throws SpineException when the bytes run out or a count cannot
 * fit, and Reader calls it in exactly the order the data is laid out. That order also makes
 * references work: strings come before bones, bones before slots, slots before constraints, then
 * skins, events and animations, so an index is checked against a list that is already filled.
 * Distances are multiplied by the scale as they are read, while angles, factors and mixes are
 * kept. Linked meshes are gathered while the skins are read and joined to their parents once all
 * skins exist. A failure leaves as an exception, so the caller never receives a half-filled
 * skeleton.
 */
#include "characters/runtime/SkeletonBinary.h"

#include <algorithm>
#include <bit>

#include "characters/runtime/Animation.h"
#include "characters/runtime/ReadBudget.h"
#include "characters/runtime/SkeletonJson.h"
#include "characters/runtime/SpineException.h"
#include "platform/text/Utf8.h"

namespace Spine {

namespace {

// A cursor over borrowed bytes. The span is not copied, so the buffer must outlive the Input.
// Reads check the remaining length before they advance, and there is no way to go back: a field
// that is not wanted must still be read, or everything after it is misread.
class Input {
  public:
    explicit Input(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Cannot wrap around, because no read moves pos_ past the end of the bytes.
    size_t Remaining() const { return bytes_.size() - pos_; }

    uint8_t ReadByte() {
        if (pos_ >= bytes_.size())
            throw SpineException("Unexpected end of skeleton data");
        return bytes_[pos_++];
    }
    int8_t ReadSByte() { return static_cast<int8_t>(ReadByte()); }
    bool ReadBoolean() { return ReadByte() != 0; }
    // Big endian: the first byte ends up highest, so 00 00 01 02 gives 258. The value is built
    // unsigned because shifting into the sign bit of an int is best avoided, and cast only at the
    // end.
    int ReadInt() {
        // One check for all four bytes lets the loop index the span directly.
        Need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | bytes_[pos_++];
        return static_cast<int>(v);
    }
    // Reinterprets the four bytes instead of converting the number: 3F 80 00 00 gives 1.0. NaN and
    // infinity pass through unchecked.
    float ReadFloat() { return std::bit_cast<float>(static_cast<uint32_t>(ReadInt())); }
    // Seven bits per byte, lowest group first, with the high bit saying that another byte follows.
    // AC 02 gives 0x2C + (2 << 7) = 300. optimizePositive true returns the bits as they are; false
    // undoes the zigzag form used for signed numbers.
    int ReadVarint(bool optimizePositive) {
        uint32_t result = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = ReadByte();
            // At shift 28 only the low four bits of the byte still fit. They can set the top bit,
            // so the result may be negative even with optimizePositive; that is why callers test
            // for values below 0.
            result |= static_cast<uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                break;
            if (shift == 28)
                break;  // the fifth byte ends the number
        }
        // Zigzag puts the sign in the lowest bit: 1 becomes -1, 2 becomes 1 and 3 becomes -2. The
        // subtraction yields all ones for an odd value, which flips the shifted bits.
        if (!optimizePositive)
            result = (result >> 1) ^ (0u - (result & 1));
        return static_cast<int>(result);
    }
    // A count of items of at least `minBytes` bytes each that must fit in
    // what is left.
    int ReadCount(size_t minBytes = 1) {
        const int count = ReadVarint(true);
        // Stops a corrupt count before it sizes a vector or drives a loop. With 10 bytes left and
        // minBytes 8, a count of 2 would need 16 and throws. The sign is tested first because a
        // negative count would turn into a huge size_t.
        if (count < 0 || static_cast<size_t>(count) * minBytes > Remaining()) {
            throw SpineException("Invalid count in skeleton data: " + std::to_string(count));
        }
        return count;
    }
    // False for a missing text.
    bool ReadString(std::string& out) {
        // The stored number is the length plus one, so missing and empty differ: 0 is a missing
        // text, 1 an empty one, 6 a text of five bytes. A missing text leaves out untouched.
        const int byteCount = ReadVarint(true);
        if (byteCount == 0)
            return false;
        if (byteCount < 0 || static_cast<size_t>(byteCount - 1) > Remaining()) {
            throw SpineException("Invalid string length in skeleton data: " + std::to_string(byteCount));
        }
        out = Engine::ValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes_.data()) + pos_,
                                                 static_cast<size_t>(byteCount - 1)));
        // Advances by the stored byte count, not by the length of out, which ValidUtf8 may have
        // made different.
        pos_ += static_cast<size_t>(byteCount - 1);
        return true;
    }
    // For callers that need not tell a missing text from an empty one.
    std::string ReadStringOrEmpty() {
        std::string s;
        ReadString(s);
        return s;
    }
    // A text given by its place in the string table, counted from 1 so that 0 can mean none: index
    // 3 reads strings[2]. As with ReadString, none leaves out as it was.
    bool ReadStringRef(std::string& out) {
        const int index = ReadVarint(true);
        if (index == 0)
            return false;
        // An index equal to the table size is valid, since it names the last entry.
        if (index < 0 || static_cast<size_t>(index) > strings.size()) {
            throw SpineException("String index out of range: " + std::to_string(index));
        }
        out = strings[static_cast<size_t>(index) - 1];
        return true;
    }
    // For names without which the data makes no sense. The argument only goes into the error text;
    // an empty name in the table is accepted.
    std::string RequireStringRef(const char* what) {
        std::string s;
        if (!ReadStringRef(s))
            throw SpineException(std::string("Missing name of ") + what);
        return s;
    }

    // The table that ReadStringRef looks into. Reader fills it before the bones, ahead of the
    // first field that refers to it.
    std::vector<std::string> strings;

  private:
    // For reads that take several bytes at once and then index without further checks.
    void Need(size_t n) {
        if (Remaining() < n)
            throw SpineException("Unexpected end of skeleton data");
    }
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Returns a plain pointer while the list keeps ownership. Several callers ignore the result and
// use the call only to reject a bad index before storing it.
template <class T>
T* At(const SharedList<T>& list, int index, const char* what) {
    if (index < 0 || index >= list->Count()) {
        throw SpineException(std::string(what) + " index out of range: " + std::to_string(index));
    }
    return (*list)[static_cast<size_t>(index)].get();
}

// Red is in the highest byte and alpha in the lowest, each mapped from 0..255 to 0..1. 0xFF800040
// gives r 1, g about 0.502, b 0 and a about 0.251.
void Rgba8888(int color, float& r, float& g, float& b, float& a) {
    const auto c = static_cast<uint32_t>(color);
    r = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
    g = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    b = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    a = static_cast<float>(c & 0xFF) / 255.0f;
}

// Red sits in the third byte from the bottom here, not in the top one as in Rgba8888. The top byte
// is ignored.
void Rgb888(int color, float& r, float& g, float& b) {
    const auto c = static_cast<uint32_t>(color);
    r = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    g = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>(c & 0xFF) / 255.0f;
}

// Accepts 0 to count - 1 and casts the number straight to E. The numbering of the enum is
// therefore part of the data format, and count must be raised when an enumerator is added.
template <class E>
E Enum(int value, int count, const char* what) {
    if (value < 0 || value >= count)
        throw SpineException(std::string("Invalid ") + what + ": " + std::to_string(value));
    return static_cast<E>(value);
}

// Holds the state of one read: the cursor, the skeleton being filled and the linked meshes still
// waiting for a parent. Read consumes all of these, so a Reader serves for a single call. The base
// class supplies the timeline and curve type constants.
class Reader : SkeletonBinary::Constants {
  public:
    Reader(std::span<const uint8_t> bytes, AttachmentLoader& loader, float scale)
        : in_(bytes), loader_(loader), scale_(scale), budget_(bytes.size()) {}

    std::shared_ptr<SkeletonData> Read() {
        auto skeletonData = std::make_shared<SkeletonData>();
        SkeletonData& data = *skeletonData;
        // Lets the helpers reach the lists filled so far. The local shared_ptr owns the skeleton,
        // so an exception frees it.
        data_ = &data;
        in_.ReadString(data.hash);
        in_.ReadString(data.version);
        data.x = in_.ReadFloat();
        data.y = in_.ReadFloat();
        data.width = in_.ReadFloat();
        data.height = in_.ReadFloat();
        // Decides whether extra fields are present here, in each bone and in the attachments. It
        // is passed down because a wrong value would put the cursor out of step at the first such
        // field.
        const bool nonessential = in_.ReadBoolean();
        if (nonessential) {
            data.fps = in_.ReadFloat();
            in_.ReadString(data.imagesPath);
            in_.ReadString(data.audioPath);
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            std::string s;
            if (!in_.ReadString(s))
                s.clear();
            // A missing text still takes its place in the table; leaving it out would shift the
            // index of each later text.
            in_.strings.push_back(std::move(s));
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            std::string name = in_.ReadStringOrEmpty();
            BoneData* parent = nullptr;
            // The first bone is the root and has no parent index in the data at all.
            if (i > 0) {
                const int parentIndex = in_.ReadVarint(true);
                // Parents come before their children, so bones cannot form a loop.
                if (parentIndex < 0 || parentIndex >= i) {
                    throw SpineException("Parent bone index out of range: " + std::to_string(parentIndex));
                }
                parent = (*data.bones)[static_cast<size_t>(parentIndex)].get();
            }
            // The index given to the bone equals its position in data.bones, which is how slots,
            // skins and animations refer to it.
            auto bone = std::make_shared<BoneData>(i, std::move(name), parent);
            bone->rotation = in_.ReadFloat();
            // Position and length are distances and take the scale. The scale factors, rotation
            // and shear are independent of units and stay as stored.
            bone->x = in_.ReadFloat() * scale_;
            bone->y = in_.ReadFloat() * scale_;
            bone->scaleX = in_.ReadFloat();
            bone->scaleY = in_.ReadFloat();
            bone->shearX = in_.ReadFloat();
            bone->shearY = in_.ReadFloat();
            bone->length = in_.ReadFloat() * scale_;
            bone->transformMode = Enum<TransformMode>(in_.ReadVarint(true), 5, "transform mode");
            bone->skinRequired = in_.ReadBoolean();
            // The colour is stored only with the nonessential data; without it the bone keeps its
            // default colour.
            if (nonessential)
                Rgba8888(in_.ReadInt(), bone->r, bone->g, bone->b, bone->a);
            data.bones->Add(std::move(bone));
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            std::string name = in_.ReadStringOrEmpty();
            BoneData* bone = At(data.bones, in_.ReadVarint(true), "Slot bone");
            auto slot = std::make_shared<SlotData>(i, std::move(name), bone);
            Rgba8888(in_.ReadInt(), slot->r, slot->g, slot->b, slot->a);
            // All 32 bits set, read as -1, means the slot has no second colour. White is still
            // possible, because 0x00FFFFFF is a different number and Rgb888 ignores the top byte.
            const int dark = in_.ReadInt();
            if (dark != -1) {
                Rgb888(dark, slot->r2, slot->g2, slot->b2);
                slot->hasSecondColor = true;
            }
            // The flag keeps a slot with no setup attachment apart from one whose attachment has
            // an empty name.
            slot->hasAttachmentName = in_.ReadStringRef(slot->attachmentName);
            slot->blendMode = Enum<BlendMode>(in_.ReadVarint(true), 4, "blend mode");
            data.slots->Add(std::move(slot));
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            auto constraint = ReadConstraint<IkConstraintData>();
            constraint->target = At(data.bones, in_.ReadVarint(true), "IK target bone");
            constraint->mix = in_.ReadFloat();
            // Softness is a distance and takes the scale, while mix is a fraction and does not.
            constraint->softness = in_.ReadFloat() * scale_;
            // Read as a signed byte so that FF arrives as -1 and not as 255.
            constraint->bendDirection = in_.ReadSByte();
            constraint->compress = in_.ReadBoolean();
            constraint->stretch = in_.ReadBoolean();
            constraint->uniform = in_.ReadBoolean();
            data.ikConstraints->Add(std::move(constraint));
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            auto constraint = ReadConstraint<TransformConstraintData>();
            constraint->target = At(data.bones, in_.ReadVarint(true), "Transform constraint target bone");
            constraint->local = in_.ReadBoolean();
            constraint->relative = in_.ReadBoolean();
            constraint->offsetRotation = in_.ReadFloat();
            // Of the offsets only x and y are distances, so only these two are scaled.
            constraint->offsetX = in_.ReadFloat() * scale_;
            constraint->offsetY = in_.ReadFloat() * scale_;
            constraint->offsetScaleX = in_.ReadFloat();
            constraint->offsetScaleY = in_.ReadFloat();
            constraint->offsetShearY = in_.ReadFloat();
            constraint->rotateMix = in_.ReadFloat();
            constraint->translateMix = in_.ReadFloat();
            constraint->scaleMix = in_.ReadFloat();
            constraint->shearMix = in_.ReadFloat();
            data.transformConstraints->Add(std::move(constraint));
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            auto constraint = ReadConstraint<PathConstraintData>();
            // The target is a slot, not a bone as for the other two constraint types, so the index
            // is checked against the slots.
            constraint->target = At(data.slots, in_.ReadVarint(true), "Path target slot");
            constraint->positionMode = Enum<PositionMode>(in_.ReadVarint(true), 2, "position mode");
            constraint->spacingMode = Enum<SpacingMode>(in_.ReadVarint(true), 3, "spacing mode");
            constraint->rotateMode = Enum<RotateMode>(in_.ReadVarint(true), 3, "rotate mode");
            constraint->offsetRotation = in_.ReadFloat();
            constraint->position = in_.ReadFloat();
            // Position and spacing are scaled only when the constraint says they are distances.
            // The modes are read before this point. ReadAnimation asks the same questions for its
            // keys, so keys and setup values stay in the same unit.
            if (constraint->PositionScales())
                constraint->position *= scale_;
            constraint->spacing = in_.ReadFloat();
            if (constraint->SpacingScales()) {
                constraint->spacing *= scale_;
            }
            constraint->rotateMix = in_.ReadFloat();
            constraint->translateMix = in_.ReadFloat();
            data.pathConstraints->Add(std::move(constraint));
        }

        // The default skin is optional. When it is absent nothing is added, and the first named
        // skin takes index 0. Deform timelines refer to skins by this index, so the order of
        // adding matters.
        if (auto defaultSkin = ReadSkin(true, nonessential)) {
            data.defaultSkin = defaultSkin;
            data.skins.Add(defaultSkin);
        }
        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            data.skins.Add(ReadSkin(false, nonessential));
        }

        // Has to wait for the last skin, since a linked mesh may name a parent in a skin that is
        // read after its own. It also has to precede the animations: their deform keys are sized
        // from the attachment's vertices, which ReadAttachment does not set on a linked mesh.
        LinkMeshes(data, linkedMeshes_);

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            auto eventData = std::make_shared<EventData>(in_.RequireStringRef("event"));
            // Signed, hence the zigzag form: a stored 3 is -2.
            eventData->Int = in_.ReadVarint(false);
            eventData->Float = in_.ReadFloat();
            eventData->String = in_.ReadStringOrEmpty();
            eventData->hasAudioPath = in_.ReadString(eventData->AudioPath);
            // Volume and balance are in the data only when there is an audio path. Event keys in
            // ReadAnimation follow the same rule and rely on this flag to know what to read.
            if (eventData->hasAudioPath) {
                eventData->Volume = in_.ReadFloat();
                eventData->Balance = in_.ReadFloat();
            }
            data.AddEvent(std::move(eventData));
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            std::string name = in_.ReadStringOrEmpty();
            // Adds the animation's name to the message, as an index or offset alone would not tell
            // where the data is wrong. Exceptions of other types pass through unchanged.
            try {
                ReadAnimation(name);
            } catch (const SpineException& e) {
                throw SpineException("Error reading animation: " + name + "\r\n" + e.what());
            }
        }
        data.TrimLists();
        return skeletonData;
    }

  private:
    // Appends in stored order and keeps duplicates. The pointers do not own the bones;
    // data_->bones does.
    void ReadBones(std::vector<BoneData*>& into) {
        for (int i = 0, n = in_.ReadCount(); i < n; ++i)
            into.push_back(At(data_->bones, in_.ReadVarint(true), "Bone"));
    }

    // What every constraint starts with: its name, order, skin flag and bones.
    template <class T>
    std::shared_ptr<T> ReadConstraint() {
        // T needs only a constructor from a name and the shared fields order, skinRequired and
        // bones. What is specific to T follows in the data and is read by the caller.
        auto constraint = std::make_shared<T>(in_.ReadStringOrEmpty());
        constraint->order = in_.ReadVarint(true);
        constraint->skinRequired = in_.ReadBoolean();
        ReadBones(constraint->bones);
        return constraint;
    }

    // Both kinds of skin end in the same list of slots with attachments. The default skin stores
    // no name, bones or constraints before it, which is why it has a branch of its own.
    std::shared_ptr<Skin> ReadSkin(bool defaultSkin, bool nonessential) {
        std::shared_ptr<Skin> skin;
        int slotCount = 0;
        if (defaultSkin) {
            slotCount = in_.ReadCount();
            // A slot count of 0 is how the data says that there is no default skin; nothing more
            // is stored for it. A named skin without slots is still created.
            if (slotCount == 0)
                return nullptr;
            skin = std::make_shared<Skin>(std::string("default"));
        } else {
            skin = std::make_shared<Skin>(in_.RequireStringRef("skin"));
            for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
                skin->Bones.Add(At(data_->bones, in_.ReadVarint(true), "Skin bone"));
            }
            // The three constraint types have separate counts, and their indices refer to separate
            // lists, yet all land in the one Constraints list: IK first, then transform, then
            // path.
            for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
                skin->Constraints.Add(At(data_->ikConstraints, in_.ReadVarint(true), "Skin IK constraint"));
            }
            for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
                skin->Constraints.Add(
                    At(data_->transformConstraints, in_.ReadVarint(true), "Skin transform constraint"));
            }
            for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
                skin->Constraints.Add(
                    At(data_->pathConstraints, in_.ReadVarint(true), "Skin path constraint"));
            }
            slotCount = in_.ReadCount();
        }
        for (int i = 0; i < slotCount; ++i) {
            const int slotIndex = in_.ReadVarint(true);
            // Only checks the index, so that neither the skin nor a linked mesh stores a slot that
            // does not exist.
            At(data_->slots, slotIndex, "Skin slot");
            for (int ii = 0, nn = in_.ReadCount(); ii < nn; ++ii) {
                const std::string name = in_.RequireStringRef("attachment");
                // The name read here is the key in the skin. The attachment may carry a different
                // name of its own, which ReadAttachment reads next.
                auto attachment = ReadAttachment(*skin, slotIndex, name, nonessential);
                // Null means the loader declined the attachment. The skin then has no entry for
                // it, and reading goes on with the next one because its bytes have been consumed.
                if (attachment)
                    skin->SetAttachment(slotIndex, name, std::move(attachment));
            }
        }
        return skin;
    }

    // Reads one attachment and returns null when the loader supplies none. In each case all fields
    // are read before returning, even without an object to put them in; an early return would
    // leave the cursor inside the attachment.
    std::shared_ptr<Attachment> ReadAttachment(Skin& skin, int slotIndex, const std::string& attachmentName,
                                               bool nonessential) {
        std::string name;
        // The names fall back in a chain: the attachment's own name defaults to its key in the
        // skin, and the path, where there is one, defaults to that name.
        if (!in_.ReadStringRef(name))
            name = attachmentName;
        const auto type = Enum<AttachmentType>(in_.ReadByte(), 7, "attachment type");
        switch (type) {
            case AttachmentType::Region: {
                std::string path;
                if (!in_.ReadStringRef(path))
                    path = name;
                // The fields go into locals one declarator at a time because that order is
                // guaranteed. As arguments of a single call, the reads could run in a different
                // order and swap values.
                const float rotation = in_.ReadFloat(), x = in_.ReadFloat(), y = in_.ReadFloat();
                const float scaleX = in_.ReadFloat(), scaleY = in_.ReadFloat();
                const float width = in_.ReadFloat(), height = in_.ReadFloat();
                const int color = in_.ReadInt();
                auto region = loader_.NewRegionAttachment(skin, name, path);
                if (!region)
                    return nullptr;
                region->Path = path;
                region->x = x * scale_;
                region->y = y * scale_;
                region->scaleX = scaleX;
                region->scaleY = scaleY;
                region->rotation = rotation;
                region->width = width * scale_;
                region->height = height * scale_;
                Rgba8888(color, region->r, region->g, region->b, region->a);
                // Comes after the fields above so that it works from the scaled position and size.
                region->UpdateOffset();
                return region;
            }
            case AttachmentType::Boundingbox: {
                const int vertexCount = in_.ReadCount();
                auto box = loader_.NewBoundingBoxAttachment(skin, name);
                ReadVertices(box.get(), vertexCount);
                // The value is not kept, but its four bytes have to be passed over to reach the
                // next attachment.
                if (nonessential)
                    in_.ReadInt();
                return box;
            }
            case AttachmentType::Mesh: {
                std::string path;
                if (!in_.ReadStringRef(path))
                    path = name;
                float r, g, b, a;
                Rgba8888(in_.ReadInt(), r, g, b, a);
                // Each vertex has at least two floats of texture coordinates, so 8 bytes is the
                // least it can take.
                const int vertexCount = in_.ReadCount(8);
                std::vector<float> uvs(static_cast<size_t>(vertexCount) * 2);
                for (float& v : uvs)
                    v = in_.ReadFloat();
                std::vector<int> triangles = ReadShortArray();
                // Checked here so that the triangles never point past the vertices. ReadShortArray
                // yields signed values, so a stored index of 32768 or more arrives negative and is
                // rejected too.
                for (int index : triangles) {
                    if (index < 0 || index >= vertexCount) {
                        throw SpineException("Triangle index out of range: " + std::to_string(index));
                    }
                }
                auto mesh = loader_.NewMeshAttachment(skin, name, path);
                // The vertices come after the triangles in the data. With a null mesh they are
                // still read and checked, then dropped.
                ReadVertices(mesh ? static_cast<VertexAttachment*>(mesh.get()) : nullptr, vertexCount);
                // Counted in vertices here, but stored in the mesh as a number of x and y values:
                // a hull of 4 becomes 8.
                const int hullLength = in_.ReadVarint(true);
                if (hullLength < 0 || hullLength > vertexCount) {
                    throw SpineException("Invalid hull length: " + std::to_string(hullLength));
                }
                std::vector<int> edges;
                float width = 0, height = 0;
                if (nonessential) {
                    edges = ReadShortArray();
                    width = in_.ReadFloat();
                    height = in_.ReadFloat();
                }
                // Only now are all fields of the mesh behind the cursor.
                if (!mesh)
                    return nullptr;
                mesh->Path = path;
                mesh->r = r, mesh->g = g, mesh->b = b, mesh->a = a;
                mesh->regionUVs = std::move(uvs);
                mesh->triangles = std::move(triangles);
                // Needs regionUVs, so it comes after they are moved in.
                mesh->UpdateUVs();
                mesh->hullLength = hullLength << 1;
                if (nonessential) {
                    mesh->edges = std::move(edges);
                    mesh->width = width * scale_;
                    mesh->height = height * scale_;
                }
                return mesh;
            }
            // A linked mesh stores no geometry, only the name of its parent and optionally the
            // parent's skin. The mesh is created and returned at once, and a LinkedMesh entry
            // keeps what is needed to complete it after all skins are read.
            case AttachmentType::Linkedmesh: {
                std::string path;
                if (!in_.ReadStringRef(path))
                    path = name;
                float r, g, b, a;
                Rgba8888(in_.ReadInt(), r, g, b, a);
                LinkedMesh link;
                // The flag records whether a skin was named at all; the parent's name, in
                // contrast, is required.
                link.hasSkin = in_.ReadStringRef(link.skin);
                link.parent = in_.RequireStringRef("parent mesh");
                link.inheritDeform = in_.ReadBoolean();
                float width = 0, height = 0;
                if (nonessential) {
                    width = in_.ReadFloat();
                    height = in_.ReadFloat();
                }
                auto mesh = loader_.NewMeshAttachment(skin, name, path);
                // No entry is recorded for a declined mesh, so LinkMeshes gets no null mesh from
                // here.
                if (!mesh)
                    return nullptr;
                mesh->Path = path;
                mesh->r = r, mesh->g = g, mesh->b = b, mesh->a = a;
                if (nonessential) {
                    mesh->width = width * scale_;
                    mesh->height = height * scale_;
                }
                // The entry shares the mesh with the skin, so completing it later also completes
                // what the skin holds.
                link.mesh = mesh;
                link.slotIndex = slotIndex;
                linkedMeshes_.push_back(std::move(link));
                return mesh;
            }
            case AttachmentType::Path: {
                const bool closed = in_.ReadBoolean();
                const bool constantSpeed = in_.ReadBoolean();
                const int vertexCount = in_.ReadCount();
                auto path = loader_.NewPathAttachment(skin, name);
                ReadVertices(path.get(), vertexCount);
                // One length for every three vertices: 12 vertices give 4 lengths. A remainder is
                // dropped by the integer division.
                std::vector<float> lengths(static_cast<size_t>(vertexCount / 3));
                if (lengths.size() * 4 > in_.Remaining())
                    throw SpineException("Unexpected end of skeleton data");
                // Lengths are distances along the path and take the same scale as the vertices.
                for (float& l : lengths)
                    l = in_.ReadFloat() * scale_;
                if (nonessential)
                    in_.ReadInt();
                if (!path)
                    return nullptr;
                path->closed = closed;
                path->constantSpeed = constantSpeed;
                path->lengths = std::move(lengths);
                return path;
            }
            case AttachmentType::Point: {
                const float rotation = in_.ReadFloat(), x = in_.ReadFloat(), y = in_.ReadFloat();
                if (nonessential)
                    in_.ReadInt();
                auto point = loader_.NewPointAttachment(skin, name);
                if (!point)
                    return nullptr;
                point->x = x * scale_;
                point->y = y * scale_;
                point->rotation = rotation;
                return point;
            }
            case AttachmentType::Clipping: {
                const int endSlotIndex = in_.ReadVarint(true);
                // The end slot is kept as an index, not a pointer, and is checked here before the
                // clipping attachment stores it.
                At(data_->slots, endSlotIndex, "Clipping end slot");
                const int vertexCount = in_.ReadCount();
                auto clip = loader_.NewClippingAttachment(skin, name);
                ReadVertices(clip.get(), vertexCount);
                if (nonessential)
                    in_.ReadInt();
                if (!clip)
                    return nullptr;
                clip->endSlotIndex = endSlotIndex;
                return clip;
            }
        }
        // Enum admits seven values and the switch has seven cases that all return, so this line
        // only serves an enumerator without a case.
        return nullptr;
    }

    // Reads the vertices into the attachment (or past them when it is null).
    void ReadVertices(VertexAttachment* attachment, int vertexCount) {
        // Two values, x and y, per vertex.
        const size_t verticesLength = static_cast<size_t>(vertexCount) << 1;
        std::vector<float> vertices;
        std::vector<int> bones;
        // False means plain vertices: one x and y pair each, and bones stays empty. True means
        // weighted vertices, where each one lists the bones that move it.
        if (!in_.ReadBoolean()) {
            // Checked before the resize, so the vector is not allocated for data that is not
            // there. The caller's ReadCount may have asked for only one byte per vertex.
            if (verticesLength * 4 > in_.Remaining())
                throw SpineException("Unexpected end of skeleton data");
            vertices.resize(verticesLength);
            for (float& v : vertices)
                v = in_.ReadFloat() * scale_;
        } else {
            const int boneCount = data_->bones->Count();
            for (int i = 0; i < vertexCount; ++i) {
                // Each bone of a vertex takes at least 13 bytes: one for its index and twelve for
                // three floats.
                const int count = in_.ReadCount(13);
                // The two lists run in parallel. A vertex moved by bones 4 and 7 appends 2, 4, 7
                // to bones and six floats to vertices. A reader of these lists needs the count to
                // find where the next vertex starts.
                bones.push_back(count);
                for (int ii = 0; ii < count; ++ii) {
                    const int bone = in_.ReadVarint(true);
                    if (bone < 0 || bone >= boneCount) {
                        throw SpineException("Weighted vertex bone index out of range: " +
                                             std::to_string(bone));
                    }
                    bones.push_back(bone);
                    // x and y are distances and are scaled. The third value is the weight and is
                    // not.
                    vertices.push_back(in_.ReadFloat() * scale_);
                    vertices.push_back(in_.ReadFloat() * scale_);
                    vertices.push_back(in_.ReadFloat());
                }
            }
        }
        if (!attachment)
            return;
        // Twice the vertex count in both layouts. For weighted vertices the size of the vertices
        // list differs, because it holds three values for each bone of each vertex.
        attachment->worldVerticesLength = static_cast<int>(verticesLength);
        attachment->vertices = std::move(vertices);
        attachment->bones = std::move(bones);
    }

    // Reads a count, then 16-bit big endian numbers with sign: 01 02 gives 258, FF FF gives -1.
    // Callers that need an index must reject negatives themselves.
    std::vector<int> ReadShortArray() {
        const int n = in_.ReadCount(2);
        std::vector<int> values(static_cast<size_t>(n));
        for (int& v : values) {
            // Two statements fix the order of the two bytes; inside a single expression it would
            // be unspecified.
            const int hi = in_.ReadByte();
            const int lo = in_.ReadByte();
            v = static_cast<int16_t>(static_cast<uint16_t>((hi << 8) | lo));
        }
        return values;
    }

    // A stepped curve is the type byte alone, a Bezier curve has four more floats. Any other type
    // byte leaves the frame's curve as the timeline was created and reads nothing further.
    void ReadCurve(CurveTimeline& timeline, int frameIndex) {
        switch (in_.ReadByte()) {
            case CURVE_STEPPED:
                timeline.SetStepped(frameIndex);
                break;
            case CURVE_BEZIER: {
                const float cx1 = in_.ReadFloat(), cy1 = in_.ReadFloat(), cx2 = in_.ReadFloat(),
                            cy2 = in_.ReadFloat();
                timeline.SetCurve(frameIndex, cx1, cy1, cx2, cy2);
                break;
            }
            default:
                break;
        }
    }

    // The curve that follows every key but the last.
    void ReadCurveAfter(CurveTimeline& timeline, int frameIndex, int frameCount) {
        // A curve describes the way to the next key, so the last key has none in the data. With 3
        // keys, curves follow keys 0 and 1.
        if (frameIndex < frameCount - 1)
            ReadCurve(timeline, frameIndex);
    }

    // Reads the sections in fixed order: slots, bones, IK, transform and path constraints,
    // deforms, draw order and events. Each section starts with its count even when it is empty.
    // The timelines join the animation in that order, and nothing is added to the skeleton until
    // all of them have been read.
    void ReadAnimation(const std::string& name) {
        SkeletonData& data = *data_;
        ExposedList<std::shared_ptr<Timeline>> timelines;
        // Stays 0 for an animation without timelines.
        float duration = 0;
        // The timeline joins the animation, which lasts at least to its last key.
        auto add = [&](std::shared_ptr<Timeline> timeline) {
            // Reads the last time before the timeline is moved away. The frames must therefore all
            // be set before add is called.
            duration = std::max(duration, timeline->LastTime());
            timelines.Add(std::move(timeline));
        };
        // Each key: its time, what setKey(frame, time) reads and sets, then
        // the curve unless it is the last.
        auto readKeys = [&](const auto& timeline, int frameCount, auto&& setKey) {
            for (int f = 0; f < frameCount; ++f) {
                // setKey has to read exactly the fields between the time and the curve, no more
                // and no less, or the following keys are misread. Timelines without curves cannot
                // use this helper and have loops of their own.
                const float time = in_.ReadFloat();
                setKey(f, time);
                ReadCurveAfter(*timeline, f, frameCount);
            }
            add(timeline);
        };

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            const int slotIndex = in_.ReadVarint(true);
            At(data.slots, slotIndex, "Animation slot");
            for (int ii = 0, nn = in_.ReadCount(); ii < nn; ++ii) {
                const int timelineType = in_.ReadByte();
                // The least a key can take: four bytes of time and one byte of value.
                const int frameCount = in_.ReadCount(5);
                // A timeline without keys is dropped before its type is looked at, so it neither
                // joins the animation nor has its type checked.
                if (frameCount == 0)
                    continue;
                switch (timelineType) {
                    case SLOT_ATTACHMENT: {
                        auto timeline = std::make_shared<AttachmentTimeline>(frameCount);
                        timeline->slotIndex = slotIndex;
                        // Attachments switch at once, so no curve bytes follow these keys and the
                        // loop is written out.
                        for (int f = 0; f < frameCount; ++f) {
                            const float time = in_.ReadFloat();
                            std::string attachment;
                            const bool has = in_.ReadStringRef(attachment);
                            // A key without a name is kept, with has false, as distinct from a key
                            // that names an attachment.
                            timeline->SetFrame(f, time, attachment, has);
                        }
                        add(timeline);
                        break;
                    }
                    case SLOT_COLOR: {
                        auto timeline = std::make_shared<ColorTimeline>(frameCount);
                        timeline->slotIndex = slotIndex;
                        readKeys(timeline, frameCount, [&](int f, float time) {
                            float r, g, b, a;
                            Rgba8888(in_.ReadInt(), r, g, b, a);
                            timeline->SetFrame(f, time, r, g, b, a);
                        });
                        break;
                    }
                    case SLOT_TWO_COLOR: {
                        auto timeline = std::make_shared<TwoColorTimeline>(frameCount);
                        timeline->slotIndex = slotIndex;
                        readKeys(timeline, frameCount, [&](int f, float time) {
                            float r, g, b, a, r2, g2, b2;
                            // The light colour with alpha comes first, then the dark colour, which
                            // also takes four bytes although its top byte is unused.
                            Rgba8888(in_.ReadInt(), r, g, b, a);
                            Rgb888(in_.ReadInt(), r2, g2, b2);
                            timeline->SetFrame(f, time, r, g, b, a, r2, g2, b2);
                        });
                        break;
                    }
                    default:
                        throw SpineException("Invalid slot timeline type: " + std::to_string(timelineType));
                }
            }
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            const int boneIndex = in_.ReadVarint(true);
            At(data.bones, boneIndex, "Animation bone");
            for (int ii = 0, nn = in_.ReadCount(); ii < nn; ++ii) {
                const int timelineType = in_.ReadByte();
                // Four bytes of time and at least one float.
                const int frameCount = in_.ReadCount(8);
                if (frameCount == 0)
                    continue;
                switch (timelineType) {
                    case BONE_ROTATE: {
                        auto timeline = std::make_shared<RotateTimeline>(frameCount);
                        timeline->boneIndex = boneIndex;
                        readKeys(timeline, frameCount,
                                 [&](int f, float time) { timeline->SetFrame(f, time, in_.ReadFloat()); });
                        break;
                    }
                    case BONE_TRANSLATE:
                    case BONE_SCALE:
                    case BONE_SHEAR: {
                        // Held through the translate type because scale and shear keys have the
                        // same shape, a time with x and y. The three differ in the timeline class
                        // and in whether the values are distances.
                        std::shared_ptr<TranslateTimeline> timeline;
                        float timelineScale = 1;
                        if (timelineType == BONE_SCALE) {
                            timeline = std::make_shared<ScaleTimeline>(frameCount);
                        } else if (timelineType == BONE_SHEAR) {
                            timeline = std::make_shared<ShearTimeline>(frameCount);
                        } else {
                            timeline = std::make_shared<TranslateTimeline>(frameCount);
                            // Only translation is a distance. With a scale of 0.5 a translation of
                            // 20 becomes 10, while a scale key of 2 stays 2.
                            timelineScale = scale_;
                        }
                        timeline->boneIndex = boneIndex;
                        readKeys(timeline, frameCount, [&](int f, float time) {
                            const float x = in_.ReadFloat(), y = in_.ReadFloat();
                            timeline->SetFrame(f, time, x * timelineScale, y * timelineScale);
                        });
                        break;
                    }
                    default:
                        throw SpineException("Invalid bone timeline type: " + std::to_string(timelineType));
                }
            }
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            const int index = in_.ReadVarint(true);
            At(data.ikConstraints, index, "Animation IK constraint");
            // Time, mix and softness take 12 bytes, the three single bytes make 15 and the curve
            // type 16. The last key has no curve, but the counts of the later sections follow it,
            // so valid data still passes the check.
            const int frameCount = in_.ReadCount(16);
            if (frameCount == 0)
                continue;
            auto timeline = std::make_shared<IkConstraintTimeline>(frameCount);
            timeline->ikConstraintIndex = index;
            readKeys(timeline, frameCount, [&](int f, float time) {
                // Scaled like the softness in the constraint's data, so that animated and setup
                // values agree.
                const float mix = in_.ReadFloat(), softness = in_.ReadFloat() * scale_;
                const int bendDirection = in_.ReadSByte();
                const bool compress = in_.ReadBoolean();
                const bool stretch = in_.ReadBoolean();
                timeline->SetFrame(f, time, mix, softness, bendDirection, compress, stretch);
            });
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            const int index = in_.ReadVarint(true);
            At(data.transformConstraints, index, "Animation transform constraint");
            // Five floats: the time and four mixes.
            const int frameCount = in_.ReadCount(20);
            if (frameCount == 0)
                continue;
            auto timeline = std::make_shared<TransformConstraintTimeline>(frameCount);
            timeline->transformConstraintIndex = index;
            readKeys(timeline, frameCount, [&](int f, float time) {
                const float rotate = in_.ReadFloat(), translate = in_.ReadFloat();
                const float scale = in_.ReadFloat(), shear = in_.ReadFloat();
                timeline->SetFrame(f, time, rotate, translate, scale, shear);
            });
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            const int index = in_.ReadVarint(true);
            // The constraint itself is needed, not just a valid index, because its modes decide
            // whether the keys are distances.
            const PathConstraintData& constraint =
                *At(data.pathConstraints, index, "Animation path constraint");
            for (int ii = 0, nn = in_.ReadCount(); ii < nn; ++ii) {
                const int timelineType = in_.ReadSByte();
                const int frameCount = in_.ReadCount(8);
                if (frameCount == 0)
                    continue;
                switch (timelineType) {
                    case PATH_POSITION:
                    case PATH_SPACING: {
                        std::shared_ptr<PathConstraintPositionTimeline> timeline;
                        float timelineScale = 1;
                        if (timelineType == PATH_SPACING) {
                            timeline = std::make_shared<PathConstraintSpacingTimeline>(frameCount);
                            // The same test as for the constraint's setup spacing. A proportional
                            // spacing must not change with the skeleton's scale.
                            if (constraint.SpacingScales()) {
                                timelineScale = scale_;
                            }
                        } else {
                            timeline = std::make_shared<PathConstraintPositionTimeline>(frameCount);
                            if (constraint.PositionScales())
                                timelineScale = scale_;
                        }
                        timeline->pathConstraintIndex = index;
                        readKeys(timeline, frameCount, [&](int f, float time) {
                            timeline->SetFrame(f, time, in_.ReadFloat() * timelineScale);
                        });
                        break;
                    }
                    case PATH_MIX: {
                        auto timeline = std::make_shared<PathConstraintMixTimeline>(frameCount);
                        timeline->pathConstraintIndex = index;
                        // The mixes are fractions, so no scale is applied.
                        readKeys(timeline, frameCount, [&](int f, float time) {
                            const float rotate = in_.ReadFloat(), translate = in_.ReadFloat();
                            timeline->SetFrame(f, time, rotate, translate);
                        });
                        break;
                    }
                    default:
                        throw SpineException("Invalid path timeline type: " + std::to_string(timelineType));
                }
            }
        }

        for (int i = 0, n = in_.ReadCount(); i < n; ++i) {
            const int skinIndex = in_.ReadVarint(true);
            // Counts through data.skins, where the default skin, if there is one, comes first.
            if (skinIndex < 0 || skinIndex >= data.skins.Count()) {
                throw SpineException("Deform skin index out of range: " + std::to_string(skinIndex));
            }
            const Skin& skin = *data.skins[static_cast<size_t>(skinIndex)];
            for (int ii = 0, nn = in_.ReadCount(); ii < nn; ++ii) {
                const int slotIndex = in_.ReadVarint(true);
                At(data.slots, slotIndex, "Deform slot");
                for (int iii = 0, nnn = in_.ReadCount(); iii < nnn; ++iii) {
                    const std::string attachmentName = in_.RequireStringRef("deform attachment");
                    // Null both for a name the skin lacks and for an attachment without vertices,
                    // such as a region or a point, which has nothing to deform.
                    auto attachment = std::dynamic_pointer_cast<VertexAttachment>(
                        skin.GetAttachment(slotIndex, attachmentName));
                    if (!attachment)
                        throw SpineException("Vertex attachment not found: " + attachmentName);
                    const bool weighted = attachment->IsWeighted();
                    const std::vector<float>& setup = attachment->vertices;
                    // The number of x and y values to deform. Weighted vertices store x, y and
                    // weight, so a third is left out: 9 stored floats give 6. The values in bones
                    // do not count.
                    const size_t deformLength = weighted ? setup.size() / 3 * 2 : setup.size();
                    const int frameCount = in_.ReadCount(5);
                    if (frameCount == 0)
                        continue;
                    auto timeline = std::make_shared<DeformTimeline>(frameCount);
                    timeline->slotIndex = slotIndex;
                    timeline->attachment = attachment;
                    readKeys(timeline, frameCount, [&](int f, float time) {
                        // A key stores only one run of changed values: a count, then where the run
                        // starts, then the values. The rest of the array is filled in here.
                        const int count = in_.ReadCount(4);
                        std::vector<float> deform;
                        // Charged before the array is allocated, because a key of a few bytes can
                        // ask for an array as long as the whole mesh.
                        budget_.Spend(deformLength);
                        if (count == 0) {
                            // No changed values means the setup shape. For weighted vertices a
                            // deform holds offsets, so that is all zeros; for plain ones it holds
                            // final positions, so it is a copy of the setup vertices.
                            deform = weighted ? std::vector<float>(deformLength, 0.0f) : setup;
                        } else {
                            deform.assign(deformLength, 0.0f);
                            const int start = in_.ReadVarint(true);
                            // start is tested before it is subtracted, so the difference cannot
                            // wrap. With a length of 8, a start of 6 and a count of 3, only 2
                            // values fit and the key is rejected.
                            if (start < 0 || static_cast<size_t>(start) > deformLength ||
                                static_cast<size_t>(count) > deformLength - static_cast<size_t>(start)) {
                                throw SpineException("Deform offset out of range: " + std::to_string(start));
                            }
                            for (int v = 0; v < count; ++v) {
                                deform[static_cast<size_t>(start + v)] = in_.ReadFloat() * scale_;
                            }
                            // Turns offsets into positions. The setup vertices were scaled when
                            // the skin was read, so both parts are in the same unit: a setup value
                            // of 10 and a stored offset of 2 at scale 0.5 give 11.
                            if (!weighted) {
                                for (size_t v = 0; v < deformLength; ++v)
                                    deform[v] += setup[v];
                            }
                        }
                        timeline->SetFrame(f, time, std::move(deform));
                    });
                }
            }
        }

        // A key lists only the slots that move, each with an offset from its setup place; the
        // others close up around them in their old order. With 4 slots and slot 0 moved by 2,
        // place 2 is given to slot 0 and slots 1, 2 and 3 fill the rest, giving 1, 2, 0, 3.
        const int drawOrderCount = in_.ReadCount(5);
        if (drawOrderCount > 0) {
            auto timeline = std::make_shared<DrawOrderTimeline>(drawOrderCount);
            const int slotCount = data.slots->Count();
            for (int i = 0; i < drawOrderCount; ++i) {
                const float time = in_.ReadFloat();
                const int offsetCount = in_.ReadCount(2);
                // Keeps the size of unchanged from going negative.
                if (offsetCount > slotCount)
                    throw SpineException("Too many draw order offsets");
                // Each key expands to a full list of slots, so it is charged by the slot count and
                // not by the bytes it takes.
                budget_.Spend(static_cast<size_t>(slotCount));
                // -1 marks a place that no moved slot has taken yet.
                std::vector<int> drawOrder(static_cast<size_t>(slotCount), -1);
                std::vector<int> unchanged(static_cast<size_t>(slotCount - offsetCount));
                int originalIndex = 0, unchangedIndex = 0;
                for (int ii = 0; ii < offsetCount; ++ii) {
                    const int slotIndex = in_.ReadVarint(true);
                    // Moved slots must come in rising order. After one is placed, originalIndex is
                    // one past it, so a repeated or lower index fails here. Without this the loop
                    // below would run past its target.
                    if (slotIndex < originalIndex || slotIndex >= slotCount) {
                        throw SpineException("Draw order slot index out of range: " +
                                             std::to_string(slotIndex));
                    }
                    // The slots passed over on the way to the next moved one do not move, so they
                    // are set aside in order.
                    while (originalIndex != slotIndex) {
                        if (unchangedIndex >= static_cast<int>(unchanged.size())) {
                            throw SpineException("Draw order offsets out of range");
                        }
                        unchanged[static_cast<size_t>(unchangedIndex++)] = originalIndex++;
                    }
                    // The offset is stored without zigzag, so a move backwards is a five-byte
                    // number whose top bit makes it negative: slot 3 with -2 goes to place 1. The
                    // sum is made in 64 bits because a large offset would overflow an int.
                    const int64_t place = static_cast<int64_t>(originalIndex) + in_.ReadVarint(true);
                    // Besides the range, this rejects two slots that claim the same place.
                    if (place < 0 || place >= slotCount || drawOrder[static_cast<size_t>(place)] != -1) {
                        throw SpineException("Draw order offset out of range for slot: " +
                                             std::to_string(slotIndex));
                    }
                    drawOrder[static_cast<size_t>(place)] = originalIndex++;
                }
                // The slots after the last moved one are unchanged as well.
                while (originalIndex < slotCount) {
                    if (unchangedIndex >= static_cast<int>(unchanged.size())) {
                        throw SpineException("Draw order offsets out of range");
                    }
                    unchanged[static_cast<size_t>(unchangedIndex++)] = originalIndex++;
                }
                // Fills the free places from the back with the unchanged slots, also taken from
                // the back, which preserves their order. There are as many of them as free places,
                // so unchangedIndex ends at 0.
                for (int ii = slotCount - 1; ii >= 0; --ii) {
                    if (drawOrder[static_cast<size_t>(ii)] == -1) {
                        if (unchangedIndex == 0)
                            throw SpineException("Draw order offsets out of range");
                        drawOrder[static_cast<size_t>(ii)] = unchanged[static_cast<size_t>(--unchangedIndex)];
                    }
                }
                timeline->SetFrame(i, time, std::move(drawOrder));
            }
            add(timeline);
        }

        const int eventCount = in_.ReadCount(6);
        if (eventCount > 0) {
            auto timeline = std::make_shared<EventTimeline>(eventCount);
            // Event keys refer to events by their position in this list, which was completed
            // before the first animation.
            const auto events = data.GetEvents();
            for (int i = 0; i < eventCount; ++i) {
                const float time = in_.ReadFloat();
                const int eventIndex = in_.ReadVarint(true);
                if (eventIndex < 0 || static_cast<size_t>(eventIndex) >= events.size()) {
                    throw SpineException("Event index out of range: " + std::to_string(eventIndex));
                }
                const auto& eventData = events[static_cast<size_t>(eventIndex)];
                // The key keeps the shared EventData and carries its own values on top of it.
                auto e = std::make_shared<Event>(time, eventData);
                e->Int = in_.ReadVarint(false);
                e->Float = in_.ReadFloat();
                // A flag says whether the key has its own text. True with an empty text overrides
                // the event's text, while false takes it over. Int and Float have no such flag and
                // are stored with each key.
                e->String = in_.ReadBoolean() ? in_.ReadStringOrEmpty() : eventData->String;
                // Decided by the event's definition and not by the key, matching how the data was
                // laid out for the event itself.
                if (eventData->hasAudioPath) {
                    e->Volume = in_.ReadFloat();
                    e->Balance = in_.ReadFloat();
                }
                timeline->SetFrame(i, std::move(e));
            }
            add(timeline);
        }

        timelines.TrimExcess();
        // Added only after all sections have been read, so a failed animation leaves none behind
        // in the skeleton.
        data.AddAnimation(std::make_shared<Animation>(name, std::move(timelines), duration));
    }

    Input in_;
    // Not owned: the loader must live as long as the Reader, which ReadSkeletonData ensures by
    // keeping its own pointer through the call.
    AttachmentLoader& loader_;
    float scale_;
    // Null until Read sets it; the helpers may only be called from there on.
    SkeletonData* data_ = nullptr;
    // Filled by ReadAttachment across all skins and used once, by LinkMeshes.
    std::vector<LinkedMesh> linkedMeshes_;
    // Made from the input's size and charged for the arrays that can grow far beyond the bytes
    // that describe them: the deform and draw order keys.
    ReadBudget budget_;
};

}  // namespace

// The usual way in: the attachments are built by a loader that works from the atlases. It is
// created here, so it needs no null check.
SkeletonBinary::SkeletonBinary(std::shared_ptr<const AtlasList> atlasList)
    : attachmentLoader_(std::make_shared<AtlasAttachmentLoader>(std::move(atlasList))) {}

SkeletonBinary::SkeletonBinary(std::shared_ptr<AttachmentLoader> attachmentLoader)
    : attachmentLoader_(std::move(attachmentLoader)) {
    // ReadSkeletonData dereferences the loader without a test, so a null one is refused at
    // construction.
    if (!attachmentLoader_)
        throw SpineException("attachmentLoader cannot be null.");
}

// Each call makes a new Reader, so nothing carries over from one skeleton to the next except the
// loader. Scale is taken at the time of the call, and changing it later does not affect skeletons
// already read. The bytes are needed only during the call, since texts and numbers are copied out
// of them.
std::shared_ptr<SkeletonData> SkeletonBinary::ReadSkeletonData(std::span<const uint8_t> bytes) {
    return Reader(bytes, *attachmentLoader_, Scale).Read();
}

}  // namespace Spine
