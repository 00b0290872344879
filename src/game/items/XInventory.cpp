#include "game/items/XInventory.h"

XInventory::XInventory() = default;

XInventory::~XInventory() = default;
