#include "scene/XSceneLightList.h"

XSceneLightList::XSceneLightList() = default;

XSceneLightList::~XSceneLightList() = default;
