/*
 * Collects UI vertices and index triples, and converts them from and to a Mesh. Vertices and
 * indices are two independent lists: the adding methods append without checking indices, and
 * FillMesh does the checking when it writes a mesh. The stream methods move between the indexed
 * form and a flat list with three vertices per triangle, in which shared corners are repeated.
 */
#include "platform/ui/VertexHelper.h"

#include "platform/log/Logger.h"
#include "platform/render/Mesh.h"

namespace Engine {

// Copies the mesh, so later edits here don't touch it until FillMesh is called.
VertexHelper::VertexHelper(const Mesh& mesh) {
    const auto& positions = mesh.vertices();
    const auto colors = mesh.colors32();
    const auto& normals = mesh.normals();
    const auto& tangents = mesh.tangents();
    // Resizing creates default vertices. An attribute the mesh lacks thus keeps the UIVertex
    // default, such as white for the colour and (0, 0, -1) for the normal.
    vertices_.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        UIVertex& v = vertices_[i];
        v.position = positions[i];
        // Each attribute array is checked on its own because it may be shorter than the positions,
        // or empty. A mesh with 4 positions and no colours gives four white vertices.
        if (i < colors.size())
            v.color = colors[i];
        if (i < normals.size())
            v.normal = normals[i];
        if (i < tangents.size())
            v.tangent = tangents[i];
        Vector2* uvs[4] = {&v.uv0, &v.uv1, &v.uv2, &v.uv3};
        for (int c = 0; c < 4; ++c) {
            const auto& uv = mesh.uv(c);
            if (i < uv.size())
                *uvs[c] = uv[i];
        }
    }
    indices_ = mesh.triangles();
}

void VertexHelper::Clear() {
    vertices_.clear();
    indices_.clear();
}

// Normal, tangent and uv1 to uv3 keep their defaults.
void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    vertices_.push_back(v);
}

void VertexHelper::AddTriangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void VertexHelper::AddUIVertexQuad(const UIVertex quad[4]) {
    // Taken before the corners are added, so it is the index of the first one. With 4 vertices
    // already present, start is 4 and the triangles are 4, 5, 6 and 6, 7, 4.
    const int start = currentVertCount();
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(quad[i]);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

// The stream must not be this helper's own vertices(), since Clear empties that list before the
// stream is read.
void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    Clear();
    // Integer division drops an incomplete last triangle: 8 entries give 6, and the last 2 are
    // ignored.
    const size_t whole = stream.size() / 3 * 3;
    vertices_.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(whole));
    indices_.resize(whole);
    for (size_t i = 0; i < whole; ++i)
        indices_[i] = static_cast<int>(i);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& vertices, const std::vector<int>& indices) {
    vertices_ = vertices;
    indices_ = indices;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    // Sized by indices, not vertices, because shared corners repeat: a quad has 4 vertices but 6
    // stream entries.
    stream.reserve(indices_.size());
    for (int index : indices_) {
        if (index >= 0 && index < currentVertCount())
            stream.push_back(vertices_[static_cast<size_t>(index)]);
    }
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int index) const {
    if (index >= 0 && index < currentVertCount())
        vertex = vertices_[static_cast<size_t>(index)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int index) {
    if (index >= 0 && index < currentVertCount())
        vertices_[static_cast<size_t>(index)] = vertex;
}

void VertexHelper::FillMesh(Mesh& mesh) const {
    mesh.Clear();
    const size_t n = vertices_.size();
    std::vector<Vector3> positions(n), normals(n);
    std::vector<Vector4> tangents(n);
    std::vector<Color32> colors(n);
    std::vector<Vector2> uv[4];
    for (auto& channel : uv)
        channel.resize(n);
    // Channel 0 is written in every case; channels 1 to 3 only when at least one vertex has a
    // non-zero value there.
    bool extraUv[4] = {true, false, false, false};
    for (size_t i = 0; i < n; ++i) {
        const UIVertex& v = vertices_[i];
        positions[i] = v.position;
        normals[i] = v.normal;
        tangents[i] = v.tangent;
        colors[i] = v.color;
        uv[0][i] = v.uv0;
        uv[1][i] = v.uv1;
        uv[2][i] = v.uv2;
        uv[3][i] = v.uv3;
        extraUv[1] |= !(v.uv1 == Vector2{});
        extraUv[2] |= !(v.uv2 == Vector2{});
        extraUv[3] |= !(v.uv3 == Vector2{});
    }
    mesh.SetVertices(std::move(positions));
    mesh.SetNormals(std::move(normals));
    mesh.SetTangents(std::move(tangents));
    mesh.SetColors32(colors);
    for (int c = 0; c < 4; ++c) {
        if (extraUv[c])
            mesh.SetUVs(c, std::move(uv[c]));
    }
    std::vector<int> triangles;
    triangles.reserve(indices_.size());
    bool dropped = false;
    // Testing t + 2 keeps the unsigned arithmetic from wrapping on an empty list and stops before
    // an incomplete triple. With 7 indices, t takes 0 and 3, and index 6 is left over.
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const int a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        const int count = static_cast<int>(n);
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            dropped = true;
            continue;
        }
        triangles.insert(triangles.end(), {a, b, c});
    }
    // One message covers the whole fill, however many triangles were dropped; leftover indices
    // count too.
    if (dropped || indices_.size() % 3 != 0)
        Logger::Instance().Error("VertexHelper: triangles naming missing vertices were dropped");
    mesh.SetTriangles(triangles);
    mesh.RecalculateBounds();
}

}  // namespace Engine
