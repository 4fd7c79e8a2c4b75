// Typed native views of script-side story characters. Each proxy holds one
// reference to a script table and reads its fields or calls the functions
// stored in it, by the fixed names below; the scripts implement those
// functions. After Dispose (or over no table) a proxy calls nothing: void
// methods do nothing and the others give false, 0 or null, except
// PlayAnimation, which calls its callback at once so that a waiting caller
// goes on. Script errors raised by the called functions reach the caller as
// Engine::Binding::ScriptException. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/binding/AnyValue.h"
#include "platform/binding/Reference.h"
#include "platform/math/Color.h"
#include "platform/scene/Ref.h"

namespace Engine {
class GameObject;
class TextAsset;
class Transform;
}  // namespace Engine

namespace TesselFrameWork::SpineInterface {

using LuaTable = Engine::Binding::ScriptTable;

struct StoryModelTurnType {
    static constexpr const char* Front = "turn-front";
    static constexpr const char* Back = "turn-back";
    static constexpr const char* Front_Left = "turn-front_left";
    static constexpr const char* Back_Left = "turn-back_left";
};

class BaseLuaObject {
  public:
    // A table reference that is empty, or a value that is not a table, gives a
    // proxy with no table.
    explicit BaseLuaObject(LuaTable table);
    virtual ~BaseLuaObject() = default;
    BaseLuaObject(const BaseLuaObject&) = delete;
    BaseLuaObject& operator=(const BaseLuaObject&) = delete;

    // Empty once disposed.
    const LuaTable& LuaObject() const { return m_luaObject; }
    bool HasTable() const { return static_cast<bool>(m_luaObject); }
    // Releases the reference; a second call does nothing.
    virtual void Dispose();

  protected:
    LuaTable m_luaObject;
};

// Any script-side scene object.
class StoryBaseObject : public BaseLuaObject {
  public:
    explicit StoryBaseObject(LuaTable table);

    // From the table's "sceneObject" and "transform" (ordinary reads) when they
    // hold a scene object and a transform; null otherwise.
    Engine::GameObject* SceneObject() const { return sceneObject_.Get(); }
    Engine::Transform* Transform() const { return transform_.Get(); }

    bool IsValid(bool show);
    void SetActive(bool active);
    void SetParent(Engine::Transform* parent, bool worldPositionStays);
    void SetPosition(float pos_x, float pos_y, float pos_z, bool isWorld);
    void SetScale(float scale_x, float scale_y, float scale_z);
    void SetName(const std::string& name);

  private:
    Engine::Ref<Engine::GameObject> sceneObject_;
    Engine::Ref<Engine::Transform> transform_;
};

class StoryAnimation : public BaseLuaObject {
  public:
    explicit StoryAnimation(LuaTable table);
    const std::string& Turn() const { return turn_; }
    const Engine::Binding::AnyValue& Data() const { return data_; }
    const std::string& Name() const { return name_; }

  private:
    std::string turn_;
    Engine::Binding::AnyValue data_;
    std::string name_;
};

class StorySkin : public BaseLuaObject {
  public:
    // One costume of a skin: its atlas keys are single keys holding a dot.
    class Costume : public BaseLuaObject {
      public:
        explicit Costume(LuaTable table);
        const Engine::Binding::AnyValue& Data() const { return data_; }
        const std::shared_ptr<Engine::TextAsset>& Atlas() const { return atlas_; }
        const std::string& AtlasName() const { return atlasName_; }
        const LuaTable& Textures() const { return textures_; }

      private:
        Engine::Binding::AnyValue data_;
        std::shared_ptr<Engine::TextAsset> atlas_;
        std::string atlasName_;
        LuaTable textures_;
    };

    explicit StorySkin(LuaTable table);
    int32_t Id() const { return id_; }
    const std::string& Turn() const { return turn_; }
    int32_t Type() const { return type_; }
    const std::vector<std::shared_ptr<Costume>>& Costumes() const { return costumes_; }
    // Disposes every costume in order and empties the list first.
    void Dispose() override;

  private:
    int32_t id_ = 0;
    std::string turn_;
    int32_t type_ = 0;
    std::vector<std::shared_ptr<Costume>> costumes_;
};

// A part colour. Colours the table lacks ("color2", "color_back") read as
// transparent black, a missing "type" as 0. Each setter also writes the value
// into the table at once.
class StoryColor : public BaseLuaObject {
  public:
    explicit StoryColor(LuaTable table);

    int32_t Type() const { return type; }
    void Type(int32_t value);
    const Engine::Color& Color() const { return color; }
    void Color(const Engine::Color& value);
    const Engine::Color& Color2() const { return color2; }
    void Color2(const Engine::Color& value);
    const Engine::Color& Color_back() const { return color_back; }
    void Color_back(const Engine::Color& value);

  private:
    int32_t type = 0;
    Engine::Color color{0, 0, 0, 0};
    Engine::Color color2{0, 0, 0, 0};
    Engine::Color color_back{0, 0, 0, 0};
};

// A script-side character skeleton.
class StorySkeleton : public StoryBaseObject {
  public:
    using Callback = std::function<void()>;
    explicit StorySkeleton(LuaTable table);

    int32_t GetWidth();
    int32_t GetHeight();
    void SetSize(int32_t width, int32_t height);
    // The callback goes to the script as the function LuaTool.ActionToFunction makes of it.
    void AddAnimation(const StoryAnimation* animation, const Callback& callback, int32_t ver);
    void AddSkin(const StorySkin* skin);
    // Without a table: calls the callback at once (when there is one).
    void PlayAnimation(int32_t id, bool loop, float timeScale, bool separator, const Callback& callback,
                       float start_time, float end_time, bool mix);
    void StopAnimation(bool isComplete, float time, bool mix);
    void PauseAnimation();
    void ResumeAnimation();
    void ResetPose();
    void ClearClothes();
    void ResetSkinColor();
    void ReplaceSkin(const StorySkin* skin);
    void MultiSkin(const StorySkin* skin);
    void RemoveSkin(const StorySkin* skin);
    void RemovePart(int32_t part_type);
    void ClearSkin(int32_t mask);
    void ClearColor(int32_t mask);
    // The callback goes to the script as a callback handle.
    void RefreshSkin(bool repack, int32_t maxAtlasSize, const Callback& callback);
    void RestoreSkin(const LuaTable& skin, bool repack, int32_t maxAtlasSize);
    void SetPartColor(int32_t part_type, const StoryColor* color);
    // Null when the script gives nil.
    std::shared_ptr<StoryColor> GetPartColor(int32_t part_type);
    bool IsChange();
    LuaTable CopySkin(const LuaTable& skin);
    void SetSkinColor(int32_t partType, const std::string& colorHex, double alpha, bool onlyShadow);
};

}  // namespace TesselFrameWork::SpineInterface
