// Texture atlases: pages (textures) and the regions packed into them, read
// from the atlas text (with the framework's "constraint:", "scale:" and
// "fromPage:" lines) or built from an AtlasData. Pages and regions are shared
// objects: an atlas built from AtlasData uses the data's own page and region
// objects. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Spine {

enum class Format { Alpha = 0, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888, RGBA8888 };
enum class TextureFilter {
    Nearest = 0,
    Linear,
    MipMap,
    MipMapNearestNearest,
    MipMapLinearNearest,
    MipMapNearestLinear,
    MipMapLinearLinear
};
enum class TextureWrap { MirroredRepeat = 0, ClampToEdge, Repeat };

// The count of in-place changes to what attachments draw with: an atlas page
// given another renderer object, an attachment given another region or made
// valid or invalid (MarkDrawSourceChanged, called by whatever changes them).
// A renderer that keeps its draw instruction across frames makes it again
// once the count moved. Main thread only.
uint64_t DrawSourceChanges();
void MarkDrawSourceChanged();

struct AtlasPage {
    std::string name;
    Format format = Format::RGBA8888;
    TextureFilter minFilter = TextureFilter::Nearest;
    TextureFilter magFilter = TextureFilter::Nearest;
    TextureWrap uWrap = TextureWrap::ClampToEdge;
    TextureWrap vWrap = TextureWrap::ClampToEdge;
    int width = 0;
    int height = 0;
    std::shared_ptr<void> rendererObject;  // the loaded texture

    std::shared_ptr<AtlasPage> Clone() const { return std::make_shared<AtlasPage>(*this); }
};

struct AtlasRegion {
    std::shared_ptr<AtlasPage> page;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    float offsetX = 0, offsetY = 0;
    int originalWidth = 0, originalHeight = 0;
    int index = 0;
    bool rotate = false;
    int degrees = 0;
    std::optional<std::array<int, 4>> splits;
    std::optional<std::array<int, 4>> pads;
    // The page (texture) the pixels come from; empty means any skin.
    std::string fromPage;

    std::shared_ptr<AtlasRegion> Clone() const { return std::make_shared<AtlasRegion>(*this); }
    // True when fromPage is empty or starts with skinName (ordinal).
    bool IsFromPage(std::string_view skinName) const;
};

struct AtlasConstraint {
    std::string name;
    float translateMix = 0;
    float offsetRotation = 0;
    float offsetX = 0;
    float offsetY = 0;
};

using AtlasConstraintList = std::vector<AtlasConstraint>;

// An atlas described in memory (the binary atlas form fills it). regions[i]
// holds the regions of pages[i].
struct AtlasData {
    std::string name;
    float scale = 0;
    std::shared_ptr<AtlasConstraintList> Constraints = std::make_shared<AtlasConstraintList>();
    std::vector<std::shared_ptr<AtlasPage>> pages;
    std::vector<std::vector<std::shared_ptr<AtlasRegion>>> regions;
};

class TextureLoader {
  public:
    virtual ~TextureLoader() = default;
    // Loads the page's texture into page.rendererObject.
    virtual void Load(AtlasPage& page, const std::string& path) = 0;
    virtual void Unload(const std::shared_ptr<void>& texture) = 0;
    // The size of a loaded texture, when the loader knows it; used for pages
    // whose text gave no size.
    virtual bool TextureSize(const std::shared_ptr<void>& texture, int& width, int& height) {
        (void)texture;
        (void)width;
        (void)height;
        return false;
    }
};

// Lines of a text, "\n" or "\r\n" ended.
class TextReader {
  public:
    explicit TextReader(std::string_view text) : text_(text) {}
    // False at the end of the text.
    bool ReadLine(std::string& line);

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

class Atlas {
  public:
    using PageList = std::vector<std::shared_ptr<AtlasPage>>;
    using RegionList = std::vector<std::shared_ptr<AtlasRegion>>;

    // Reads atlas text. Throws SpineException on a malformed text or a
    // missing texture loader ("textureLoader cannot be null.").
    Atlas(std::string_view text, const std::string& imagesDir, std::shared_ptr<TextureLoader> textureLoader);
    Atlas(TextReader& reader, const std::string& imagesDir, std::shared_ptr<TextureLoader> textureLoader);
    // Builds from atlas data, sharing its page, region and constraint objects.
    Atlas(const AtlasData& atlasData, const std::string& imagesDir,
          std::shared_ptr<TextureLoader> textureLoader);
    // Adopts the given pages and regions (no texture loader).
    Atlas(PageList pages, RegionList regions);

    std::shared_ptr<AtlasRegion> FindRegion(std::string_view name) const;
    std::shared_ptr<AtlasRegion> FindRegion(std::string_view name, std::string_view skinName) const;
    // Rebuilds the working pages and regions from the loaded ones, sizes
    // scaled by factor and rounded up; never compounds.
    void SetScale(float factor);
    void Dispose();
    void FlipV();

    float Scale() const { return scale_; }
    void Scale(float scale) { scale_ = scale; }
    float OriginScale() const { return originScale_; }
    const std::shared_ptr<AtlasConstraintList>& Constraints() const { return constraints_; }
    void Constraints(std::shared_ptr<AtlasConstraintList> list) { constraints_ = std::move(list); }

    RegionList::const_iterator begin() const { return regions.begin(); }
    RegionList::const_iterator end() const { return regions.end(); }

    // Line helpers of the atlas text, shared with the binary atlas converter.
    // A line without ":" fails with "Invalid line: " + line.
    static std::string ReadValue(TextReader& reader);
    static int ReadTuple(TextReader& reader, std::array<std::string, 4>& tuple);

    PageList pages;
    PageList origin_pages;
    RegionList regions;
    RegionList origin_regions;
    std::unordered_map<std::string, std::shared_ptr<AtlasRegion>> dic_regions;
    std::shared_ptr<TextureLoader> textureLoader;

  private:
    void Load(TextReader& reader, const std::string& imagesDir);
    void LoadTexture(AtlasPage& page, const std::string& imagesDir);

    float originScale_ = 1;
    float scale_ = 1;
    std::shared_ptr<AtlasConstraintList> constraints_;
};

// Helpers of the atlas text format, shared with the binary atlas converter.
namespace AtlasText {
int ParseInt(std::string_view text);
bool TryParseFloat(std::string_view text, float& value);
Format ParseFormat(std::string_view name);
TextureFilter ParseFilter(std::string_view name);
// Fills the list from the text of a "constraint:" line (a JSON array of
// objects with all five keys); throws SpineException otherwise.
void ParseConstraints(std::string_view json, AtlasConstraintList& into);
// texture coordinates of a region from its page's size (0 when the size is 0).
void ComputeUVs(AtlasRegion& region, int pageWidth, int pageHeight);
std::string Trim(std::string_view text);
struct Extras {
    bool hasScale = false;        // a "scale:" line was read
    bool hasConstraints = false;  // a "constraint:" line was read
};
// Reads atlas text into pages, per-page region lists, scale and constraints
// (no textures, no texture coordinates). Throws SpineException on a
// malformed text; `out` may then hold a part of it.
Extras Parse(TextReader& reader, AtlasData& out);
}  // namespace AtlasText

}  // namespace Spine
