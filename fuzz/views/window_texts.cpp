// Versions and sizes reach the message window from downloaded replies: any
// text gives a version answer that is never newer than itself, that agrees
// with the comparison the other way round, and mode 4's message keeps its
// fixed first and last lines around a middle line only for a positive size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "views/WindowView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using TesselFrameWork::WindowView;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = all.find('\n');
    const std::string_view a = all.substr(0, cut);
    const std::string_view b =
        cut == std::string_view::npos ? std::string_view("1.181.1") : all.substr(cut + 1);

    if (WindowView::IsNewerVersion(a, a) || WindowView::IsNewerVersion(b, b))
        std::abort();
    if (WindowView::IsNewerVersion(a, b) && WindowView::IsNewerVersion(b, a))
        std::abort();

    const std::string disk(all);
    const std::string message = WindowView::UpdateSizeMessage("1", disk);
    const std::string first = "当前存在游戏更新内容(共1MB)";
    const std::string last = "\n<color=#999999ff>(建议在WiFi环境下更新)</color>";
    if (message.compare(0, first.size(), first) != 0 || message.size() < first.size() + last.size() ||
        message.compare(message.size() - last.size(), last.size(), last) != 0)
        std::abort();
    const auto read = WindowView::ReadDecimal(disk);
    const bool middle = message.size() != first.size() + last.size();
    if (middle != (read && *read > 0))
        std::abort();
    return 0;
}
