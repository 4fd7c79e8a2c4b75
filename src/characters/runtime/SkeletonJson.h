// The JSON skeleton reader, and the readers of the documents that add
// animations and skins to a skeleton data already loaded. Whole skeleton files
// fail with SpineException; AddAnimation and AddSkin never throw: they report
// through Debugger and return the names now available. Main thread (the
// shared bone-name cache is not locked).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "characters/runtime/Attachments.h"
#include "characters/runtime/Json.h"
#include "characters/runtime/ReadBudget.h"
#include "characters/runtime/SkeletonData.h"
#include "platform/log/Logger.h"

namespace Spine {

class VertexAttachment;

// The names of a skeleton data's bones, slots and constraints, indexed as the
// lists grow (a reader only appends), so a document of n names reads in O(n)
// lookups. A hit is checked against the list; a list replaced or shrunk is
// indexed again. The lists and their order are untouched.
class NameIndex {
  public:
    explicit NameIndex(const SkeletonData& data) : data_(&data) {}
    const SkeletonData* Data() const { return data_; }

    int BoneIndex(std::string_view name);
    BoneData* Bone(std::string_view name);
    int SlotIndex(std::string_view name);
    SlotData* Slot(std::string_view name);
    IkConstraintData* IkConstraint(std::string_view name);
    TransformConstraintData* TransformConstraint(std::string_view name);
    int PathConstraintIndex(std::string_view name);
    PathConstraintData* PathConstraint(std::string_view name);

  private:
    struct Map {
        std::shared_ptr<const void> list;  // held: its address stays this list's
        size_t done = 0;
        std::unordered_map<std::string, int> at;
    };
    template <class T>
    int Find(const SharedList<T>& shared, Map& map, std::string_view name);

    const SkeletonData* data_;
    Map bones_, slots_, ik_, transform_, path_;
};

// A linked mesh waiting for its parent until every skin is read.
struct LinkedMesh {
    std::shared_ptr<MeshAttachment> mesh;
    std::string skin;  // empty: the default skin
    bool hasSkin = false;
    int slotIndex = 0;
    std::string parent;
    bool inheritDeform = true;
};

// Links the meshes to their parents (shared by the JSON and binary readers).
void LinkMeshes(SkeletonData& skeletonData, std::vector<LinkedMesh>& linkedMeshes);

// Conversions of document numbers: NaN or values outside int32 fail.
int CheckedInt(float value, std::string_view what);

class SkeletonJson {
  public:
    using DebugCallback = std::function<void(const SkeletonData*, Engine::LogType, const std::string&)>;

    // Every warning and error of AddAnimation, AddSkin, animation and
    // attachment reading. By default: "[" + data name + "]:" + message to the
    // engine log at that type.
    static DebugCallback Debugger;
    // Also report the items that animation and attachment reading skip.
    static bool DEBUG;
    // Bone name to boneMap position, reused by every AddSkin.
    static std::unordered_map<std::string, int> cacheNameIndex;

    explicit SkeletonJson(std::shared_ptr<const AtlasList> atlasList);
    explicit SkeletonJson(std::shared_ptr<AttachmentLoader> attachmentLoader);

    float Scale = 1;

    std::shared_ptr<SkeletonData> ReadSkeletonData(std::string_view json);
    std::shared_ptr<SkeletonData> ReadSkeletonData(const JsonValue& root);

    std::vector<std::string> AddAnimation(std::string_view json, SkeletonData& skeletonData);
    std::vector<std::string> AddAnimation(const JsonValue* root, std::string_view text,
                                          SkeletonData& skeletonData);
    std::vector<std::string> AddSkin(std::string_view json, SkeletonData& skeletonData);
    // The same from a parsed document (the skin reader reads the map itself).
    std::vector<std::string> AddSkin(const JsonValue& root, SkeletonData& skeletonData);
    // True when read and added; false when abandoned (never throws for a
    // name the skeleton lacks, only for a malformed document).
    bool ReadAnimation(const JsonValue& map, const std::string& name, SkeletonData& skeletonData);

    // boneMap: the skin document's bone index map (null for a whole file).
    std::shared_ptr<Attachment> ReadAttachment(const JsonValue& map, Skin& skin, int slotIndex,
                                               const std::string& name, SkeletonData& skeletonData,
                                               const std::vector<int>* boneMap);
    void ReadVertices(const JsonValue& map, VertexAttachment& attachment, int verticesLength,
                      const SkeletonData& skeletonData, const std::vector<int>* boneMap);

  private:
    std::shared_ptr<Skin> ReadSkin(const JsonValue& skinMap, SkeletonData& skeletonData,
                                   const std::vector<int>* boneMap);

    std::shared_ptr<AttachmentLoader> attachmentLoader_;
    std::vector<LinkedMesh> linkedMeshes_;
    ReadBudget budget_{0};
    // The name index of the data being read (made for the data at hand).
    NameIndex& Names(const SkeletonData& data);
    std::shared_ptr<NameIndex> names_;
};

}  // namespace Spine
