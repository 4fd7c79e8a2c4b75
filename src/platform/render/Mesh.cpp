/*
 * Stores a mesh's vertex attributes and per-submesh index lists, and refuses index lists that
 * don't fit. Indices are checked against the vertex count at the moment of the SetTriangles call,
 * so set the vertices before the triangles. The bounds do not follow vertex changes: they move
 * only through RecalculateBounds, SetBounds or Clear.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

#include "platform/log/Logger.h"

namespace Engine {

namespace {
// Out-of-range reads return references to these lists, which outlive the call; a temporary would
// dangle.
const std::vector<Vector2> kNoUVs;
const std::vector<int> kNoTriangles;
}  // namespace

const std::vector<Vector2>& Mesh::uv(int channel) const {
    return channel >= 0 && channel < 4 ? uvs_[channel] : kNoUVs;
}

void Mesh::SetUVs(int channel, const std::vector<Vector2>& uvs) {
    if (channel >= 0 && channel < 4)
        uvs_[channel] = uvs;
}

void Mesh::SetUVs(int channel, std::vector<Vector2>&& uvs) {
    if (channel >= 0 && channel < 4)
        uvs_[channel] = std::move(uvs);
}

std::vector<Color32> Mesh::colors32() const {
    std::vector<Color32> out;
    out.reserve(colors_.size());
    for (const Color& c : colors_)
        out.push_back(Color32::From(c));
    return out;
}

void Mesh::SetColors32(const std::vector<Color32>& colors) {
    colors_.clear();
    colors_.reserve(colors.size());
    for (const Color32& c : colors)
        colors_.push_back(c.ToColor());
}

void Mesh::SetSubMeshCount(int count) {
    // A negative count becomes 0 first, because the cast to size_t would turn it into a huge size.
    submeshes_.resize(static_cast<size_t>(std::max(count, 0)));
}

bool Mesh::SetTriangles(const std::vector<int>& triangles, int submesh) {
    if (submesh < 0) {
        Logger::Instance().Error("Mesh.SetTriangles: negative submesh index");
        return false;
    }
    if (triangles.size() % 3 != 0) {
        Logger::Instance().Error("Mesh.SetTriangles: the index count is not a multiple of 3");
        return false;
    }
    for (int i : triangles) {
        if (i < 0 || i >= vertexCount()) {
            Logger::Instance().Error("Mesh.SetTriangles: an index names a vertex the mesh does not have");
            return false;
        }
    }
    // Setting submesh 2 on a mesh with one submesh grows the count to 3 and leaves submesh 1
    // empty.
    if (submesh >= subMeshCount())
        SetSubMeshCount(submesh + 1);
    submeshes_[static_cast<size_t>(submesh)] = triangles;
    return true;
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    return submesh >= 0 && submesh < subMeshCount() ? submeshes_[static_cast<size_t>(submesh)] : kNoTriangles;
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> out;
    // The submeshes index the same vertex list, so their lists join without any offset.
    for (const auto& s : submeshes_)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from the first vertex, not from zero, keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& v : vertices_) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::Clear() {
    vertices_.clear();
    for (auto& u : uvs_)
        u.clear();
    colors_.clear();
    normals_.clear();
    tangents_.clear();
    submeshes_ = {{}};
    bounds_ = {};
}

}  // namespace Engine
