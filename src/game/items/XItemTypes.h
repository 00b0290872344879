#pragma once
// Registers the create functions of the concrete item classes.

void RegisterItemTypes();
