#include "render/XMeshTable.h"

XMeshTable::XMeshTable() = default;

XMeshTable::~XMeshTable() = default;
