#pragma once
// PhysSystem: the physics engine of the process, backed by Bullet. It makes scenes and the
// meshes shapes are built on, and owns both: releasing the system releases what is left of
// them. The allocator hook given at creation receives every allocation Bullet makes while a
// system exists; the output stream receives the layer's error and warning messages (a bad
// cooked stream, a refused description). Creation answers null, with a message, when it fails.
// One thread at a time calls a system and everything made from it.

#include "platform/physics/PhysTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

class PhysStream;
class PhysScene;
struct PhysSceneDesc;
class PhysTriangleMesh;
class PhysConvexMesh;

class PhysUserAllocator {
public:
    virtual ~PhysUserAllocator() = default;
    virtual void* Malloc(size_t size) = 0;
    virtual void* Realloc(void* block, size_t size) = 0;
    virtual void Free(void* block) = 0;
};

enum class PhysErrorCode : uint32_t {
    NoError = 0, InvalidParameter = 1, InvalidOperation = 2, OutOfMemory = 3, InternalError = 4,
    Assertion = 5, DebugInfo = 6, DebugWarning = 7
};

enum class PhysAssertResponse : uint32_t { Continue = 0, Ignore = 1, Breakpoint = 2 };

class PhysUserOutputStream {
public:
    virtual ~PhysUserOutputStream() = default;
    virtual void ReportError(PhysErrorCode code, const char* message, const char* file, int line) = 0;
    virtual PhysAssertResponse ReportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void Print(const char* message) = 0;
};

struct PhysSystemDesc {
    PhysUserAllocator* allocator = nullptr;      // null: the C heap
    PhysUserOutputStream* outputStream = nullptr; // null: messages are dropped
};

class PhysSystem {
public:
    static constexpr uint32_t kVersion = 0x00010000;

    // Null when 'version' is not this layer's or the description is refused.
    static PhysSystem* Create(uint32_t version, const PhysSystemDesc& desc);
    void Release();

    // parameters
    bool SetParameter(PhysParameter parameter, float value);
    float GetParameter(PhysParameter parameter) const;

    // scenes
    PhysScene* CreateScene(const PhysSceneDesc& desc);
    void ReleaseScene(PhysScene& scene);
    uint32_t GetSceneCount() const { return uint32_t(m_scenes.size()); }

    // meshes read from cooked streams (null on bad data); a mesh in use by shapes lives on until
    // the last of them is released
    PhysTriangleMesh* CreateTriangleMesh(PhysStream& stream);
    void ReleaseTriangleMesh(PhysTriangleMesh& mesh);
    PhysConvexMesh* CreateConvexMesh(PhysStream& stream);
    void ReleaseConvexMesh(PhysConvexMesh& mesh);
    uint32_t GetTriangleMeshCount() const;
    uint32_t GetConvexMeshCount() const;

    void Report(PhysErrorCode code, const char* message) const;

private:
    PhysSystem() = default;
    ~PhysSystem();
    PhysSystem(const PhysSystem&) = delete;
    PhysSystem& operator=(const PhysSystem&) = delete;

    PhysUserOutputStream* m_output = nullptr;
    float m_parameters[uint32_t(PhysParameter::Count)] = {};
    std::vector<PhysScene*> m_scenes;
    std::vector<PhysTriangleMesh*> m_triangleMeshes;
    std::vector<PhysConvexMesh*> m_convexMeshes;
};
