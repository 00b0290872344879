#pragma once
// Facts about the machine the engine asks for.

#include <cstddef>

namespace os {

// The virtual-memory page size in bytes.
size_t PageSize();

} // namespace os
