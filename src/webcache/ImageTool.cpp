/*
 * Turns picture files into thumbnails, recoloured copies and separate atlas-region pictures,
 * working on engine textures and writing PNG. Thumbnails follow one path: load, optionally crop
 * the transparent border, fit into a box, encode, then write or return the bytes. Recolouring
 * loads the source, passes its visible pixels through a colour function, cuts out regions if an
 * atlas description lies beside the source, and saves the whole picture last. Scaling is done by
 * drawing into a render target and reading it back, which borrows the globally active target and
 * puts the previous one back. Textures are destroyed explicitly, so each path must know whether it
 * owns the one it was handed.
 */
#include "webcache/ImageTool.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "characters/records/SpineUtil.h"
#include "characters/runtime/Atlas.h"
#include "core/paths/SafePath.h"
#include "platform/file/ReadFile.h"
#include "platform/log/Logger.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "resources/files/FileTool.h"

namespace TesselFrameWork {

using Engine::Color;
using Engine::Color32;
using Engine::Texture2D;

namespace {

// Throws on any status but Ok, so callers can use the bytes without checking. The reader's own
// message is appended only when it gave one.
std::string ReadOrThrow(const std::string& path) {
    std::string bytes;
    std::string error;
    if (Engine::ReadWholeFile(path, bytes, &error) != Engine::ReadStatus::Ok)
        throw std::runtime_error("cannot read " + path + (error.empty() ? "" : ": " + error));
    return bytes;
}

// A failed write is logged and nothing is thrown or returned, so callers of the saving functions
// get no signal of it.
void WriteOrLog(const std::vector<uint8_t>& png, const std::string& path) {
    if (!FileTool::WriteFile(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), path))
        Engine::Logger::Instance().Error("ImageTool: cannot write " + path);
}

// Accepts null and already destroyed textures, so callers may pass a result that was never made.
// Other holders of the same pointer are left with a dead texture.
void DestroyNow(const std::shared_ptr<Texture2D>& texture) {
    if (texture && texture->IsAlive())
        Engine::Object::DestroyImmediate(texture.get());
}

// Draws `tex` stretched over a w x h target and reads the target into `into` at (x, y).
void DrawScaled(const Engine::Texture& tex, int w, int h, Texture2D& into, int x, int y) {
    auto target = Engine::RenderTexture::Create(w, h, 0, Engine::TextureFormat::ARGB32);
    // ReadPixels reads from the active target, which is global state. It is remembered here and
    // restored before the temporary target is destroyed, so later drawing does not point at a dead
    // one.
    Engine::RenderTexture* previous = Engine::RenderTexture::active();
    Engine::Graphics::Blit(&tex, target.get());
    Engine::RenderTexture::SetActive(target.get());
    into.ReadPixels(Engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), x, y);
    into.Apply();
    Engine::RenderTexture::SetActive(previous);
    Engine::Object::DestroyImmediate(target.get());
}

}  // namespace

std::shared_ptr<Texture2D> ImageTool::LoadTexture2D(const std::string& path) {
    auto texture = Texture2D::Create(1, 1, Engine::TextureFormat::RGBA32, false);
    const std::string bytes = ReadOrThrow(path);
    texture->LoadImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    texture->SetFilterMode(Engine::FilterMode::Bilinear);
    return texture;
}

void ImageTool::BuildThumb(const std::string& path, bool clip_blank, const std::string& to_path, int width,
                           int height, int space) {
    auto texture = LoadTexture2D(path);
    // Alpha 0 makes cropping remove only fully transparent edges. This overload loaded the texture
    // itself, so it also destroys it.
    BuildThumb(texture, clip_blank, to_path, width, height, space, 0);
    DestroyNow(texture);
}

void ImageTool::BuildThumb(const std::shared_ptr<Texture2D>& texutre, bool clip_blank,
                           const std::string& to_path, int width, int height, int space, uint8_t alpha) {
    BuildThumb(texutre, clip_blank, to_path, width, height, space, space, space, space, alpha);
}

// The texture stays the caller's and is not destroyed, but with clip_blank it is cropped in place,
// so the caller sees the smaller picture afterwards. If fitting fails, no file is written.
void ImageTool::BuildThumb(const std::shared_ptr<Texture2D>& texutre, bool clip_blank,
                           const std::string& to_path, int width, int height, int space_t, int space_b,
                           int space_l, int space_r, uint8_t alpha) {
    if (!texutre)
        return;
    if (clip_blank)
        ClipBorder(*texutre, alpha);
    auto result = BuildThumb(*texutre, width, height, space_t, space_b, space_l, space_r);
    if (!result)
        return;
    const auto png = result->EncodeToPNG();
    DestroyNow(result);
    WriteOrLog(png, to_path);
}

std::vector<uint8_t> ImageTool::BuildThumb(const std::string& path, bool clip_blank, int width, int height,
                                           int space, uint8_t alpha) {
    // The loaded texture has no other owner here; the overload called destroys it after encoding.
    return BuildThumb(LoadTexture2D(path), clip_blank, width, height, space, alpha);
}

std::vector<uint8_t> ImageTool::BuildThumb(const std::shared_ptr<Texture2D>& texture, bool clip_blank,
                                           int width, int height, int space, uint8_t alpha) {
    if (!texture)
        return {};
    if (clip_blank)
        ClipBorder(*texture, alpha);
    auto result = BuildThumb(*texture, width, height, space, space, space, space);
    // A failed fit gives an empty vector, and the source texture is still destroyed below.
    std::vector<uint8_t> png = result ? result->EncodeToPNG() : std::vector<uint8_t>{};
    DestroyNow(result);
    DestroyNow(texture);
    return png;
}

// With max_size zero or less, both sides are multiplied by scale. Otherwise scale is ignored and
// max_size caps the longer side: 1000 x 500 with 256 becomes 256 x 128, while a picture already
// within the cap keeps its size. A very thin picture can round down to a zero side, such as 2000 x
// 1 with 100, and the result is then empty.
std::vector<uint8_t> ImageTool::BuildThumb(const std::string& path, float scale, int max_size) {
    auto texture = LoadTexture2D(path);
    const int w = texture->width();
    const int h = texture->height();
    int tw = w, th = h;
    if (max_size <= 0) {
        tw = static_cast<int>(static_cast<float>(w) * scale);
        th = static_cast<int>(static_cast<float>(h) * scale);
    } else if (std::max(w, h) > max_size) {
        if (h > w) {
            th = max_size;
            tw = static_cast<int>(static_cast<float>(w) * static_cast<float>(max_size) /
                                  static_cast<float>(h));
        } else {
            tw = max_size;
            th = static_cast<int>(static_cast<float>(h) * static_cast<float>(max_size) /
                                  static_cast<float>(w));
        }
    }
    return BuildThumb(texture, false, tw, th, 0, 0);
}

std::shared_ptr<Texture2D> ImageTool::BuildThumb(const Texture2D& tex, int width, int height, int space_t,
                                                 int space_b, int space_l, int space_r) {
    if (width < 1 || height < 1 || tex.width() < 1 || tex.height() < 1) {
        Engine::Logger::Instance().Error("ImageTool.BuildThumb: empty size");
        return nullptr;
    }
    // The smaller ratio wins, so the whole picture fits and keeps its proportions. A 160 x 80
    // picture in a 100 x 100 box with margins of 10 gives min(80/160, 80/80) = 0.5, so it is drawn
    // 80 x 40 at x = 10, y = 30.
    const float s =
        std::min(static_cast<float>(width - space_l - space_r) / static_cast<float>(tex.width()),
                 static_cast<float>(height - space_t - space_b) / static_cast<float>(tex.height()));
    const int w2 = static_cast<int>(static_cast<float>(tex.width()) * s);
    const int h2 = static_cast<int>(static_cast<float>(tex.height()) * s);
    auto result = Texture2D::Create(width, height, Engine::TextureFormat::RGBA32, false);
    // Clears the whole box first, because the drawing below covers just the scaled rectangle and
    // the rest must stay transparent.
    result->SetPixels32(std::vector<Color32>(static_cast<std::size_t>(width) * height, Color32{0, 0, 0, 0}));
    result->Apply();
    // Margins wider than the box leave nothing to draw.
    if (w2 >= 1 && h2 >= 1)
        DrawScaled(tex, w2, h2, *result, (width + space_l - space_r - w2) / 2,
                   (height + space_b - space_t - h2) / 2);
    return result;
}

void ImageTool::ClipBorder(Texture2D& tex, uint8_t alpha) {
    const int w = tex.width();
    const int h = tex.height();
    const auto pixels = tex.GetPixels32();
    // The bounds start inverted, so the first matching pixel sets all four. If none matches, maxX
    // stays -1, which is the test for leaving the texture alone.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[static_cast<std::size_t>(y) * w + x].a > alpha) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return;
    // Both bounds are inclusive, hence the + 1: columns 2 to 5 give a width of 4.
    const int cw = maxX - minX + 1;
    const int ch = maxY - minY + 1;
    std::vector<Color32> cropped(static_cast<std::size_t>(cw) * ch);
    for (int y = 0; y < ch; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((minY + y) * w + minX), cw,
                    cropped.begin() + static_cast<std::ptrdiff_t>(y * cw));
    // The texture must take its new size before the pixels are set, since cropped holds exactly cw
    // x ch of them.
    tex.Resize(cw, ch);
    tex.Apply();
    tex.SetPixels32(cropped);
    tex.Apply();
}

// Red, green and blue of the mask act as weights for the given colours. r_color must not be null;
// a null g_color or b_color drops that channel from both the paint and the background share. The
// alpha of c must not be zero, because the channels are divided by it.
Color ImageTool::MaskColor(Color c, const Color* r_color, const Color* g_color, const Color* b_color,
                           Color back_color) {
    const float a = c.a;
    const float mr = c.r / a, mg = c.g / a, mb = c.b / a;
    // k is the share left to the background, the product of what each used mask leaves free. With
    // red alone at 0.5 and both colours' alpha at 0, the result is half r_color and half
    // back_color.
    float k = 1 - mr;
    if (g_color)
        k *= 1 - mg;
    if (b_color)
        k *= 1 - mb;
    // A colour's own alpha is a gain, not opacity: 0 keeps the weight and 1 doubles it.
    Color out = *r_color * (mr * (1 + r_color->a));
    if (g_color)
        out = out + *g_color * (mg * (1 + g_color->a));
    if (b_color)
        out = out + *b_color * (mb * (1 + b_color->a));
    out = out + back_color * (k + mr * (1 - k) * back_color.a);
    // The sums above also mixed the alpha channel, so the source alpha is put back to keep the
    // picture's outline.
    out.a = a;
    return out;
}

void ImageTool::SaveColorImage(const std::string& src, const std::string& dst) {
    // The colours stay as they are, but the picture is still encoded anew and its atlas regions
    // are still cut out.
    SaveColorImage(src, dst, ColorFunc([](Color c) { return c; }));
}

void ImageTool::SaveColorImage(const std::string& src, const std::string& dst, Color r_color,
                               Color back_color) {
    SaveColorImage(src, dst,
                   ColorFunc([=](Color c) { return MaskColor(c, &r_color, nullptr, nullptr, back_color); }));
}

void ImageTool::SaveColorImage(const std::string& src, const std::string& dst, Color r_color, Color g_color,
                               Color back_color) {
    SaveColorImage(src, dst,
                   ColorFunc([=](Color c) { return MaskColor(c, &r_color, &g_color, nullptr, back_color); }));
}

void ImageTool::SaveColorImage(const std::string& src, const std::string& dst, Color r_color, Color g_color,
                               Color b_color, Color back_color) {
    SaveColorImage(
        src, dst, ColorFunc([=](Color c) { return MaskColor(c, &r_color, &g_color, &b_color, back_color); }));
}

void ImageTool::SaveColorImage(const std::string& src, const std::string& dst, const ColorFunc& fun) {
    // The last four characters of both paths are cut off below as the extension, so shorter paths
    // would make the subtraction wrap around. The extension must be four characters long, dot
    // included, for the derived names to be right.
    if (src.size() < 4 || dst.size() < 4)
        throw std::invalid_argument("ImageTool.SaveColorImage: path too short");
    auto tex = LoadTexture2D(src);
    auto pixels = tex->GetPixels();
    for (auto& c : pixels)
        if (c.a >= 0.01f)
            c = fun(c);
    tex->SetPixels(pixels);
    tex->Apply();
    // For example, "hero.png" looks for "hero.bytes" beside it, and a dst of "out/hero.png" puts
    // the regions in "out/hero". They are cut from the pixels already recoloured.
    const std::string atlasPath = src.substr(0, src.size() - 4) + ".bytes";
    std::error_code ec;
    // With the error code given, a failed lookup counts as no atlas instead of throwing.
    if (std::filesystem::exists(atlasPath, ec)) {
        const std::string bytes = ReadOrThrow(atlasPath);
        auto atlas = SpineUtil::LoadAtlasFromBytes(
            ByteView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        if (atlas && !atlas->regions.empty())
            SaveAtlasTitle(dst.substr(0, dst.size() - 4), *tex, atlas->regions[0], atlas->scale);
    }
    WriteOrLog(tex->EncodeToPNG(), dst);
    DestroyNow(tex);
}

void ImageTool::SaveAtlasTitle(const std::string& folder, const Texture2D& tex,
                               const std::vector<std::shared_ptr<Spine::AtlasRegion>>& regions, float scale) {
    FileTool::CheckDir(folder);
    // One texture serves all regions; it is resized for each, since the previous round left it at
    // another size.
    auto work = Texture2D::Create(1, 1, Engine::TextureFormat::RGBA32, false);
    work->SetFilterMode(Engine::FilterMode::Bilinear);
    const auto source = tex.GetPixels();
    const int TW = tex.width();
    const int TH = tex.height();
    auto at = [&](int column, int row) {
        // Pixels outside the page read as transparent.
        if (column < 0 || row < 0 || column >= TW || row >= TH)
            return Color{0, 0, 0, 0};
        return source[static_cast<std::size_t>(row) * TW + column];
    };
    for (const auto& region : regions) {
        if (!region)
            continue;
        const int ow = region->originalWidth, oh = region->originalHeight;
        const int ox = static_cast<int>(region->offsetX), oy = static_cast<int>(region->offsetY);
        const ResolvedPath target = SafePath::ResolveUnder(folder, region->name + ".png");
        // A region is skipped, and the others go on, when its name does not resolve inside the
        // folder or its original size is empty or above 8192 x 8192 pixels in area. The product is
        // taken in 64 bits so that large sizes cannot overflow the check.
        if (!target.ok() || ow < 1 || oh < 1 || static_cast<int64_t>(ow) * oh > int64_t{8192} * 8192) {
            Engine::Logger::Instance().Error("ImageTool.SaveAtlasTitle: region skipped: " + region->name);
            continue;
        }
        std::vector<Color> out(static_cast<std::size_t>(ow) * oh, Color{0, 0, 0, 0});
        // Pixels that the offsets push outside the original size are dropped instead of written
        // past the buffer.
        auto put = [&](int column, int row, Color c) {
            if (column >= 0 && row >= 0 && column < ow && row < oh)
                out[static_cast<std::size_t>(row) * ow + column] = c;
        };
        if (!region->rotate) {
            for (int i = 0; i < region->height; ++i)
                for (int j = 0; j < region->width; ++j)
                    put(ox + j, oy + i, at(region->x + j, TH - region->height - region->y + i));
        } else {
            // A rotated region lies on the page turned a quarter, taking height columns and width
            // rows. Moving right in the output climbs the page, and moving up goes left on it.
            // With width 30, height 10, x and y 0 and a page height of 64, output pixel (0, 0)
            // comes from column 9, row 34.
            for (int r = 0; r < region->height; ++r)
                for (int c = 0; c < region->width; ++c)
                    put(ox + c, oy + r,
                        at(region->x + region->height - 1 - r, TH - region->width - region->y + c));
        }
        work->Resize(ow, oh);
        work->SetPixels(out);
        work->Apply();
        // A scale of 0.5 turns a 100-pixel side into 200. If a side falls below 1, ResizeTexture
        // leaves the texture alone and the region is saved at its original size.
        ResizeTexture(*work, static_cast<int>(static_cast<float>(ow) / scale),
                      static_cast<int>(static_cast<float>(oh) / scale));
        WriteOrLog(work->EncodeToPNG(), target.path.string());
    }
    DestroyNow(work);
}

void ImageTool::ResizeTexture(Texture2D& tex, int w, int h) {
    if (w < 1 || h < 1) {
        Engine::Logger::Instance().Error("ImageTool.ResizeTexture: empty size");
        return;
    }
    auto target = Engine::RenderTexture::GetTemporary(w, h, 0, Engine::TextureFormat::ARGB32);
    Engine::RenderTexture* previous = Engine::RenderTexture::active();
    // The picture must be drawn into the target before the texture is resized, as its old content
    // is the source. Resizing must in turn come before ReadPixels, which fills the full w x h
    // area.
    Engine::Graphics::Blit(&tex, target.get());
    tex.Resize(w, h);
    Engine::RenderTexture::SetActive(target.get());
    tex.ReadPixels(Engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
    tex.Apply();
    Engine::RenderTexture::SetActive(previous);
    Engine::RenderTexture::ReleaseTemporary(target);
}

}  // namespace TesselFrameWork
