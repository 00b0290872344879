/*
 * Parses the text in a single pass, line by line, into local arrays, and moves them into the
 * caller's set after the whole-mesh checks have passed. NextField eats each line from the front:
 * the first field picks the record, and the rest are collected so that their count can be checked
 * before their values are parsed. Every failure leaves through the 'fail' lambda, which puts the
 * line number in front while one is set.
 */
#include "render/ReadTextMesh.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Returns a view into the caller's text, not a copy, and shortens 'line' past it. An empty result
// means the line is used up, which ends the loop that collects fields.
std::string_view NextField(std::string_view& line)
{
    size_t begin = line.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) {
        line = {};
        return {};
    }
    size_t end = line.find_first_of(" \t\r", begin);
    if (end == std::string_view::npos)
        end = line.size();
    std::string_view field = line.substr(begin, end - begin);
    line.remove_prefix(end);
    return field;
}

// The whole field must be consumed, so "1.5x" fails. from_chars accepts "inf" and "nan", hence the
// separate finite test.
bool ParseFloat(std::string_view field, float& value)
{
    const char* end = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(field.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Parsing as unsigned makes "-1" fail, and 4294967296 is reported as out of range rather than
// wrapped.
bool ParseIndex(std::string_view field, uint32_t& value)
{
    const char* end = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(field.data(), end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

bool ReadTextMesh(std::string_view text, XVertexStreamSet& mesh, std::string& error)
{
    std::vector<float> positions, texCoords;
    std::vector<uint32_t> indices;
    int lineNumber = 0;
    auto fail = [&](const std::string& reason) {
        error = lineNumber > 0 ? "line " + std::to_string(lineNumber) + ": " + reason : reason;
        return false;
    };

    while (!text.empty()) {
        ++lineNumber;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline needs its own case: npos + 1 is 0, so nothing would be
        // removed and the loop would not end.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (const size_t comment = line.find('#'); comment != std::string_view::npos)
            line = line.substr(0, comment);

        const std::string_view keyword = NextField(line);
        if (keyword.empty())
            continue;
        std::vector<std::string_view> fields;
        for (std::string_view field = NextField(line); !field.empty(); field = NextField(line))
            fields.push_back(field);

        if (keyword == "v" || keyword == "vt") {
            const bool isPosition = keyword == "v";
            if (fields.size() != 3 && (isPosition || fields.size() != 2))
                return fail(isPosition ? "a position needs x y z" : "texture coordinates need u v [w]");
            float values[3] = {0, 0, 1};
            for (size_t i = 0; i < fields.size(); ++i)
                if (!ParseFloat(fields[i], values[i]))
                    return fail("not a finite number: \"" + std::string(fields[i]) + "\"");
            std::vector<float>& target = isPosition ? positions : texCoords;
            target.insert(target.end(), values, values + 3);
        } else if (keyword == "f") {
            if (fields.size() != 3)
                return fail("a triangle needs three position numbers");
            for (std::string_view field : fields) {
                uint32_t index = 0;
                if (!ParseIndex(field, index))
                    return fail("not a position number: \"" + std::string(field) + "\"");
                // The range check has to wait until the end, since a triangle may stand before the
                // positions it names.
                indices.push_back(index);
            }
        } else {
            return fail("unknown record \"" + std::string(keyword) + "\"");
        }
    }

    lineNumber = 0;  // what follows is about the whole mesh
    const size_t vertexCount = positions.size() / 3;
    // Both arrays hold three floats per record, "vt u v" having been filled up with 1, so their
    // sizes compare directly.
    if (!texCoords.empty() && texCoords.size() != positions.size())
        return fail("texture coordinates for " + std::to_string(texCoords.size() / 3) + " of " +
                    std::to_string(vertexCount) + " positions");
    for (uint32_t index : indices)
        if (index >= vertexCount)
            return fail("a triangle names position " + std::to_string(index) + " of " + std::to_string(vertexCount));

    mesh.Add(kStreamPosition).floats = std::move(positions);
    mesh.Add(kStreamIndices).integers = std::move(indices);
    if (!texCoords.empty())
        mesh.Add(kStreamTex0).floats = std::move(texCoords);
    return true;
}
