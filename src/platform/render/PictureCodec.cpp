/*
 * Decodes PNG and JPEG bytes into bottom-up RGBA pixels and encodes such pixels as PNG.
 * DecodePicture picks the decoder from the leading signature bytes, and each decoder reads the
 * header, checks the size, then allocates and reads the pixels. The PNG side reports failures
 * through return values. The JPEG side goes through DecodeJpegRaw, where library errors arrive as
 * a longjmp, and DecodeJpeg then copies its top-down buffer into the result with the rows flipped.
 * A refused picture comes back with ok false and a reason in error.
 */
#include "platform/render/PictureCodec.h"

#include <png.h>

#include <cstring>

// The JPEG library's headers need FILE and size_t first.
#include <jerror.h>
#include <jpeglib.h>
#include <cstdio>

#include <csetjmp>
#include <cstdlib>

namespace Engine {

namespace {

// ---- PNG: the library's simplified interface keeps its own error exits inside
// the library (each call returns 0 with a message instead of jumping out).

DecodedPicture DecodePng(std::span<const uint8_t> bytes, int maxSide) {
    DecodedPicture out;
    out.kind = PictureKind::Png;
    png_image image;
    // The library expects a zeroed struct with its version field set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        out.error = std::string("unreadable PNG: ") + image.message;
        png_image_free(&image);
        return out;
    }
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        out.error = "PNG of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " pixels exceeds the limit of " + std::to_string(maxSide) + " per side";
        // Leaving between begin and finish abandons an open read, so the library's internal state
        // has to be released here.
        png_image_free(&image);
        return out;
    }
    // Set after the header is read and before the pixels are: it tells the library which layout to
    // convert the file to.
    image.format = PNG_FORMAT_RGBA;
    std::vector<Color32> pixels(static_cast<size_t>(image.width) * image.height);
    // The stride counts components, one byte each here, so a row of 2 pixels gives -8. The buffer
    // pointer still names the lowest address; the library finds the last row itself.
    const png_int_32 stride = -static_cast<png_int_32>(image.width * 4);  // negative: bottom-up rows
    if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr)) {
        out.error = std::string("unreadable PNG: ") + image.message;
        png_image_free(&image);
        return out;
    }
    png_image_free(&image);
    out.ok = true;
    // png_image_free releases only the library's internal state, so width and height are still
    // readable.
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels = std::move(pixels);
    return out;
}

// ---- JPEG: the library's error exit is replaced by a jump back into
// DecodeJpegRaw, which holds no C++ objects (only plain data and malloc'ed
// memory it frees itself), so the jump skips no destructor.

struct JpegErrors {
    // Must stay the first member: the callbacks cast the library's jpeg_error_mgr pointer back to
    // the whole JpegErrors.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Set by JpegMessage and polled by DecodeJpegRaw, because a warning, unlike an error, does not
    // stop the library.
    int truncated;
};

struct JpegProgress {
    // First member for the same reason as in JpegErrors: JpegProgressCheck casts back from it.
    jpeg_progress_mgr base;
    // The callback receives only the common part of the state, which has no scan number, so the
    // full decoder is reached through here.
    j_decompress_ptr info;
};

constexpr int kMaxJpegScans = 256;
constexpr long kMaxJpegWorkMemory = 768L * 1024 * 1024;

// The library does not expect error_exit to return. The text is formatted into JpegErrors before
// the jump, where the setjmp branch of DecodeJpegRaw picks it up.
void JpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void JpegMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // Negative levels are warnings; the others are trace messages, dropped here so that nothing is
    // printed.
    if (level < 0) {
        // A warning: corrupt data the library would paper over. Premature end of
        // data means a truncated file, which is refused.
        if (info->err->msg_code == JWRN_JPEG_EOF)
            errors->truncated = 1;
        info->err->num_warnings++;
    }
}

// Bounds the work a hostile progressive file can ask for.
void JpegProgressCheck(j_common_ptr info) {
    auto* progress = reinterpret_cast<JpegProgress*>(info->progress);
    if (progress->info->input_scan_number > kMaxJpegScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        // No library error is pending here, so the text is written directly. The setjmp branch
        // adds its prefix, giving "unreadable JPEG: more than 256 scans".
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(errors->jump, 1);
    }
}

// Plain-data decoder: 0 and *pixels (malloc'ed, top-down RGBA) on success;
// otherwise non-zero with `message` filled. A size over `maxSide` is refused
// after the header, before the pixels are allocated.
int DecodeJpegRaw(const unsigned char* data, unsigned long size, int maxSide, unsigned char** pixels,
                  int* width, int* height, char* message, size_t messageSize) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    JpegProgress progress;
    // Both change after setjmp and are read after a longjmp; without volatile their values would
    // be indeterminate there.
    unsigned char* volatile buffer = nullptr;
    volatile int created = 0;
    std::memset(&info, 0, sizeof info);
    std::memset(&errors, 0, sizeof errors);
    std::memset(&progress, 0, sizeof progress);
    // The error manager has to be in place before jpeg_create_decompress, which can already report
    // an error through it.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.emit_message = JpegMessage;
    // Library errors raised below land here. `created` tells whether there is a decoder to
    // destroy, and freeing a null buffer does nothing.
    if (setjmp(errors.jump)) {
        std::snprintf(message, messageSize, "unreadable JPEG: %s", errors.message);
        if (created)
            jpeg_destroy_decompress(&info);
        std::free(buffer);
        return 1;
    }
    jpeg_create_decompress(&info);
    created = 1;
    // This and the progress hook are set after creation, which builds the memory manager and
    // clears the other fields of the struct.
    info.mem->max_memory_to_use = kMaxJpegWorkMemory;
    progress.base.progress_monitor = JpegProgressCheck;
    progress.info = &info;
    info.progress = &progress.base;
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 ||
        info.image_width > static_cast<JDIMENSION>(maxSide) ||
        info.image_height > static_cast<JDIMENSION>(maxSide)) {
        std::snprintf(message, messageSize, "JPEG of %u x %u pixels exceeds the limit of %d per side",
                      static_cast<unsigned>(info.image_width), static_cast<unsigned>(info.image_height),
                      maxSide);
        jpeg_destroy_decompress(&info);
        return 1;
    }
    // Chosen after the header, which resets the output defaults, and before decompression starts.
    // The library fills the fourth byte with 255, hence opaque pixels.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // The buffer below is sized at 4 bytes a pixel, so any other layout would not match its rows.
    if (info.output_components != 4) {
        std::snprintf(message, messageSize, "unreadable JPEG: unexpected colour layout");
        jpeg_destroy_decompress(&info);
        return 1;
    }
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 4;
    buffer = static_cast<unsigned char*>(std::malloc(rowBytes * info.output_height));
    if (!buffer) {
        std::snprintf(message, messageSize, "out of memory for a JPEG of %u x %u pixels",
                      static_cast<unsigned>(info.output_width), static_cast<unsigned>(info.output_height));
        jpeg_destroy_decompress(&info);
        return 1;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = buffer + rowBytes * info.output_scanline;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        // At the end of the input the memory source warns and supplies a fake end marker, so
        // decoding would go on with made-up rows.
        if (errors.truncated)
            break;
    }
    if (errors.truncated || info.output_scanline < info.output_height) {
        std::snprintf(message, messageSize, "unreadable JPEG: the data ends early");
        jpeg_destroy_decompress(&info);
        std::free(buffer);
        return 1;
    }
    jpeg_finish_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    // Checked again because jpeg_finish_decompress reads on to the end marker and can be the first
    // to run out of data.
    if (errors.truncated) {
        std::snprintf(message, messageSize, "unreadable JPEG: the data ends early");
        std::free(buffer);
        return 1;
    }
    *pixels = buffer;
    return 0;
}

DecodedPicture DecodeJpeg(std::span<const uint8_t> bytes, int maxSide) {
    DecodedPicture out;
    out.kind = PictureKind::Jpeg;
    unsigned char* raw = nullptr;
    int width = 0, height = 0;
    // Room for the longest library message plus the prefix that DecodeJpegRaw puts before it.
    char message[JMSG_LENGTH_MAX + 64] = {};
    if (DecodeJpegRaw(bytes.data(), static_cast<unsigned long>(bytes.size()), maxSide, &raw, &width, &height,
                      message, sizeof message) != 0) {
        out.error = message;
        return out;
    }
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 takes source row 2 and output row 2 takes source row 0. The
        // copy relies on Color32 being four bytes in r, g, b, a order.
        const unsigned char* src =
            raw + static_cast<size_t>(height - 1 - y) * width * 4;  // flip to bottom-up
        std::memcpy(&out.pixels[static_cast<size_t>(y) * width], src, static_cast<size_t>(width) * 4);
    }
    // DecodeJpegRaw hands over a malloc'ed buffer on success only, so the failure return above has
    // nothing to free.
    std::free(raw);
    out.ok = true;
    out.width = width;
    out.height = height;
    return out;
}

}  // namespace

PictureKind DetectPicture(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested before the bytes are read, so empty or very short input falls through
    // to Unknown.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0)
        return PictureKind::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureKind::Jpeg;
    return PictureKind::Unknown;
}

DecodedPicture DecodePicture(std::span<const uint8_t> bytes, int maxSide) {
    switch (DetectPicture(bytes)) {
        case PictureKind::Png:
            return DecodePng(bytes, maxSide);
        case PictureKind::Jpeg:
            return DecodeJpeg(bytes, maxSide);
        case PictureKind::Unknown:
            break;
    }
    DecodedPicture out;
    out.error = bytes.empty() ? "empty picture" : "not a PNG or JPEG picture";
    return out;
}

std::vector<uint8_t> EncodePng(std::span<const Color32> pixels, int width, int height, bool withAlpha) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height)
        return {};
    // Declared outside the branch because `source` may point into it until the second write is
    // done.
    std::vector<uint8_t> rgb;
    const void* source = pixels.data();
    png_int_32 stride = -static_cast<png_int_32>(width * 4);
    if (!withAlpha) {
        rgb.resize(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0; i < pixels.size(); ++i) {
            rgb[i * 3] = pixels[i].r, rgb[i * 3 + 1] = pixels[i].g, rgb[i * 3 + 2] = pixels[i].b;
        }
        source = rgb.data();
        // Three bytes a pixel without alpha: a 2 x 2 picture takes 12 bytes with a stride of -6.
        stride = -static_cast<png_int_32>(width * 3);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no output buffer the library only reports the size needed; the second call then writes
    // into a vector of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, source, stride, nullptr) || size == 0)
        return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, stride, nullptr))
        return {};
    // The second call stores the number of bytes really written in `size`, so the vector is cut to
    // it.
    out.resize(size);
    return out;
}

}  // namespace Engine
