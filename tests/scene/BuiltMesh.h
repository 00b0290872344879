#pragma once
// A mesh object of the mesh converter as the game reads it: built from a source, written to its
// mesh file and read back into a mesh table.

#include "MeshObjectWriter.h"
#include "MeshSource.h"
#include "core/XFileBuffer.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// 'edit' adds to the built object (attachments) before it is written. The table does not own
// what it reads: the caller deletes it.
inline XMeshObject* LoadBuiltMesh(XMeshTable& table, const MeshSource& source,
                                  const std::function<void(XMeshObject&)>& edit = {})
{
    std::string error;
    XMeshObject built;
    EXPECT_TRUE(BuildMeshObject(source, built, error)) << error;
    if (edit)
        edit(built);
    XFileBuffer buffer;
    XMeshTable::SaveMeshFile(built, buffer);
    std::string bytes(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    return table.LoadMeshObject(stream);
}
