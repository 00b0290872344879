#include "MeshObjectWriter.h"

#include "anim/XAnimSequence.h"
#include "core/XFileBuffer.h"
#include "physics/XPhysXMemoryStream.h"
#include "core/XGlobalManagers.h"
#include "platform/gfx/GfxBackendOptions.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/physics/PhysCookedMesh.h"
#include "render/XEffect.h"
#include "render/XEffectShared.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// The bone palette the effects hold ("WORLDMATRIXARRAY" has 32 matrices).
constexpr size_t kMaxPaletteBones = 32;

bool WriteWhole(const std::string& path, const void* data, size_t size, std::string& error)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file.good()) {
            error = temporary + ": cannot be written";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The sphere around the box of the positions (x, y, z each).
XSphere BoundingSphere(const std::vector<float>& positions)
{
    float low[3] = {positions[0], positions[1], positions[2]};
    float high[3] = {low[0], low[1], low[2]};
    for (size_t i = 0; i < positions.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::fmin(low[k], positions[i + k]);
            high[k] = std::fmax(high[k], positions[i + k]);
        }
    const Vec3 centre{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    float radius = 0;
    for (size_t i = 0; i < positions.size(); i += 3) {
        const float dx = positions[i] - centre.x, dy = positions[i + 1] - centre.y, dz = positions[i + 2] - centre.z;
        radius = std::fmax(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return XSphere(centre, radius);
}

// The null device that holds the render geometry's buffers while a mesh object is built
// without a device of the caller's. It lives as long as the process, so buffers of mesh
// objects built here stay valid wherever they go.
class ConverterDevice {
public:
    static GfxDevice* Get()
    {
        static ConverterDevice instance;
        return instance.m_device;
    }
    ~ConverterDevice()
    {
        GfxRelease(m_device);
        delete m_system;
    }

private:
    ConverterDevice()
    {
        m_system = GfxSystem::Create(GfxBackend::Null, GfxBackendOptions{});
        GfxPresentParameters parameters;
        parameters.backBufferFormat = GFX_FMT_A8R8G8B8;
        if (m_system && GfxFailed(m_system->CreateDevice(0, GFX_DEVTYPE_HAL, 0, parameters, &m_device)))
            m_device = nullptr;
    }
    GfxSystem* m_system = nullptr;
    GfxDevice* m_device = nullptr;
};

// g_pGfxDevice for the scope: the caller's when there is one, else the converter's own.
class DeviceScope {
public:
    DeviceScope() : m_previous(g_pGfxDevice)
    {
        if (!g_pGfxDevice)
            g_pGfxDevice = ConverterDevice::Get();
    }
    ~DeviceScope() { g_pGfxDevice = m_previous; }
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;

private:
    GfxDevice* m_previous;
};

// The geometry record of a triangle list over the vertices (one group), read back through
// the engine's own reader so the buffers are made on the current device.
XMeshGeometry* MakeGeometry(const std::vector<uint8_t>& vertices, uint32_t stride,
                            const TArray<GfxVertexElement>& elements, const std::vector<uint32_t>& indices)
{
    const size_t count = vertices.size() / stride;
    const bool indices32 = count > 0xFFFF;
    XFileBuffer record;
    record.Write32(static_cast<uint32_t>(indices.size()));
    record.Write32(static_cast<uint32_t>(count));
    record.Write32(stride);
    record.Write32(indices32 ? kMeshIndices32 : 0);
    WriteVertexElements(record, elements);
    record.Write(vertices.data(), vertices.size());
    for (uint32_t index : indices) {
        if (indices32)
            record.Write32(index);
        else
            record.Write16(static_cast<uint16_t>(index));
    }
    record.Write32(1);
    record.Write32(GFX_PT_TRIANGLELIST);
    record.Write32(static_cast<uint32_t>(indices.size()));

    XFileBuffer reading;
    reading.OpenMemory(record.GetBuffer(), record.GetPosition());
    auto geometry = std::make_unique<XMeshGeometry>();
    geometry->Read(reading);
    return geometry.release();
}

// The bones that move one vertex, heaviest first, their weights summing to 1.
struct Influences {
    uint32_t bones[MeshSource::kInfluences] = {};
    float weights[MeshSource::kInfluences] = {1, 0, 0, 0};
    int count = 1;
};

// Each vertex's influences: a vertex the source does not bind follows bone 0; one whose
// weights are all 0 follows its first bone. False for a bone past the skeleton or a weight
// below 0 or not finite.
bool VertexInfluences(const MeshSource& source, std::vector<Influences>& out, std::string& error)
{
    constexpr int n = MeshSource::kInfluences;
    const size_t bones = static_cast<size_t>(source.model.model.skeleton.GetBoneCount());
    out.assign(source.VertexCount(), Influences{});
    const size_t bound = std::min(out.size(), source.boneWeights.size() / n);
    for (size_t v = 0; v < bound; ++v) {
        std::pair<float, uint32_t> sorted[n];
        float sum = 0;
        for (int k = 0; k < n; ++k) {
            const float w = source.boneWeights[v * n + k];
            const uint32_t bone = source.boneIndices[v * n + k];
            if (!(w >= 0) || !std::isfinite(w)) {
                error = source.name + ": vertex " + std::to_string(v) + " has a bad bone weight";
                return false;
            }
            if (w > 0 && bone >= bones) {
                error = source.name + ": vertex " + std::to_string(v) + " names a bone the skeleton lacks";
                return false;
            }
            sorted[k] = {w, bone};
            sum += w;
        }
        std::stable_sort(sorted, sorted + n, [](const auto& a, const auto& b) { return a.first > b.first; });
        Influences& influences = out[v];
        if (sum <= 0) {
            influences.bones[0] = source.boneIndices[v * n] < bones ? source.boneIndices[v * n] : 0;
            continue;
        }
        influences.count = 0;
        for (int k = 0; k < n && sorted[k].first > 0; ++k) {
            influences.bones[k] = sorted[k].second;
            influences.weights[k] = sorted[k].first / sum;
            ++influences.count;
        }
    }
    return true;
}

// A render sub-mesh's vertices as its geometry stores them: position, then for skinned parts
// the first weights - 1 blend weights (the last is what they leave) and four palette indices,
// then normal and texture coordinates.
class VertexWriter {
public:
    explicit VertexWriter(int weights) : m_weights(weights)
    {
        uint16_t offset = 0;
        m_elements.Add({0, offset, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0});
        offset += 12;
        if (weights > 1) {
            m_elements.Add({0, offset, static_cast<uint8_t>(GFX_DECLTYPE_FLOAT1 + weights - 2), 0,
                            GFX_DECLUSAGE_BLENDWEIGHT, 0});
            offset += static_cast<uint16_t>(4 * (weights - 1));
        }
        if (weights > 0) {
            m_elements.Add({0, offset, GFX_DECLTYPE_UBYTE4, 0, GFX_DECLUSAGE_BLENDINDICES, 0});
            offset += 4;
        }
        m_elements.Add({0, offset, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0});
        m_elements.Add({0, static_cast<uint16_t>(offset + 12), GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0});
        m_elements.Add(kGfxDeclEnd);
        m_stride = offset + 20u;
    }

    // 'palette' holds the slots of the vertex's bones (skinned parts only).
    void Add(const float position[3], const float normal[3], const float texCoord[2], const Influences* influences,
             const uint8_t palette[MeshSource::kInfluences])
    {
        Put(position, 3);
        if (m_weights > 0) {
            Put(influences->weights, m_weights - 1);
            m_bytes.insert(m_bytes.end(), palette, palette + MeshSource::kInfluences);
        }
        Put(normal, 3);
        Put(texCoord, 2);
    }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    uint32_t Stride() const { return m_stride; }
    const TArray<GfxVertexElement>& Elements() const { return m_elements; }

private:
    void Put(const float* values, int count)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(values);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(float) * count);
    }

    int m_weights;
    uint32_t m_stride = 0;
    TArray<GfxVertexElement> m_elements;
    std::vector<uint8_t> m_bytes;
};

// The converter's own name for the material of a source that names none.
constexpr const char* kDefaultMaterial = "default";

// A material drawn with the basic effect, as the list describes the source's material; null,
// with 'error' saying so, for a material a given list does not describe (a misspelt name
// would otherwise draw white without a word).
XMaterial* MakeMaterial(const std::string& name, const MaterialList* list, std::string& error)
{
    MaterialSource description;
    if (list) {
        if (auto found = list->find(name); found != list->end())
            description = found->second;
        else if (name != kDefaultMaterial) {
            error = "the material \"" + name + "\" is not in the material list";
            return nullptr;
        }
    }
    auto* material = new XMaterial;
    material->SetName(name.c_str());
    XMaterialShared& shared = material->GetShared();
    shared.SetEffectType(EFFECT_TYPE(EffectTypeOfName(description.effect)));
    material->UpdateEffect();
    const XColorFloat colour(description.colour[0], description.colour[1], description.colour[2],
                             description.colour[3]);
    shared.colorDiffuse = colour;
    shared.parameters.diffuse = colour;
    shared.parameters.ambient = colour;
    shared.parameters.specular = XColorFloat(0, 0, 0, 1);
    shared.parameters.emissive = XColorFloat(0, 0, 0, 1);
    shared.SetTextureName(0, description.texture.c_str());
    if (!description.normalTexture.empty())
        shared.SetTextureName(1, description.normalTexture.c_str());
    if (XEffectShared* block = material->GetEffect() ? material->GetEffect()->GetShared() : nullptr) {
        // only the basic and fur blocks have "Lit"
        if (description.effect.empty() || description.effect == "Basic" || description.effect == "Fur")
            block->SetTraitText("Lit", description.lit ? "true" : "false");
        for (const auto& [key, value] : description.effectTraits)
            block->SetTraitText(key.c_str(), value.c_str());
    }
    return material;
}

std::vector<std::string> MaterialNames(const MeshSource& source)
{
    std::vector<std::string> names = source.materials;
    if (names.empty())
        names.push_back(kDefaultMaterial);
    return names;
}

uint32_t TriangleMaterial(const MeshSource& source, size_t triangle)
{
    return triangle < source.triangleMaterials.size() ? source.triangleMaterials[triangle] : 0;
}

// The render sub-mesh of material m: its part's name, else the mesh's, else both joined.
std::string SubMeshName(const MeshSource& source, const std::vector<std::string>& names, size_t m)
{
    if (m < source.partNames.size() && !source.partNames[m].empty())
        return source.partNames[m];
    return names.size() == 1 ? source.name : source.name + "_" + names[m];
}

// One cooked triangle mesh per render sub-mesh, named as it, so that the collidable's shape of
// each part knows its sub-mesh and a hit on it reports which part it struck.
bool AddCookedMeshes(const MeshSource& source, XMeshObjectShared& shared, std::string& error)
{
    const std::vector<std::string> names = MaterialNames(source);
    const size_t triangles = source.indices.size() / 3;
    for (size_t m = 0; m < names.size(); ++m) {
        PhysCookedTriangleMesh cooked;
        std::vector<int64_t> local(source.VertexCount(), -1);
        for (size_t t = 0; t < triangles; ++t) {
            if (TriangleMaterial(source, t) != m)
                continue;
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = source.indices[t * 3 + k];
                if (local[v] < 0) {
                    local[v] = static_cast<int64_t>(cooked.vertices.size());
                    cooked.vertices.push_back(
                        {source.positions[v * 3], source.positions[v * 3 + 1], source.positions[v * 3 + 2]});
                }
                cooked.indices.push_back(static_cast<uint32_t>(local[v]));
            }
        }
        if (cooked.indices.empty())
            continue;
        const std::string name = SubMeshName(source, names, m);
        XPhysXMemoryStream stream;
        if (!PhysWriteCookedTriangleMesh(cooked, stream)) {
            error = name + ": the collision mesh is past the cooked format's limits";
            return false;
        }
        XCookedMeshRecord record;
        record.name = name.c_str();
        record.kind = COOKED_TRIANGLE_MESH;
        record.bytes.SetSize(static_cast<int>(stream.GetSize()));
        std::memcpy(record.bytes.GetData(), stream.GetData(), stream.GetSize());
        shared.GetPhysicsRecords().Add(record);
    }
    return true;
}

// The palette of a skinned part: the skeleton bones its vertices use, in order of first
// use, with their names and inverse rest matrices, one partition over the whole part, and the
// vertex-shader variant by the most bones any vertex weighs.
void SetSkinning(const MeshSource& source, const std::vector<uint32_t>& palette, int weights, uint32_t vertices,
                 uint32_t triangles, XMeshShared& shared)
{
    const AnimSkeleton& skeleton = source.model.model.skeleton;
    shared.skinned = true;
    shared.vertexShaderIndex = weights;
    shared.paletteSize = static_cast<int32_t>(palette.size());
    XMeshPartition partition;
    // attribute, first face, face count, first vertex, vertex count, and the place the bone
    // list is kept in memory
    const int32_t words[6] = {0, 0, static_cast<int32_t>(triangles), 0, static_cast<int32_t>(vertices), 0};
    std::copy(words, words + 6, partition.words);
    for (size_t slot = 0; slot < palette.size(); ++slot) {
        const int bone = static_cast<int>(palette[slot]);
        shared.boneBindings.Add(bone);
        shared.boneNames.Add(XString(skeleton.GetBoneName(bone).c_str()));
        Mat4 inverseRest;
        std::memcpy(inverseRest.m, skeleton.GetInverseWorldRest(bone).m, sizeof inverseRest.m);
        shared.boneMatrices.Add(inverseRest);
        partition.boneIndices.Add(static_cast<int32_t>(slot));
    }
    shared.partitions.Add(partition);
}

// One render sub-mesh per material that has triangles, each over the vertices its triangles
// use, drawn with that material. A skinned source's parts carry their vertices' bones.
bool AddRenderMeshes(const MeshSource& source, XMeshObject& out, const MaterialList* list, std::string& error)
{
    const DeviceScope device;
    const bool skinned = source.IsSkinned() && source.hasModel;
    std::vector<Influences> influences;
    if (skinned && !VertexInfluences(source, influences, error))
        return false;
    const std::vector<std::string> names = MaterialNames(source);
    // One material for each entry, also where parts name the same one: a part's material is
    // its own to scroll or retexture.
    std::vector<XMaterial*> materials;
    for (const std::string& name : names) {
        XMaterial* material = MakeMaterial(name, list, error);
        if (!material)
            return false;
        materials.push_back(material);
        out.AddMaterial(material);
    }
    const size_t triangles = source.indices.size() / 3;
    for (size_t m = 0; m < materials.size(); ++m) {
        // The part's vertices (first use order), its palette and its most bones a vertex.
        std::vector<uint32_t> used, indices, palette;
        std::vector<int64_t> local(source.VertexCount(), -1);
        int weights = 0;
        for (size_t t = 0; t < triangles; ++t) {
            if (TriangleMaterial(source, t) != m)
                continue;
            // Sources wind their front faces counter-clockwise (as glTF does); the engine's
            // front faces are clockwise.
            for (int k : {0, 2, 1}) {
                const uint32_t v = source.indices[t * 3 + k];
                if (local[v] < 0) {
                    local[v] = static_cast<int64_t>(used.size());
                    used.push_back(v);
                    for (int i = 0; skinned && i < influences[v].count; ++i)
                        if (std::find(palette.begin(), palette.end(), influences[v].bones[i]) == palette.end())
                            palette.push_back(influences[v].bones[i]);
                    weights = std::max(weights, skinned ? influences[v].count : 0);
                }
                indices.push_back(static_cast<uint32_t>(local[v]));
            }
        }
        if (indices.empty())
            continue;
        const std::string name = SubMeshName(source, names, m);
        // Parts are found by name: a second of the same name could never be.
        if (out.FindSubMesh(name.c_str(), true)) {
            error = name + ": two parts of that name";
            return false;
        }
        if (palette.size() > kMaxPaletteBones) {
            error = name + ": more than " + std::to_string(kMaxPaletteBones) + " bones move its vertices";
            return false;
        }
        VertexWriter writer(weights);
        std::vector<float> positions;
        for (uint32_t v : used) {
            float position[3], normal[3], texCoord[2] = {0, 0};
            for (int c = 0; c < 3; ++c) {
                position[c] = source.positions[v * 3 + c];
                normal[c] = source.normals.empty() ? (c == 2 ? 1.0f : 0.0f) : source.normals[v * 3 + c];
            }
            for (int c = 0; c < 2 && !source.texCoords.empty(); ++c)
                texCoord[c] = source.texCoords[v * 2 + c];
            uint8_t slots[MeshSource::kInfluences] = {};
            for (int i = 0; skinned && i < influences[v].count; ++i)
                slots[i] = static_cast<uint8_t>(
                    std::find(palette.begin(), palette.end(), influences[v].bones[i]) - palette.begin());
            writer.Add(position, normal, texCoord, skinned ? &influences[v] : nullptr, slots);
            positions.insert(positions.end(), position, position + 3);
        }
        auto* mesh = new XMesh;
        mesh->SetName(name.c_str());
        XMeshShared& shared = mesh->GetShared();
        shared.bounds = BoundingSphere(positions);
        shared.geometry = MakeGeometry(writer.Bytes(), writer.Stride(), writer.Elements(), indices);
        if (skinned)
            SetSkinning(source, palette, weights, static_cast<uint32_t>(used.size()),
                        static_cast<uint32_t>(indices.size() / 3), shared);
        mesh->AddMaterial(materials[m]);
        out.AddSubMesh(mesh);
    }
    return true;
}

}  // namespace

bool BuildMeshObject(const MeshSource& source, XMeshObject& out, std::string& error, const MaterialList* materials)
{
    if (source.indices.empty() || source.positions.empty()) {
        error = source.name + ": no triangles";
        return false;
    }
    out.SetName(source.name.c_str());
    XMeshObjectShared& shared = out.GetShared();
    shared.SetName(source.name.c_str());
    shared.SetSourcePath(source.sourcePath.c_str());

    shared.SetBoundingSphere(BoundingSphere(source.positions));
    if (!source.meshType.empty())
        shared.SetTraitText("Type.Type", source.meshType.c_str());

    if (source.hasModel) {
        std::vector<uint8_t> model;
        if (!AnimWriteModelFile(source.model, model)) {
            error = source.name + ": the model cannot be written";
            return false;
        }
        if (!shared.SetModelBytes(model.data(), static_cast<int>(model.size()))) {
            error = source.name + ": the model file does not read back";
            return false;
        }
        for (const AnimAnimation& animation : source.model.animations) {
            // Requests select the sequence by the animation's own name, and by its class and
            // kind when the source gives them; cycles loop.
            auto* sequence = new XAnimSequence;
            sequence->SetName(animation.GetName().c_str());
            sequence->SetSequenceName(animation.GetName().c_str());
            sequence->SetLoopCount(0);
            for (const SequenceSource& described : source.sequences) {
                if (described.animation != animation.GetName())
                    continue;
                sequence->Set(ANIM_CLASS(described.animClass), ANIM_SEQ(described.animSeq), described.flags);
                sequence->SetLoopCount(described.loopCount);
                break;
            }
            shared.AddAnimSequence(sequence);
        }
        // The sequences take their durations from the model.
        shared.SetModelBytes(model.data(), static_cast<int>(model.size()));
    }

    if (source.collidable) {
        if (!AddCookedMeshes(source, shared, error))
            return false;
        shared.SetTraitText("Collision.Collidable", "true");
        // Placed objects of the mesh collide with its triangles unless they choose a shape.
        if (!shared.SetTraitText("Collidable.Shape", source.collidableShape.c_str())) {
            error = source.name + ": no collidable shape \"" + source.collidableShape + "\"";
            return false;
        }
        // A shape is sized and placed by its placement: without one a capsule is a unit one at
        // the feet, which a figure's head stands above.
        if (!source.collidablePlacement.empty() &&
            !shared.SetTraitText("Collidable.Placement", source.collidablePlacement.c_str())) {
            error = source.name + ": the collidable placement \"" + source.collidablePlacement +
                    "\" is not a placement";
            return false;
        }
    }
    return AddRenderMeshes(source, out, materials, error);
}

bool BuildMeshFile(const MeshSource& source, std::string& out, std::string& error, const MaterialList* materials)
{
    XMeshObject mesh;
    if (!BuildMeshObject(source, mesh, error, materials))
        return false;
    XFileBuffer buffer;
    XMeshTable::SaveMeshFile(mesh, buffer);
    out.assign(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
    return true;
}

bool WriteMeshFiles(const MeshSource& source, const std::string& folder, std::string& error,
                    const MaterialList* materials)
{
    std::string bytes;
    if (!BuildMeshFile(source, bytes, error, materials))
        return false;
    if (!WriteWhole(folder + "/" + source.name + ".bin", bytes.data(), bytes.size(), error))
        return false;
    if (!source.hasModel)
        return true;
    std::vector<uint8_t> model;
    AnimWriteModelFile(source.model, model);
    return WriteWhole(folder + "/" + source.name + ".qanm", model.data(), model.size(), error);
}
