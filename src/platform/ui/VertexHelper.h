// UI vertices and the vertex builder the graphics fill their meshes with.
//
// A VertexHelper holds vertices and triangles (index triples). The triangle
// stream (GetUIVertexStream) lists the three vertices of every triangle in
// order; a quad added with AddUIVertexQuad (corners lower-left, upper-left,
// upper-right, lower-right) gives the stream LL, UL, UR, UR, LR, LL.
#pragma once

#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace Engine {

class Mesh;

struct UIVertex {
    Vector3 position;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vector2 uv0;
    Vector2 uv1;
    Vector2 uv2;
    Vector2 uv3;

    static UIVertex Simple() { return {}; }
};

class VertexHelper {
  public:
    VertexHelper() = default;
    // Starts from a mesh's vertices, uvs, colours, normals, tangents and triangles.
    explicit VertexHelper(const Mesh& mesh);

    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }
    void Clear();

    void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    // Indices of vertices already added; out-of-range indices are refused when the mesh is filled.
    void AddTriangle(int a, int b, int c);
    // Four corners in the order lower-left, upper-left, upper-right, lower-right.
    void AddUIVertexQuad(const UIVertex quad[4]);
    // Replaces everything: every three stream entries make a triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    // Replaces the vertices, keeps `indices` as the triangles.
    void AddUIVertexStream(const std::vector<UIVertex>& vertices, const std::vector<int>& indices);

    // The three vertices of every triangle, in order (the list is replaced).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    // Out-of-range indices leave `vertex` unchanged.
    void PopulateUIVertex(UIVertex& vertex, int index) const;
    void SetUIVertex(const UIVertex& vertex, int index);

    // Writes the vertices and triangles into `mesh` (replacing its contents).
    // Triangles naming missing vertices are dropped with an error.
    void FillMesh(Mesh& mesh) const;

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

  private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace Engine
