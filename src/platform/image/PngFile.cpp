#include "platform/image/PngFile.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Engine {

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > r->size - r->at)
        png_error(png, "truncated file");
    std::memcpy(out, r->data + r->at, count);
    r->at += count;
}

void OnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message ? message : "damaged file";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

PngImage PngFile::Decode(const uint8_t* data, size_t size) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        PngImage image;
        image.error = "not a PNG file";
        return image;
    }
    // Everything the decoder touches lives on the heap: a jump back from
    // libpng's error handler skips no destructor and reads no stale local.
    struct Context {
        Reader reader;
        std::string error;
        PngImage image;
        std::vector<png_bytep> rows;
    };
    Context* ctx = new Context{Reader{data, size}, {}, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx->error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
        PngImage failed;
        failed.error = ctx->error.empty() ? "damaged file" : ctx->error;
        delete ctx;
        return failed;
    }
    png_set_read_fn(png, &ctx->reader, ReadBytes);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    if (depth == 16)
        png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "unsupported pixel layout");
    ctx->image.width = static_cast<int>(width);
    ctx->image.height = static_cast<int>(height);
    ctx->image.rgba.resize(static_cast<size_t>(width) * height * 4);
    ctx->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        ctx->rows[y] = ctx->image.rgba.data() + static_cast<size_t>(y) * width * 4;
    png_read_image(png, ctx->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    PngImage image = std::move(ctx->image);
    delete ctx;
    return image;
}

PngImage PngFile::Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        PngImage image;
        image.error = "cannot open " + path.string();
        return image;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes.data(), bytes.size());
}

bool PngFile::Write(const std::filesystem::path& path, int width, int height,
                    const std::vector<uint8_t>& rgba, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return fail("bad image size");
    if (rgba.size() != static_cast<size_t>(width) * height * 4)
        return fail("pixel count does not match the size");
    std::filesystem::path temp = path;
    temp += ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return fail("cannot create " + temp.string());
    auto* pngError = new std::string();  // on the heap: see Decode
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, pngError, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        std::remove(temp.c_str());
        const std::string why = pngError->empty() ? "cannot write the image" : *pngError;
        delete pngError;
        return fail(why);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    delete pngError;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed) {
        std::remove(temp.c_str());
        return fail("cannot write " + temp.string());
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return fail("cannot replace " + path.string());
    }
    return true;
}

}  // namespace Engine
