/*
 * Turns a glTF 2.0 model into a mesh source through tiny_gltf, with the file access, image loading
 * and bounds checks supplied here. The two entry points load the model behind restricted file
 * callbacks and pass it to Import, which walks the node tree, composes world matrices and hands
 * each primitive to AddPrimitive. Reader copies accessor data out only after checking its extent.
 * A skin is handled last: AddSkin builds the skeleton parents first, rewrites the vertices' joint
 * numbers into bone numbers, then adds the animations. Failures come back as false with a message,
 * and the output may by then be partly filled.
 */
#include "GltfImport.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <sys/stat.h>

namespace {

// Row-vector matrices (row 3 the translation), as the engine keeps them.
struct Matrix {
    // Starts as the identity, so EngineFrame and LocalMatrix need to set only the entries that
    // differ. The last column stays 0, 0, 0, 1 for the usual transforms, which is why Point does
    // not divide by a fourth coordinate.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    // With row vectors the left operand acts first: a point times (a * b) goes through a, then b.
    // Import depends on this when it writes local * parent.
    Matrix operator*(const Matrix& b) const
    {
        Matrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += m[i][k] * b.m[k][j];
                r.m[i][j] = s;
            }
        return r;
    }
    // 'in' and 'out' must be different arrays here and in Direction: out[0] is written before
    // in[0] is read again for out[1].
    void Point(const float* in, float* out) const
    {
        for (int j = 0; j < 3; ++j)
            out[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + m[3][j];
    }
    // Leaves out row 3, since a direction has no place to move, and scales the result to unit
    // length.
    void Direction(const float* in, float* out) const
    {
        float length = 0;
        for (int j = 0; j < 3; ++j) {
            out[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j];
            length += out[j] * out[j];
        }
        // The tiny addend keeps the division defined when the length is 0, so a zero vector stays
        // zero. It vanishes in rounding for ordinary lengths: (0, 3, 4) still divides by exactly
        // 5.
        length = std::sqrt(length) + 1.1754944e-38f;
        for (int j = 0; j < 3; ++j)
            out[j] /= length;
    }
};

// glTF stands on +Y, the engine on +Z; both are right-handed. The turn of a quarter about X
// that takes one to the other, (x, y, z) -> (x, -z, y), also turns glTF's front (+Z) into the
// engine's (-Y), and as a rotation it keeps every triangle's winding.
Matrix EngineFrame()
{
    // Rows 1 and 2 are the images of the old Y and Z axes: Y goes to (0, 0, 1) and Z to (0, -1,
    // 0). ToEngineVector does the same turn without a matrix, so the two must change together, or
    // the skeleton and its keys would part from the vertices.
    Matrix r;
    r.m[1][1] = 0;
    r.m[1][2] = 1;
    r.m[2][1] = -1;
    r.m[2][2] = 0;
    return r;
}
void ToEngineVector(float* v)
{
    // The old y is kept because v[1] is overwritten before v[2] takes it: (1, 2, 3) becomes (1,
    // -3, 2).
    const float y = v[1];
    v[1] = -v[2];
    v[2] = y;
}
// A rotation's quaternion (x, y, z, w): its axis turns with the frame.
void ToEngineRotation(float* q) { ToEngineVector(q); }
// A scale along the axes: the axes trade places, not signs.
void ToEngineScale(float* s) { std::swap(s[1], s[2]); }

// The node's local transform: its matrix, or scale, then rotation, then translation.
Matrix LocalMatrix(const tinygltf::Node& node)
{
    Matrix r;
    // A matrix of 16 values takes the place of the separate parts, which are then not looked at.
    if (node.matrix.size() == 16) {
        // glTF stores column-major column-vector matrices: read in order they are the
        // row-vector form.
        for (int i = 0; i < 16; ++i)
            r.m[i / 4][i % 4] = static_cast<float>(node.matrix[i]);
        return r;
    }
    // The defaults are the identity's parts, so a part that is absent, or has the wrong number of
    // values, changes nothing.
    float s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1}, t[3] = {0, 0, 0};
    if (node.scale.size() == 3)
        for (int i = 0; i < 3; ++i)
            s[i] = static_cast<float>(node.scale[i]);
    if (node.rotation.size() == 4)
        for (int i = 0; i < 4; ++i)
            q[i] = static_cast<float>(node.rotation[i]);
    if (node.translation.size() == 3)
        for (int i = 0; i < 3; ++i)
            t[i] = static_cast<float>(node.translation[i]);
    // The formula expects a unit quaternion; nothing here normalises it. A quarter turn about Z,
    // (0, 0, 0.7071, 0.7071), gives a first row of about (0, 1, 0), so X turns to Y.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // The rotation's column-vector matrix, transposed into rows.
    const float rot[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
    };
    // Row i is the image of axis i, so multiplying whole rows by s[i] scales before the rotation.
    // Scaling the columns instead would scale after it.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = rot[i][j] * s[i];
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = t[j];
    return r;
}

// Copies accessor data into plain vectors. The reading methods go through Check first, and Element
// relies on that, as it tests nothing itself. The model and the error string are held by reference
// and must outlive the reader; a failure replaces the string's text and returns false.
class Reader {
public:
    Reader(const tinygltf::Model& model, std::string& error) : m_model(model), m_error(error) {}

    // The accessor's elements as floats, 'components' each; float data only.
    bool Floats(int index, int components, std::vector<float>& out)
    {
        const tinygltf::Accessor* accessor = Check(index, components);
        if (!accessor)
            return false;
        if (accessor->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
            return Fail("accessor " + std::to_string(index) + ": expected floats");
        // The count has been held against the buffer by Check, so the size asked for here is
        // bounded by data that is really present. A count of 0 gives an empty vector and succeeds.
        out.resize(accessor->count * components);
        for (size_t i = 0; i < accessor->count; ++i)
            std::memcpy(&out[i * components], Element(*accessor, i), sizeof(float) * components);
        // NaN and infinity are refused here, before they can spread through the matrix products
        // and normal sums or upset the ordering test on animation times.
        for (float v : out)
            if (!std::isfinite(v))
                return Fail("accessor " + std::to_string(index) + ": a value is not finite");
        return true;
    }

    // Unsigned integer scalars of 8, 16 or 32 bits.
    bool Indices(int index, std::vector<uint32_t>& out) { return Unsigned(index, 1, out, "indices"); }

    // Unsigned integers of 8, 16 or 32 bits, 'components' each.
    bool Unsigned(int index, int components, std::vector<uint32_t>& out, const char* what)
    {
        const tinygltf::Accessor* accessor = Check(index, components);
        if (!accessor)
            return false;
        out.resize(accessor->count * components);
        // Elements lie a stride apart but their components are adjacent, so p + 2 * c and p + 4 *
        // c step within one element. The wider types go through memcpy because the bytes need not
        // be aligned for them.
        for (size_t i = 0; i < accessor->count; ++i) {
            const unsigned char* p = Element(*accessor, i);
            for (int c = 0; c < components; ++c) {
                uint32_t& value = out[i * components + c];
                switch (accessor->componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = p[c]; break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t v;
                    std::memcpy(&v, p + 2 * c, 2);
                    value = v;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&value, p + 4 * c, 4); break;
                default:
                    return Fail("accessor " + std::to_string(index) + ": " + what + " must be unsigned integers");
                }
            }
        }
        return true;
    }

    // Floats, or unsigned bytes or shorts normalised to 0..1, 'components' each.
    bool UnitFloats(int index, int components, std::vector<float>& out)
    {
        const tinygltf::Accessor* accessor = Check(index, components);
        if (!accessor)
            return false;
        if (accessor->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
            return Floats(index, components, out);
        // The divisor is the type's largest value, so a byte of 51 reads as 51 / 255 = 0.2. A
        // divisor of 0 marks a type that is not accepted and is refused before the division.
        const float top = accessor->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 255.0f
                          : accessor->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 65535.0f
                                                                                              : 0.0f;
        std::vector<uint32_t> values;
        if (top == 0.0f || !accessor->normalized)
            return Fail("accessor " + std::to_string(index) + ": expected floats or normalised integers");
        if (!Unsigned(index, components, values, "weights"))
            return false;
        out.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            out[i] = static_cast<float>(values[i]) / top;
        return true;
    }

    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const std::string& message)
    {
        m_error = message;
        return false;
    }

private:
    // Returns the accessor only when its whole extent lies inside its view and the view inside its
    // buffer; otherwise null, with the error set. The tests are ordered so that each index is
    // checked before it is used to look something up.
    const tinygltf::Accessor* Check(int index, int components)
    {
        if (index < 0 || index >= static_cast<int>(m_model.accessors.size())) {
            Fail("accessor " + std::to_string(index) + " is not in the file");
            return nullptr;
        }
        const tinygltf::Accessor& accessor = m_model.accessors[index];
        if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type)) != components) {
            Fail("accessor " + std::to_string(index) + ": expected " + std::to_string(components) + " components");
            return nullptr;
        }
        if (accessor.sparse.isSparse || accessor.bufferView < 0 ||
            accessor.bufferView >= static_cast<int>(m_model.bufferViews.size())) {
            Fail("accessor " + std::to_string(index) + ": no buffer view");
            return nullptr;
        }
        const tinygltf::BufferView& view = m_model.bufferViews[accessor.bufferView];
        // The stride comes from the view, or from the element size when the view is tightly
        // packed. An unknown type or a misaligned stride yields a value that is not positive,
        // which the next test refuses.
        const int stride = accessor.ByteStride(view);
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType)) * components;
        if (stride <= 0 || size <= 0 || view.buffer < 0 || view.buffer >= static_cast<int>(m_model.buffers.size())) {
            Fail("accessor " + std::to_string(index) + ": bad layout");
            return nullptr;
        }
        const size_t bufferSize = m_model.buffers[view.buffer].data.size();
        // The last element's end, in 64 bits: a count or offset that would wrap is refused.
        uint64_t need = 0;
        // The last element needs only its own size, not a full stride. Three elements of 12 bytes
        // at stride 16 need 16 * 2 + 12 = 44 bytes, plus the accessor's offset. With no elements
        // 'need' stays 0, which also keeps count - 1 from wrapping.
        bool wraps = false;
        if (accessor.count > 0) {
            uint64_t span = 0;
            wraps = __builtin_mul_overflow(uint64_t(stride), uint64_t(accessor.count - 1), &span) ||
                    __builtin_add_overflow(span, uint64_t(size), &span) ||
                    __builtin_add_overflow(span, uint64_t(accessor.byteOffset), &need);
        }
        // The view's offset is compared first, so the subtraction after it cannot go below zero.
        // Adding offset and length instead could wrap and let a bad view through.
        if (wraps || view.byteOffset > bufferSize || view.byteLength > bufferSize - view.byteOffset ||
            need > view.byteLength) {
            Fail("accessor " + std::to_string(index) + ": reaches past its buffer");
            return nullptr;
        }
        return &accessor;
    }
    // Call only with an accessor that Check returned and an i below its count.
    const unsigned char* Element(const tinygltf::Accessor& accessor, size_t i) const
    {
        const tinygltf::BufferView& view = m_model.bufferViews[accessor.bufferView];
        return m_model.buffers[view.buffer].data.data() + view.byteOffset + accessor.byteOffset +
               static_cast<size_t>(accessor.ByteStride(view)) * i;
    }

    const tinygltf::Model& m_model;
    std::string& m_error;
};

// The file callbacks of the loader: only regular files inside the source's folder are read.
struct SourceFolder {
    std::filesystem::path root;   // canonical; empty: no external file may be read
};

// Decides on the resolved path, so ".." parts and symbolic links are followed before the
// comparison. With root /a/b, the path /a/b/../c/x resolves to /a/c/x, is "../c/x" relative to the
// root, and is refused. A path that cannot be resolved counts as outside.
bool IsInside(const std::string& path, const SourceFolder& folder)
{
    if (folder.root.empty())
        return false;
    std::error_code failure;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, failure);
    if (failure)
        return false;
    const std::filesystem::path relative = resolved.lexically_relative(folder.root);
    // Compares the first path component, not leading characters, so a file named "..data" directly
    // in the folder still counts as inside.
    return !relative.empty() && *relative.begin() != "..";
}

bool FileExistsIn(const std::string& path, void* folder)
{
    // A path outside is "found" so that reading it is refused with its reason.
    std::error_code failure;
    return !IsInside(path, *static_cast<SourceFolder*>(folder)) || std::filesystem::exists(path, failure);
}

// The path is handed back unchanged, so "~" or a variable in a uri is not expanded.
std::string ExpandNothing(const std::string& path, void*) { return path; }

// Both tests come before the open, because opening a FIFO could already block. Messages are
// appended, since the loader may have put text in the string before.
bool ReadFileIn(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* folder)
{
    if (!IsInside(path, *static_cast<SourceFolder*>(folder))) {
        *error += path + ": refused, it is not inside the source's folder\n";
        return false;
    }
    if (!IsRegularFile(path)) {
        *error += path + ": refused, it is not a regular file\n";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    // Stream buffer iterators take the bytes as they are, without skipping white space. A failed
    // open leaves the stream failed but not at its end, which the next test reports.
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
        *error += path + ": cannot be read\n";
        return false;
    }
    return true;
}

// Fills the write slot of the callbacks, so that an attempt to save fails with a reason.
bool WriteNothing(std::string* error, const std::string& path, const std::vector<unsigned char>&, void*)
{
    *error += path + ": the importer writes nothing\n";
    return false;
}

// The loader keeps only a pointer to 'folder', which must therefore outlive each load made with
// that loader.
void UseSourceFolder(tinygltf::TinyGLTF& loader, SourceFolder& folder)
{
    tinygltf::FsCallbacks callbacks{};
    callbacks.FileExists = FileExistsIn;
    callbacks.ExpandFilePath = ExpandNothing;
    callbacks.ReadWholeFile = ReadFileIn;
    callbacks.WriteWholeFile = WriteNothing;
    callbacks.user_data = &folder;
    loader.SetFsCallbacks(callbacks);
}

bool NoImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    // Returning true without decoding lets the load go on; false would make the loader reject the
    // model over an image.
    return true;   // textures are named by material, not converted here
}

// A primitive without normals gets the area-weighted normals of the triangles around each of
// its vertices (straight up where they cancel out).
void SmoothNormals(MeshSource& out, uint32_t base, const std::vector<uint32_t>& indices)
{
    // The sums cover the vertices from 'base' to the end, so the primitive must be the last one
    // added and its indices already checked. Entry 0 belongs to vertex 'base'.
    std::vector<float> sums((out.VertexCount() - base) * 3, 0.0f);
    const float* p = out.positions.data();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = base + indices[i], b = base + indices[i + 1], c = base + indices[i + 2];
        float e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = p[b * 3 + k] - p[a * 3 + k];
            e2[k] = p[c * 3 + k] - p[a * 3 + k];
        }
        // The cross product is left at its full length, twice the triangle's area, which is what
        // weights the sum. Edges (2, 0, 0) and (0, 1, 0) give (0, 0, 2) for an area of 1.
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        for (uint32_t v : {a, b, c})
            for (int k = 0; k < 3; ++k)
                sums[(v - base) * 3 + k] += n[k];
    }
    for (size_t v = 0; v < sums.size() / 3; ++v) {
        const float* n = &sums[v * 3];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        float* normal = &out.normals[(base + v) * 3];
        // Below this length the direction is mostly rounding error, so the vertex keeps the (0, 0,
        // 1) that AddPrimitive gave it.
        if (length > 1e-12f) {
            for (int k = 0; k < 3; ++k)
                normal[k] = n[k] / length;
        }
    }
}

// Appends one primitive to 'out'. The attributes are read and their counts compared before the
// first vertex is added; the index values are tested later, while the triangles are added, so a
// failure there leaves vertices behind.
bool AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive, const Matrix& world, bool skinned,
                  MeshSource& out, std::string& error)
{
    // A mode of -1 means that none was given, and glTF's default is triangles. Strips and fans are
    // passed over as well, without an error.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1)
        return true;   // points and lines have no surface
    Reader read(model, error);
    auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end())
        return read.Fail("a primitive has no positions");
    std::vector<float> positions, normals, uvs;
    if (!read.Floats(position->second, 3, positions))
        return false;
    const size_t count = positions.size() / 3;
    if (auto n = primitive.attributes.find("NORMAL"); n != primitive.attributes.end()) {
        if (!read.Floats(n->second, 3, normals))
            return false;
    }
    if (auto t = primitive.attributes.find("TEXCOORD_0"); t != primitive.attributes.end()) {
        if (!read.Floats(t->second, 2, uvs))
            return false;
    }
    // An absent attribute leaves its vector empty and is allowed. One that is present must match
    // the positions, because the vertex loop indexes them all with the same v.
    if ((!normals.empty() && normals.size() != count * 3) || (!uvs.empty() && uvs.size() != count * 2))
        return read.Fail("a primitive's attributes differ in count");
    // The joints index the skin's joint list; AddSkin turns them into bones.
    std::vector<uint32_t> joints;
    std::vector<float> weights;
    auto j = primitive.attributes.find("JOINTS_0");
    auto w = primitive.attributes.find("WEIGHTS_0");
    // Joints and weights are used only as a pair and only on a skinned node; otherwise 'weights'
    // stays empty and the vertices are not bound.
    if (skinned && j != primitive.attributes.end() && w != primitive.attributes.end()) {
        if (!read.Unsigned(j->second, MeshSource::kInfluences, joints, "joints") ||
            !read.UnitFloats(w->second, MeshSource::kInfluences, weights))
            return false;
        if (joints.size() != count * MeshSource::kInfluences || weights.size() != joints.size())
            return read.Fail("a primitive's attributes differ in count");
    }
    std::vector<uint32_t> indices;
    if (primitive.indices >= 0) {
        if (!read.Indices(primitive.indices, indices))
            return false;
    } else {
        // Without an index list the vertices are taken in order, three to a triangle. No vertex is
        // then shared, so normals made by SmoothNormals come out flat per triangle.
        for (uint32_t i = 0; i < count; ++i)
            indices.push_back(i);
    }
    if (indices.size() % 3)
        return read.Fail("a triangle list's index count is not a multiple of 3");
    // Taken before vertices are added: the primitive's own indices start at 0 and are shifted by
    // this number to reach its vertices in the joined list.
    const uint32_t base = static_cast<uint32_t>(out.VertexCount());
    // A skinned primitive stays in the skeleton's bind space, turned into the engine's frame as
    // the joints are.
    const Matrix place = skinned ? EngineFrame() : world;
    for (size_t v = 0; v < count; ++v) {
        // Straight up is the normal when the primitive has none, and SmoothNormals later replaces
        // it where it can.
        float p[3], n[3] = {0, 0, 1};
        place.Point(&positions[v * 3], p);
        if (!normals.empty())
            place.Direction(&normals[v * 3], n);
        const float u = uvs.empty() ? 0 : uvs[v * 2], tv = uvs.empty() ? 0 : uvs[v * 2 + 1];
        const uint32_t vertex = out.AddVertex(p[0], p[1], p[2], n[0], n[1], n[2], u, tv);
        if (!weights.empty())
            out.BindVertex(vertex, &joints[v * MeshSource::kInfluences], &weights[v * MeshSource::kInfluences]);
    }
    for (size_t i = 0; i < indices.size(); i += 3) {
        // The index is compared with this primitive's count before 'base' is added. Compared
        // afterwards with the joined list, a bad index could pass by landing on another
        // primitive's vertex.
        for (int k = 0; k < 3; ++k)
            if (indices[i + k] >= count)
                return read.Fail("an index names a vertex past the primitive's");
        out.AddTriangle(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
    }
    // Must follow the triangle loop, which has by now refused indices out of range; SmoothNormals
    // uses them unchecked.
    if (normals.empty())
        SmoothNormals(out, base, indices);
    // Without a valid material the triangles get number 0 and no name is added. Materials are
    // matched by name, so two that share a name share a number.
    uint32_t material = 0;
    if (primitive.material >= 0 && primitive.material < static_cast<int>(model.materials.size())) {
        const std::string& name = model.materials[primitive.material].name;
        auto found = std::find(out.materials.begin(), out.materials.end(), name);
        if (found == out.materials.end())
            found = out.materials.insert(found, name);
        material = static_cast<uint32_t>(found - out.materials.begin());
    }
    // The first resize brings the list to the triangles that stood before this primitive, the
    // second gives the new ones their material. With 10 triangles before and 4 added, the sizes
    // are 10 and then 14.
    out.triangleMaterials.resize(out.indices.size() / 3 - indices.size() / 3, 0);
    out.triangleMaterials.resize(out.indices.size() / 3, material);
    return true;
}

// A flag is set only for a part the node really gives, so an absent part stays as AnimTransform's
// default. Each part is turned into the engine's frame by itself, the way the animation keys are.
AnimTransform RestOf(const tinygltf::Node& node)
{
    AnimTransform rest;
    if (node.translation.size() == 3) {
        rest.flags |= ANIM_HAS_POSITION;
        for (int i = 0; i < 3; ++i)
            rest.position[i] = static_cast<float>(node.translation[i]);
        ToEngineVector(rest.position);
    }
    if (node.rotation.size() == 4) {
        rest.flags |= ANIM_HAS_ORIENTATION;
        for (int i = 0; i < 4; ++i)
            rest.orientation[i] = static_cast<float>(node.rotation[i]);
        ToEngineRotation(rest.orientation);
    }
    if (node.scale.size() == 3) {
        rest.flags |= ANIM_HAS_SCALE_SHEAR;
        float s[3];
        for (int i = 0; i < 3; ++i)
            s[i] = static_cast<float>(node.scale[i]);
        ToEngineScale(s);
        // The scale goes on the diagonal of a 3 x 3 matrix, after the swap: glTF's (1, 2, 3) is
        // stored as 1, 3, 2.
        for (int i = 0; i < 3; ++i)
            rest.scaleShear[i][i] = s[i];
    }
    return rest;
}

// Runs once, after the whole node walk: it rewrites the bone numbers of the vertices in place, and
// a second pass would map numbers already mapped. out.name must be settled by then, as it names
// the skeleton and the track groups.
bool AddSkin(const tinygltf::Model& model, const tinygltf::Skin& skin, const std::vector<int>& parents,
             MeshSource& out, std::string& error)
{
    Reader read(model, error);
    out.hasModel = true;
    out.model.model.name = out.name;
    AnimSkeleton& skeleton = out.model.model.skeleton;
    skeleton.SetName(out.name);
    // Parents first: each joint after the joint above it.
    std::map<int, int> boneOfNode;
    // Adds a joint after first adding its nearest ancestor in the skin, by recursion. A joint
    // already in the map is done, so the order of the skin's list does not matter.
    std::function<bool(int, int)> add = [&](int node, int depth) -> bool {
        if (boneOfNode.count(node))
            return true;
        // A chain of distinct joints cannot be deeper than the number of joints, so going past
        // that means the parents lead back to a joint still being added.
        if (depth > static_cast<int>(skin.joints.size()))
            return read.Fail("the skin's joints form a loop");
        int parentBone = -1;
        // Climbs past nodes that are not joints until it meets one that is. If none is met,
        // parentBone stays -1 and the bone is a root.
        for (int p = parents[node]; p >= 0; p = parents[p]) {
            if (std::find(skin.joints.begin(), skin.joints.end(), p) != skin.joints.end()) {
                if (!add(p, depth + 1))
                    return false;
                parentBone = boneOfNode[p];
                break;
            }
        }
        const tinygltf::Node& joint = model.nodes[node];
        const std::string name = joint.name.empty() ? "joint" + std::to_string(node) : joint.name;
        if (!skeleton.AddBone(name, parentBone, RestOf(joint), AnimMat4(), 0.0f))
            return read.Fail("joint " + name + ": bad parent");
        // The bone just added is the last one, hence count - 1.
        boneOfNode[node] = skeleton.GetBoneCount() - 1;
        return true;
    };
    for (int joint : skin.joints) {
        if (joint < 0 || joint >= static_cast<int>(model.nodes.size()))
            return read.Fail("a joint is not in the file");
        if (!add(joint, 0))
            return false;
    }
    // Needs the complete skeleton, so it follows the loop. The skin's own inverse bind matrices
    // are not read.
    skeleton.ComputeInverseWorldRest();
    // Goes from place in the skin's list to node to bone. With joints {7, 3} and node 3 the parent
    // of 7, node 3 becomes bone 0 and node 7 bone 1, so a vertex's joint 0 turns into 1.
    for (uint32_t& joint : out.boneIndices) {
        if (joint >= skin.joints.size())
            return read.Fail("a vertex names a joint past the skin's");
        joint = static_cast<uint32_t>(boneOfNode[skin.joints[joint]]);
    }

    for (const tinygltf::Animation& source : model.animations) {
        AnimAnimation animation;
        animation.SetName(source.name.empty() ? "anim" + std::to_string(out.model.animations.size()) : source.name);
        AnimTrackGroup& group = animation.AddTrackGroup(out.name);
        // glTF has a separate channel for each of translation, rotation and scale; this map brings
        // the channels of one bone together on one track.
        std::map<int, int> trackOfBone;
        float duration = 0;
        for (const tinygltf::AnimationChannel& channel : source.channels) {
            auto bone = boneOfNode.find(channel.target_node);
            if (bone == boneOfNode.end() || channel.sampler < 0 ||
                channel.sampler >= static_cast<int>(source.samplers.size()))
                continue;   // nodes outside the skin, and weights, move nothing here
            const tinygltf::AnimationSampler& sampler = source.samplers[channel.sampler];
            AnimCurveKind kind;
            int components;
            if (channel.target_path == "translation") {
                kind = ANIM_CURVE_POSITION;
                components = 3;
            } else if (channel.target_path == "rotation") {
                kind = ANIM_CURVE_ORIENTATION;
                components = 4;
            } else if (channel.target_path == "scale") {
                kind = ANIM_CURVE_SCALE_SHEAR;
                components = 3;
            } else {
                continue;
            }
            std::vector<float> times, values;
            if (!read.Floats(sampler.input, 1, times) || !read.Floats(sampler.output, components, values))
                return false;
            // A cubic key stores in-tangent, value and out-tangent, so value k sits at 3k + 1. Two
            // translation keys make 18 floats, of which 3 to 5 and 12 to 14 are kept.
            if (sampler.interpolation == "CUBICSPLINE") {
                // Keep the values between the tangents.
                std::vector<float> kept;
                for (size_t k = 0; k < values.size() / (3 * components); ++k)
                    kept.insert(kept.end(), values.begin() + (3 * k + 1) * components,
                                values.begin() + (3 * k + 2) * components);
                values = kept;
            }
            // Checked after the tangents are dropped, when there must be one value per time. Equal
            // neighbouring times pass; falling ones do not, as times.back() is taken below as the
            // curve's end.
            if (values.size() != times.size() * components || !std::is_sorted(times.begin(), times.end()))
                return read.Fail("animation " + animation.GetName() + ": keys and values differ");
            for (size_t k = 0; k < times.size(); ++k) {
                float* key = &values[k * components];
                if (kind == ANIM_CURVE_POSITION)
                    ToEngineVector(key);
                else if (kind == ANIM_CURVE_ORIENTATION)
                    ToEngineRotation(key);
                else
                    ToEngineScale(key);
            }
            // Scale curves carry a 3 x 3 matrix, nine floats a key, with the scale on the
            // diagonal. This follows the turn into the engine's frame, which works on three floats
            // a key.
            if (kind == ANIM_CURVE_SCALE_SHEAR) {
                std::vector<float> matrices;
                for (size_t k = 0; k < times.size(); ++k) {
                    const float* s = &values[k * 3];
                    matrices.insert(matrices.end(), {s[0], 0, 0, 0, s[1], 0, 0, 0, s[2]});
                }
                values = matrices;
            }
            // The track is made when the first usable channel for the bone appears, under the
            // bone's name, so a bone without keys gets none.
            auto track = trackOfBone.find(bone->second);
            if (track == trackOfBone.end())
                track = trackOfBone.emplace(bone->second, group.AddTrack(skeleton.GetBoneName(bone->second))).first;
            group.SetCurve(track->second, kind, times.data(), values.data(), static_cast<uint32_t>(times.size()));
            if (!times.empty())
                duration = std::max(duration, times.back());
        }
        // The duration is the latest key time over the animation's curves. An animation that moves
        // none of the joints is still added, with duration 0.
        animation.SetDuration(duration);
        out.model.animations.push_back(std::move(animation));
    }
    return true;
}

bool Import(tinygltf::Model& model, MeshSource& out, std::string& error)
{
    // Covers the whole file, not just the scene, because a joint's ancestors may lie outside the
    // scene's nodes. -1 marks a node without a parent.
    std::vector<int> parents(model.nodes.size(), -1);
    for (size_t n = 0; n < model.nodes.size(); ++n)
        for (int child : model.nodes[n].children)
            if (child >= 0 && child < static_cast<int>(model.nodes.size()))
                parents[child] = static_cast<int>(n);
    std::vector<int> roots;
    // An absent or invalid default scene falls back to scene 0. A file without scenes starts from
    // the nodes that have no parent.
    if (!model.scenes.empty()) {
        const int scene = model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size()) ?
                              model.defaultScene : 0;
        roots = model.scenes[scene].nodes;
    } else {
        for (size_t n = 0; n < model.nodes.size(); ++n)
            if (parents[n] < 0)
                roots.push_back(static_cast<int>(n));
    }
    const tinygltf::Skin* skin = nullptr;
    std::vector<bool> seen(model.nodes.size(), false);
    std::function<bool(int, const Matrix&)> visit = [&](int node, const Matrix& parent) -> bool {
        // Marking nodes ends the walk on a loop of children and adds a node reached twice only
        // once. Numbers that are not in the file are passed over.
        if (node < 0 || node >= static_cast<int>(model.nodes.size()) || seen[node])
            return true;
        seen[node] = true;
        const tinygltf::Node& n = model.nodes[node];
        // Local first, then parent. The roots are visited with EngineFrame as their parent, so the
        // turn into the engine's frame comes last and is applied once.
        const Matrix world = LocalMatrix(n) * parent;
        if (n.mesh >= 0 && n.mesh < static_cast<int>(model.meshes.size())) {
            const bool skinned = n.skin >= 0 && n.skin < static_cast<int>(model.skins.size());
            // The skin is only noted here. AddSkin has to wait until the walk has added the
            // vertices whose joint numbers it rewrites.
            if (skinned && !skin)
                skin = &model.skins[n.skin];
            for (const tinygltf::Primitive& primitive : model.meshes[n.mesh].primitives)
                if (!AddPrimitive(model, primitive, world, skinned, out, error))
                    return false;
            // The first mesh with a name gives its name to the result, unless 'out' came in with
            // one.
            if (out.name.empty())
                out.name = model.meshes[n.mesh].name;
        }
        for (int child : n.children)
            if (!visit(child, world))
                return false;
        return true;
    };
    for (int root : roots)
        if (!visit(root, EngineFrame()))
            return false;
    if (out.indices.empty()) {
        error = "no triangles";
        return false;
    }
    if (out.name.empty())
        out.name = "mesh";
    return !skin || AddSkin(model, *skin, parents, out, error);
}

}  // namespace

// Follows symbolic links, so a link to a regular file counts as one. A path that does not exist
// gives false.
bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ImportGltfFile(const std::string& path, MeshSource& out, std::string& error)
{
    // Tested before the loader is set up, so that a FIFO or device given as the source itself is
    // never opened.
    if (!IsRegularFile(path)) {
        error = "not a regular file";
        return false;
    }
    SourceFolder folder;
    std::error_code failure;
    // Made absolute first, since a bare "mesh.gltf" has no parent folder to take. The root is
    // resolved as IsInside resolves its paths; otherwise a link in the folder's path would make
    // its own files look outside.
    folder.root = std::filesystem::weakly_canonical(std::filesystem::absolute(path, failure).parent_path(), failure);
    if (failure) {
        error = "its folder cannot be resolved";
        return false;
    }
    tinygltf::TinyGLTF loader;
    UseSourceFolder(loader, folder);
    loader.SetImageLoader(NoImages, nullptr);
    tinygltf::Model model;
    std::string warning;
    // Only the exact ending ".glb" with something before it selects the binary reader; "a.GLB" is
    // read as text.
    const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const bool loaded = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                               : loader.LoadASCIIFromFile(&model, &error, &warning, path);
    if (!loaded) {
        // The loader's own message is kept when it left one. Warnings are collected but not passed
        // on.
        if (error.empty())
            error = "not a glTF 2.0 file";
        return false;
    }
    out.sourcePath = path;
    return Import(model, out, error);
}

bool ImportGltfText(const std::string& text, MeshSource& out, std::string& error)
{
    // With an empty root IsInside refuses each path, so a uri naming a file makes the load fail
    // instead of reading from the working folder.
    SourceFolder none;   // embedded buffers only
    tinygltf::TinyGLTF loader;
    UseSourceFolder(loader, none);
    loader.SetImageLoader(NoImages, nullptr);
    tinygltf::Model model;
    std::string warning;
    if (!loader.LoadASCIIFromString(&model, &error, &warning, text.c_str(), static_cast<unsigned>(text.size()), "")) {
        if (error.empty())
            error = "not a glTF 2.0 file";
        return false;
    }
    return Import(model, out, error);
}
