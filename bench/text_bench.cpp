// Text layout speed: laying out and meshing 1,000 labels of 40 characters
// (glyphs already in the atlas, as in a running app), against summing the
// same labels' glyph advances straight from FreeType. BM_TextLayoutRatio
// times both in one run and reports layout / FreeType as a counter.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/render/Mesh.h"
#include "platform/ui/TextGeometry.h"

namespace {
using namespace Engine;

constexpr int kLabels = 1000, kLength = 40;

// Label i starts 7 * i characters into the 74-character word list and wraps round at its end, so
// neighbouring labels differ: label 1 starts at index 7, with "ck brown fox". As 7 and 74 share no
// factor, there are 74 different starts, and label 74 is label 0 again.
std::vector<std::string> Labels() {
    const std::string words = "the quick brown fox jumps over a lazy dog while seven wizards quietly hex ";
    std::vector<std::string> labels;
    for (int i = 0; i < kLabels; ++i) {
        std::string s;
        for (int k = 0; k < kLength; ++k)
            s += words[(i * 7 + k) % words.size()];
        labels.push_back(s);
    }
    return labels;
}

void BM_TextLayoutRatio(benchmark::State& state) {
    const auto labels = Labels();
    const auto font = FontAsset::Default();
    FT_Library lib;
    FT_Face face;
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, FontAsset::DefaultFontFile().c_str(), 0, &face);
    // A width of 0 means the same as the height, so FreeType measures at the size the engine's own
    // face info reports.
    FT_Set_Pixel_Sizes(face, 0, font->faceInfo().pointSize);
    TextSettings settings;
    settings.fontSize = 24;
    settings.rect = {0, 0, 2000, 100};
    TextInfo info;
    auto mesh = Mesh::Create();
    for (const auto& l : labels)  // fill the atlas first
        TextLayout::Generate(l, settings, info);
    using Clock = std::chrono::steady_clock;
    Clock::duration layout{}, freetype{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (const auto& l : labels) {
            TextLayout::Generate(l, settings, info);
            TextLayout::FillMesh(info, *mesh);
        }
        // Handing the vertex pointer to the benchmark library keeps the meshing work observable,
        // so the optimiser cannot drop it.
        benchmark::DoNotOptimize(mesh->vertices().data());
        layout += Clock::now() - start;

        start = Clock::now();
        double sum = 0;
        for (const auto& l : labels) {
            // Reading bytes as unsigned keeps a value above 127 from turning into a negative
            // character code.
            for (unsigned char c : l) {
                FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
                // Without the linear-design flag, linearHoriAdvance is the unhinted advance in
                // 16.16 fixed-point pixels, so dividing by 65536 gives pixels: 786432 becomes
                // 12.0.
                sum += face->glyph->linearHoriAdvance / 65536.0;
            }
        }
        benchmark::DoNotOptimize(sum);
        freetype += Clock::now() - start;
    }
    // The face belongs to the library, and FT_Done_FreeType also destroys the faces still open in
    // it, so the face has to be released first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    state.counters["layout_ms"] =
        std::chrono::duration<double, std::milli>(layout).count() / state.iterations();
    state.counters["freetype_ms"] =
        std::chrono::duration<double, std::milli>(freetype).count() / state.iterations();
    // Both durations add up over the same iterations, so the iteration count cancels and raw clock
    // ticks can be divided directly.
    state.counters["ratio"] = static_cast<double>(layout.count()) / static_cast<double>(freetype.count());
}
BENCHMARK(BM_TextLayoutRatio)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
