#pragma once
// A temporary data root holding one of the sample game's effect files ("BasicHLSL"), which the
// effect loader reads for the test's lifetime; the loader's settings go back to their defaults
// afterwards. Needs QDV_FIXTURES_DIR.

#include "core/XResourcePaths.h"
#include "render/XEffectFile.h"
#include "support/TempFolder.h"

#include <fstream>
#include <iterator>
#include <string>

class SampleEffectRoot {
public:
    explicit SampleEffectRoot(const std::string& name)
    {
        std::ifstream in(std::string(QDV_FIXTURES_DIR) + "/../../data/sample/effects/" + name + ".fx", std::ios::binary);
        folder.WriteFile("media/PC/effects/" + name + ".fx",
                         std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        paths.m_strRootPath = folder.Path().c_str();
        XEffectLoadSettings settings;
        settings.paths = &paths;
        SetEffectLoadSettings(settings);
    }
    ~SampleEffectRoot() { SetEffectLoadSettings({}); }
    SampleEffectRoot(const SampleEffectRoot&) = delete;
    SampleEffectRoot& operator=(const SampleEffectRoot&) = delete;

    TempFolder folder;
    XResourcePathState paths;
};
