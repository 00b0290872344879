/*
 * Reads the material list's text line by line into a map from material name to its settings. A
 * single pointer to the open block is the parser's state: null means a header is expected,
 * otherwise a setting or a closing brace. Effect names are checked here but kept as text, and the
 * mesh writer turns them into numbers later through the same lookup.
 */
#include "MaterialList.h"

#include <locale>
#include <sstream>

namespace {

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    const size_t b = s.find_last_not_of(" \t\r");
    // The npos test must come first, since substr throws for a start past the end. For " a b\r", a
    // is 1 and b is 3, giving "a b".
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

int EffectTypeOfName(const std::string& name)
{
    static const std::pair<const char*, int> kKinds[] = {
        {"", 0}, {"Basic", 0}, {"NormalMap", 3}, {"RefractionMap", 4}, {"Fur", 6}, {"Water", 7}, {"MultiMap", 8}};
    for (const auto& [kind, type] : kKinds)
        if (name == kind)
            return type;
    return -1;
}

// 'out' is not cleared: names already in it count as duplicates, and a failure leaves the blocks
// read so far.
bool ReadMaterialList(const std::string& text, MaterialList& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    MaterialSource* current = nullptr;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so errors give the line's place in
        // the text.
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        line = Trim(line);
        if (line.empty())
            continue;
        if (!current) {
            std::istringstream words(line);
            std::string keyword, name, brace;
            if (!(words >> keyword >> name >> brace) || keyword != "Material" || brace != "{")
                return fail("expected \"Material <name> {\"");
            if (out.count(name))
                return fail("a second material named \"" + name + "\"");
            // Map elements stay put as others are inserted, so the pointer holds until the block
            // closes.
            current = &out[name];
            continue;
        }
        if (line == "}") {
            current = nullptr;
            continue;
        }
        // Only the first '=' splits, so a value may contain more.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return fail("expected \"Key = value\" or \"}\"");
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (key == "Texture") {
            current->texture = value;
        } else if (key == "Color") {
            std::istringstream in(value);
            in.imbue(std::locale::classic());
            for (float& channel : current->colour) {
                int byte = -1;
                if (!(in >> byte) || byte < 0 || byte > 255)
                    return fail("Color: expected four numbers from 0 to 255");
                // 255 becomes 1.0 and 51 becomes 0.2.
                channel = static_cast<float>(byte) / 255.0f;
            }
        } else if (key == "Lit") {
            if (value != "true" && value != "false")
                return fail("Lit: expected true or false");
            current->lit = value == "true";
        } else if (key == "Effect") {
            if (EffectTypeOfName(value) < 0)
                return fail("Effect: expected Basic, NormalMap, RefractionMap, Fur, Water or MultiMap");
            current->effect = value;
        } else if (key == "Normal Texture") {
            current->normalTexture = value;
        } else if (key.rfind("Effect.", 0) == 0 && key.size() > 7) {
            // "Effect.Glow.Enable" is kept as "Glow.Enable"; a bare "Effect." is an unknown key.
            current->effectTraits.emplace_back(key.substr(7), value);
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    if (current)
        return fail("the last material has no \"}\"");
    return true;
}
