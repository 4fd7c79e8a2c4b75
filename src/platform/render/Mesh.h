// Meshes: vertices with positions, four uv channels, colours, normals and
// tangents, and index lists (submeshes) of triangles. Renderers draw submesh i
// with material i. An index list that names a missing vertex, or whose length
// is not a multiple of 3, is refused with an error. Hold meshes in a
// std::shared_ptr. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Object.h"

namespace Engine {

class Mesh : public Object {
  public:
    Mesh() : Object("") {}
    static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    // The setters copy into the mesh's own storage (reusing it) or take a moved list.
    void SetVertices(const std::vector<Vector3>& vertices) { vertices_ = vertices; }
    void SetVertices(std::vector<Vector3>&& vertices) { vertices_ = std::move(vertices); }
    // Channels 0..3 (uv, uv2, uv3, uv4). Other channels read empty and are not stored.
    const std::vector<Vector2>& uv(int channel = 0) const;
    void SetUVs(int channel, const std::vector<Vector2>& uvs);
    void SetUVs(int channel, std::vector<Vector2>&& uvs);
    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(const std::vector<Color>& colors) { colors_ = colors; }
    void SetColors(std::vector<Color>&& colors) { colors_ = std::move(colors); }
    std::vector<Color32> colors32() const;
    void SetColors32(const std::vector<Color32>& colors);
    const std::vector<Vector3>& normals() const { return normals_; }
    void SetNormals(const std::vector<Vector3>& normals) { normals_ = normals; }
    void SetNormals(std::vector<Vector3>&& normals) { normals_ = std::move(normals); }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    void SetTangents(const std::vector<Vector4>& tangents) { tangents_ = tangents; }
    void SetTangents(std::vector<Vector4>&& tangents) { tangents_ = std::move(tangents); }

    int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
    // Grows with empty lists or drops the last ones.
    void SetSubMeshCount(int count);
    // False (nothing changed) for a bad list; grows the submesh count to hold `submesh`.
    bool SetTriangles(const std::vector<int>& triangles, int submesh = 0);
    const std::vector<int>& GetTriangles(int submesh) const;
    // Every submesh's triangles, in order.
    std::vector<int> triangles() const;

    Bounds bounds() const { return bounds_; }
    void SetBounds(Bounds b) { bounds_ = b; }
    void RecalculateBounds();
    // Drops vertices, attributes and triangles (one empty submesh stays).
    void Clear();
    void MarkDynamic() {}

  private:
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uvs_[4];
    std::vector<Color> colors_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    std::vector<std::vector<int>> submeshes_ = {{}};
    Bounds bounds_;
};

}  // namespace Engine
