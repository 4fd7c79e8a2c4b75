// One image drawn many times in one piece of geometry: each ImageInfo (centre
// x, y and size w, h in the image's local space) gets a copy of the whole
// sprite in its own rectangle. SetImageCount resizes the list (0..1000) and
// asks no rebuild; UpdateImage sets one copy and does. An empty list, or a
// graphic whose stream holds less than its rectangle (six vertices), draws
// nothing. There is no active test. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Graphic.h"

struct ImageInfo {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

class MultipleImage : public Engine::UI::BaseMeshEffect {
  public:
    static constexpr int32_t kMaxImages = 1000;

    // Counts below 0 or above 1000 change nothing.
    void SetImageCount(int32_t count);
    // Indices outside the list change nothing; numbers that are not finite are kept as 0.
    void UpdateImage(int32_t index, float x, float y, float w, float h);
    // Copies source vertices 0, 1, 2, 2, 4, 0 into the record's rectangle; a
    // source of fewer than six vertices adds nothing.
    static void AddImage(std::vector<Engine::UIVertex>& output, const std::vector<Engine::UIVertex>& source,
                         const ImageInfo& info);

    void ModifyMesh(Engine::VertexHelper& vertices) override;

    const std::vector<ImageInfo>& Infos() const { return m_Infos; }

  private:
    std::vector<ImageInfo> m_Infos;
};
