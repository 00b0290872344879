/*
 * Turns effect text into a GfxEffectDesc and writes one back as text. A recursive-descent parser
 * pulls tokens one at a time from a scanner that tracks line and column, and each declaration is
 * built in a local object that joins the description only once it is complete. Program sources
 * bypass the tokens and are copied as raw lines. The first fault ends the parse, and its position
 * and message go to the caller's error. The writer emits structures before parameters, because the
 * parser resolves a structure's name only against those already declared.
 */
#include "platform/gfx/GfxEffectText.h"

#include <charconv>
#include <cstring>

namespace {

// Arrays larger than this are refused: a value is kept in full by every effect made from it.
constexpr uint32_t kMaxArraySize = 4096;
// Counted in 32-bit words over the whole value, with all elements of an array included.
constexpr size_t kMaxValueWords = 1u << 20;

enum class Tok { End, Name, Number, String, Punct };

// The position is that of the token's first character. A String token's text has its quotes and
// escapes already removed.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    uint32_t line = 1;
    uint32_t column = 1;
};

// Looks one token ahead: a Parse method starts with m_tok on the first token of its construct and,
// on success, leaves it on the first token after. ReadHereDoc is the exception and works on the
// characters at m_pos. The text is not copied, so it must outlive the parser.
class Parser {
public:
    Parser(const char* text, size_t size, GfxEffectError& error) : m_text(text), m_size(size), m_error(error) {}

    bool Parse(GfxEffectDesc& out);

private:
    // characters
    char Peek(size_t ahead = 0) const { return m_pos + ahead < m_size ? m_text[m_pos + ahead] : '\0'; }
    // All movement through the text goes through here, so that line and column stay right. Columns
    // count bytes, and a tab is one. At the end it does nothing, which lets callers step over a
    // newline that may be missing.
    void Advance()
    {
        if (m_pos >= m_size)
            return;
        if (m_text[m_pos] == '\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
        ++m_pos;
    }
    bool SkipSpace();
    bool Next();

    // Keeps only the first message, so a caller further up cannot replace the precise fault with a
    // vaguer one. It returns false so that a method can report and leave in one statement.
    bool Fail(const Token& at, const std::string& message)
    {
        if (m_error.message.empty()) {
            m_error.line = at.line;
            m_error.column = at.column;
            m_error.message = message;
        }
        return false;
    }
    // For faults in the characters themselves, where m_tok does not mark the place.
    bool FailHere(const std::string& message)
    {
        Token here;
        here.line = m_line;
        here.column = m_column;
        return Fail(here, message);
    }
    static std::string Describe(const Token& token)
    {
        switch (token.kind) {
        case Tok::End: return "end of file";
        case Tok::String: return "a string";
        default: return "'" + token.text + "'";
        }
    }

    bool IsPunct(const char* p) const { return m_tok.kind == Tok::Punct && m_tok.text == p; }
    // Moves on to the next token, so false can also mean that the scanner failed on what follows
    // the mark.
    bool ExpectPunct(const char* p)
    {
        if (!IsPunct(p))
            return Fail(m_tok, std::string("expected '") + p + "' but found " + Describe(m_tok));
        return Next();
    }
    bool ExpectName(std::string& out, const char* what)
    {
        if (m_tok.kind != Tok::Name)
            return Fail(m_tok, std::string("expected ") + what + " but found " + Describe(m_tok));
        out = m_tok.text;
        return Next();
    }

    bool ParseStruct(GfxEffectDesc& out);
    bool ParseType(const GfxEffectDesc& desc, GfxEffectType& type, int32_t& structIndex);
    bool ParseArraySize(uint32_t& size);
    bool ParseParameter(GfxEffectDesc& out);
    bool ParseDefaults(bool integer, std::vector<uint32_t>& words, const Token& start, size_t expected);
    bool ParseScalar(bool integer, uint32_t& word);
    bool ParseAnnotations(std::vector<GfxEffectAnnotation>& out);
    bool ParseTechnique(GfxEffectDesc& out);
    bool ParsePass(GfxEffectTechnique& technique);
    bool ParseProgram(GfxEffectPass& pass);
    bool ReadHereDoc(std::string& out);

    const char* m_text;
    size_t m_size;
    size_t m_pos = 0;
    uint32_t m_line = 1;
    uint32_t m_column = 1;
    Token m_tok;
    GfxEffectError& m_error;
};

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Parser::SkipSpace()
{
    // Loops because spaces and comments can alternate in any order. A line comment stops before
    // its newline, which the next round takes as a space.
    for (;;) {
        const char c = Peek();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            Advance();
        } else if (c == '/' && Peek(1) == '/') {
            while (m_pos < m_size && Peek() != '\n')
                Advance();
        } else if (c == '/' && Peek(1) == '*') {
            // Remembers where the comment opens, since by the time its end is found missing the
            // scanner stands at the end of the text.
            const uint32_t line = m_line, column = m_column;
            Advance();
            Advance();
            while (m_pos < m_size && !(Peek() == '*' && Peek(1) == '/'))
                Advance();
            if (m_pos >= m_size) {
                Token at;
                at.line = line;
                at.column = column;
                return Fail(at, "unterminated comment");
            }
            Advance();
            Advance();
        } else {
            return true;
        }
    }
}

bool Parser::Next()
{
    if (!SkipSpace())
        return false;
    m_tok = Token{};
    m_tok.line = m_line;
    m_tok.column = m_column;
    // The fresh token's kind is already End, and asking again at the end gives End again.
    if (m_pos >= m_size)
        return true;
    const char c = Peek();
    // The end of the text was ruled out above, so this NUL is a real character. It must go before
    // the strchr test below, which would match it as the string's terminator.
    if (c == '\0')
        return FailHere("unexpected NUL character");
    if (IsNameStart(c)) {
        m_tok.kind = Tok::Name;
        while (IsNameChar(Peek()))
            m_tok.text += Peek(), Advance();
        return true;
    }
    // A sign or a point starts a number only with a digit or a point after it, as in "-.5" or
    // ".5".
    if (IsDigit(c) || ((c == '-' || c == '+' || c == '.') && (IsDigit(Peek(1)) || Peek(1) == '.'))) {
        m_tok.kind = Tok::Number;
        m_tok.text += c;
        Advance();
        // Gathers loosely and leaves the check to the reader of the number: "1.5f" and "12abc" are
        // both one token. A sign inside counts only right after an e, so "1e-5" stays whole.
        while (IsNameChar(Peek()) || Peek() == '.' ||
               ((Peek() == '-' || Peek() == '+') && (m_tok.text.back() == 'e' || m_tok.text.back() == 'E')))
            m_tok.text += Peek(), Advance();
        return true;
    }
    if (c == '"') {
        m_tok.kind = Tok::String;
        Advance();
        while (m_pos < m_size && Peek() != '"' && Peek() != '\n') {
            // Only an escaped quote or backslash loses its backslash; in "a\n" both characters
            // stay. A string cannot run over the end of a line.
            if (Peek() == '\\' && (Peek(1) == '"' || Peek(1) == '\\'))
                Advance();
            m_tok.text += Peek();
            Advance();
        }
        if (Peek() != '"')
            return Fail(m_tok, "unterminated string");
        Advance();
        return true;
    }
    // Tested before the single marks, otherwise "<<" would come out as two "<" tokens and no
    // program could start.
    if (c == '<' && Peek(1) == '<') {
        m_tok.kind = Tok::Punct;
        m_tok.text = "<<";
        Advance();
        Advance();
        return true;
    }
    if (std::strchr("{}[]();:=<>,", c)) {
        m_tok.kind = Tok::Punct;
        m_tok.text = c;
        Advance();
        return true;
    }
    return FailHere(std::string("unexpected character '") + c + "'");
}

bool Parser::Parse(GfxEffectDesc& out)
{
    // Cleared first, so nothing of an earlier description stays. After a failure it holds the
    // declarations completed before the fault.
    out = GfxEffectDesc{};
    if (!Next())
        return false;
    if (m_tok.kind != Tok::Name || m_tok.text != "effect")
        return Fail(m_tok, "expected 'effect' but found " + Describe(m_tok));
    if (!Next() || !ExpectName(out.name, "the effect's name") || !ExpectPunct(";"))
        return false;
    while (m_tok.kind != Tok::End) {
        if (m_tok.kind != Tok::Name)
            return Fail(m_tok, "expected a declaration but found " + Describe(m_tok));
        bool ok;
        if (m_tok.text == "struct")
            ok = ParseStruct(out);
        else if (m_tok.text == "technique")
            ok = ParseTechnique(out);
        else
            ok = ParseParameter(out);
        if (!ok)
            return false;
    }
    return true;
}

bool Parser::ParseType(const GfxEffectDesc& desc, GfxEffectType& type, int32_t& structIndex)
{
    structIndex = -1;
    if (m_tok.kind == Tok::Name) {
        for (int i = 0; i < kGfxEffectTypeCount; ++i) {
            const auto candidate = static_cast<GfxEffectType>(i);
            // The word "struct" is not accepted as a type here; a structure is used by its own
            // name, which the next loop looks up among those declared so far.
            if (candidate != GfxEffectType::Struct && m_tok.text == GfxEffectTypeName(candidate)) {
                type = candidate;
                return Next();
            }
        }
        for (size_t i = 0; i < desc.structs.size(); ++i)
            if (desc.structs[i].name == m_tok.text) {
                type = GfxEffectType::Struct;
                structIndex = static_cast<int32_t>(i);
                return Next();
            }
    }
    return Fail(m_tok, "unknown type " + Describe(m_tok));
}

bool Parser::ParseArraySize(uint32_t& size)
{
    size = 0;
    if (!IsPunct("["))
        return true;
    if (!Next())
        return false;
    // A copy, because Next replaces m_tok while the conversion still points into the text and the
    // message needs the position.
    const Token at = m_tok;
    uint32_t value = 0;
    const char* end = at.text.data() + at.text.size();
    const auto result = std::from_chars(at.text.data(), end, value);
    // The conversion must use up the whole token: "4.0" stops at the point and is refused, as are
    // "-3" and "0". Zero has to be refused because a size of 0 means no array.
    if (at.kind != Tok::Number || result.ec != std::errc() || result.ptr != end || value == 0 || value > kMaxArraySize)
        return Fail(at, "expected an array size from 1 to " + std::to_string(kMaxArraySize) + " but found " +
                            Describe(at));
    size = value;
    return Next() && ExpectPunct("]");
}

bool Parser::ParseStruct(GfxEffectDesc& out)
{
    GfxEffectStruct type;
    const Token at = m_tok;
    if (!Next() || !ExpectName(type.name, "the structure's name"))
        return false;
    for (const GfxEffectStruct& other : out.structs)
        if (other.name == type.name)
            return Fail(at, "structure '" + type.name + "' is declared twice");
    if (!ExpectPunct("{"))
        return false;
    while (!IsPunct("}")) {
        GfxEffectMember member;
        int32_t structIndex;
        const Token typeAt = m_tok;
        if (!ParseType(out, member.type, structIndex))
            return false;
        // Structures are let through ParseType and refused here, which gives a clearer message
        // than an unknown type, at the type's own position.
        if (member.type == GfxEffectType::Struct || GfxEffectTypeIsTexture(member.type))
            return Fail(typeAt, "a structure member is a number, a vector or a matrix");
        const Token nameAt = m_tok;
        if (!ExpectName(member.name, "the member's name") || !ParseArraySize(member.arraySize) || !ExpectPunct(";"))
            return false;
        for (const GfxEffectMember& other : type.members)
            if (other.name == member.name)
                return Fail(nameAt, "member '" + member.name + "' is declared twice");
        type.members.push_back(std::move(member));
    }
    if (!Next())
        return false;
    // The semicolon after the closing brace is optional.
    if (IsPunct(";") && !Next())
        return false;
    out.structs.push_back(std::move(type));
    return true;
}

bool Parser::ParseScalar(bool integer, uint32_t& word)
{
    // Copied because the number is converted in place and still named in messages.
    const Token at = m_tok;
    if (at.kind == Tok::Name && (at.text == "true" || at.text == "false")) {
        const int32_t value = at.text == "true" ? 1 : 0;
        // "true" becomes the integer 1 or the float 1.0, whose bit patterns differ, so the wanted
        // kind decides which is stored.
        if (integer) {
            std::memcpy(&word, &value, 4);
        } else {
            const float f = static_cast<float>(value);
            std::memcpy(&word, &f, 4);
        }
        return Next();
    }
    if (at.kind != Tok::Number)
        return Fail(at, "expected a number but found " + Describe(at));
    const char* begin = at.text.data();
    const char* end = begin + at.text.size();
    // from_chars accepts a minus sign but no plus.
    if (*begin == '+')
        ++begin;
    if (integer) {
        int32_t value = 0;
        // Reads decimal only and must reach the token's end, so "2.0" and "0x10" are refused, as
        // is a number outside the signed 32-bit range.
        const auto result = std::from_chars(begin, end, value);
        if (result.ec != std::errc() || result.ptr != end)
            return Fail(at, "expected an integer but found " + Describe(at));
        std::memcpy(&word, &value, 4);
    } else {
        float value = 0;
        std::string trimmed(begin, end);
        // Drops the suffix of numbers such as "1.5f", which from_chars would leave unread.
        if (!trimmed.empty() && (trimmed.back() == 'f' || trimmed.back() == 'F'))
            trimmed.pop_back();
        const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
        if (result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size())
            return Fail(at, "expected a number but found " + Describe(at));
        std::memcpy(&word, &value, 4);
    }
    return Next();
}

// Reads a bare scalar or a braced list into a flat list of words. Braces only group: for a float4,
// "{{1, 2}, {3, 4}}" and "{1, 2, 3, 4}" give the same four words. wantValue tells whether a value
// or a separator comes next.
bool Parser::ParseDefaults(bool integer, std::vector<uint32_t>& words, const Token& start, size_t expected)
{
    int depth = 0;
    bool wantValue = true;
    for (;;) {
        if (IsPunct("{")) {
            if (!wantValue)
                return Fail(m_tok, "expected ',' but found '{'");
            // Bounds the nesting; the depth is a plain counter, not recursion.
            if (++depth > 16)
                return Fail(m_tok, "braces nest too deep");
            if (!Next())
                return false;
            continue;
        }
        // Tested before wantValue, so a comma just before the closing brace is allowed, as in "{1,
        // 2,}".
        if (IsPunct("}")) {
            if (depth == 0)
                return Fail(m_tok, "unbalanced '}'");
            --depth;
            wantValue = false;
            if (!Next())
                return false;
        } else if (wantValue) {
            // Checked before the value is read, so the list does not grow past the expected size.
            if (words.size() >= expected)
                return Fail(m_tok, "too many values: the type takes " + std::to_string(expected));
            uint32_t word;
            if (!ParseScalar(integer, word))
                return false;
            words.push_back(word);
            wantValue = false;
        } else if (IsPunct(",") && depth > 0) {
            wantValue = true;
            if (!Next())
                return false;
            continue;
        } else if (depth > 0) {
            return Fail(m_tok, "expected ',' or '}' but found " + Describe(m_tok));
        }
        // Reached after a value or a closing brace. A bare value ends the loop here at once, and a
        // braced list when its outermost brace closes.
        if (depth == 0)
            break;
    }
    // A short list is not padded: "float3 v = 1;" fails with 1 value where 3 are needed. The error
    // points at the equals sign.
    if (words.size() != expected)
        return Fail(start, "the default has " + std::to_string(words.size()) + " values but the type takes " +
                               std::to_string(expected));
    return true;
}

bool Parser::ParseAnnotations(std::vector<GfxEffectAnnotation>& out)
{
    if (!IsPunct("<"))
        return true;
    if (!Next())
        return false;
    while (!IsPunct(">")) {
        GfxEffectAnnotation annotation;
        std::string type;
        // The type's name must be there but is not kept; whether the annotation is a string
        // follows from the value's token.
        if (!ExpectName(type, "an annotation's type") || !ExpectName(annotation.name, "an annotation's name") ||
            !ExpectPunct("="))
            return false;
        if (m_tok.kind == Tok::String) {
            annotation.isString = true;
        } else if (m_tok.kind != Tok::Number && !(m_tok.kind == Tok::Name && (m_tok.text == "true" || m_tok.text == "false"))) {
            return Fail(m_tok, "expected an annotation value but found " + Describe(m_tok));
        }
        // Numbers stay as written, so "0.50" is not turned into "0.5".
        annotation.value = m_tok.text;
        if (!Next() || !ExpectPunct(";"))
            return false;
        out.push_back(std::move(annotation));
    }
    return Next();
}

bool Parser::ParseParameter(GfxEffectDesc& out)
{
    GfxEffectParameterDesc parameter;
    if (!ParseType(out, parameter.type, parameter.structIndex))
        return false;
    const Token nameAt = m_tok;
    if (!ExpectName(parameter.name, "the parameter's name") || !ParseArraySize(parameter.arraySize))
        return false;
    for (const GfxEffectParameterDesc& other : out.parameters)
        if (other.name == parameter.name)
            return Fail(nameAt, "parameter '" + parameter.name + "' is declared twice");
    // The order is fixed: array size, semantic, default, annotations, each optional. The array
    // size has to come before the default because it sets how many words the default must have.
    if (IsPunct(":")) {
        if (!Next() || !ExpectName(parameter.semantic, "a semantic"))
            return false;
    }
    if (IsPunct("=")) {
        const Token at = m_tok;
        if (!Next())
            return false;
        if (parameter.type == GfxEffectType::Struct || GfxEffectTypeIsTexture(parameter.type))
            return Fail(at, "only numbers, vectors and matrices have defaults");
        const size_t words = GfxEffectValueWords(out, parameter);
        if (words > kMaxValueWords)
            return Fail(at, "the value is too large");
        if (!ParseDefaults(GfxEffectTypeIsInteger(parameter.type), parameter.defaults, at, words))
            return false;
    }
    if (!ParseAnnotations(parameter.annotations) || !ExpectPunct(";"))
        return false;
    out.parameters.push_back(std::move(parameter));
    return true;
}

bool Parser::ParseTechnique(GfxEffectDesc& out)
{
    GfxEffectTechnique technique;
    if (!Next())
        return false;
    const Token nameAt = m_tok;
    if (!ExpectName(technique.name, "the technique's name"))
        return false;
    // Compared before the body is read, so a repeated name is reported at the name itself.
    for (const GfxEffectTechnique& other : out.techniques)
        if (other.name == technique.name)
            return Fail(nameAt, "technique '" + technique.name + "' is declared twice");
    if (!ParseAnnotations(technique.annotations) || !ExpectPunct("{"))
        return false;
    while (!IsPunct("}")) {
        if (m_tok.kind != Tok::Name || m_tok.text != "pass")
            return Fail(m_tok, "expected 'pass' but found " + Describe(m_tok));
        if (!ParsePass(technique))
            return false;
    }
    if (!Next())
        return false;
    out.techniques.push_back(std::move(technique));
    return true;
}

bool Parser::ParsePass(GfxEffectTechnique& technique)
{
    GfxEffectPass pass;
    if (!Next() || !ExpectName(pass.name, "the pass's name") || !ParseAnnotations(pass.annotations) ||
        !ExpectPunct("{"))
        return false;
    while (!IsPunct("}")) {
        if (m_tok.kind != Tok::Name)
            return Fail(m_tok, "expected a render state or 'program' but found " + Describe(m_tok));
        // Tested before the state table, which has no such name.
        if (m_tok.text == "program") {
            if (!ParseProgram(pass))
                return false;
            continue;
        }
        GfxEffectState state;
        if (!GfxFindRenderStateByName(m_tok.text, state.state))
            return Fail(m_tok, "unknown render state '" + m_tok.text + "'");
        if (!Next() || !ExpectPunct("="))
            return false;
        const Token valueAt = m_tok;
        // Names, including "true" and "false", go through the shared value table, and anything
        // else must be an integer. It is read as signed, so -1 sets all 32 bits.
        if (m_tok.kind == Tok::Name) {
            if (!GfxFindStateValueByName(m_tok.text, state.value))
                return Fail(valueAt, "unknown state value '" + m_tok.text + "'");
            if (!Next())
                return false;
        } else if (!ParseScalar(true, state.value)) {
            return false;
        }
        if (!ExpectPunct(";"))
            return false;
        // States are kept in the order written, and a repeated state is kept as well.
        pass.states.push_back(state);
    }
    if (!Next())
        return false;
    technique.passes.push_back(std::move(pass));
    return true;
}

bool Parser::ParseProgram(GfxEffectPass& pass)
{
    GfxEffectProgram program;
    const Token at = m_tok;
    if (!Next() || !ExpectName(program.backend, "the program's backend"))
        return false;
    if (m_tok.kind != Tok::Name || (m_tok.text != "vertex" && m_tok.text != "fragment"))
        return Fail(m_tok, "expected 'vertex' or 'fragment' but found " + Describe(m_tok));
    program.stage = m_tok.text;
    // One source per backend and stage, so a search by those two has a single answer.
    for (const GfxEffectProgram& other : pass.programs)
        if (other.backend == program.backend && other.stage == program.stage)
            return Fail(at, "the pass has two " + program.backend + " " + program.stage + " programs");
    if (!Next())
        return false;
    // Only checked, not stepped over: m_pos stands right behind "<<", and calling Next here would
    // take the end word as a token before ReadHereDoc could read it.
    if (!IsPunct("<<"))
        return Fail(m_tok, "expected '<<' but found " + Describe(m_tok));
    if (!ReadHereDoc(program.source))
        return false;
    pass.programs.push_back(std::move(program));
    // ReadHereDoc stops at the end of the closing line, so this takes up token reading from there.
    return Next();
}

// Reads "WORD" after "<<", then raw lines up to one that holds WORD alone (spaces around it
// allowed). The characters are not tokens, so the source may hold anything.
bool Parser::ReadHereDoc(std::string& out)
{
    std::string word;
    // The word must follow "<<" without a space. It may start with a digit, unlike a name.
    while (IsNameChar(Peek()))
        word += Peek(), Advance();
    if (word.empty())
        return FailHere("expected the word that ends the program after '<<'");
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')
        Advance();
    if (m_pos < m_size && Peek() != '\n')
        return FailHere("the program's source starts on the line after '<<" + word + "'");
    // Steps over the newline. If the text ends here instead, this does nothing and the loop
    // reports the missing end word.
    Advance();
    const uint32_t startLine = m_line;
    for (;;) {
        if (m_pos >= m_size) {
            Token at;
            at.line = startLine;
            at.column = 1;
            return Fail(at, "the program is not ended by a line '" + word + "'");
        }
        const size_t lineStart = m_pos;
        size_t lineEnd = lineStart;
        while (lineEnd < m_size && m_text[lineEnd] != '\n')
            ++lineEnd;
        // Trims only for the comparison; a line of the source is appended below with its
        // indentation and any carriage return. The trimmed line must equal the word, so "END2"
        // does not end a program opened with END.
        size_t a = lineStart, b = lineEnd;
        while (a < b && (m_text[a] == ' ' || m_text[a] == '\t'))
            ++a;
        while (b > a && (m_text[b - 1] == ' ' || m_text[b - 1] == '\t' || m_text[b - 1] == '\r'))
            --b;
        const bool ends = std::string_view(m_text + a, b - a) == word;
        // Goes character by character, so that positions after the program stay right.
        while (m_pos < lineEnd)
            Advance();
        if (ends)
            return true;
        out.append(m_text + lineStart, lineEnd - lineStart);
        // Each line gets a newline, so a source that is not empty ends with one.
        out += '\n';
        Advance();
    }
}

// Text output

std::string FormatWord(uint32_t word, bool integer)
{
    char buffer[64];
    std::to_chars_result result;
    if (integer) {
        int32_t value;
        std::memcpy(&value, &word, 4);
        // to_chars without a precision writes the shortest text that reads back as the same value,
        // so the float nearest 0.1 comes out as "0.1".
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    } else {
        float value;
        std::memcpy(&value, &word, 4);
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    return std::string(buffer, result.ptr);
}

// Escapes the two characters whose backslash the scanner removes, a quote and a backslash.
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void WriteAnnotations(std::string& out, const std::vector<GfxEffectAnnotation>& annotations)
{
    if (annotations.empty())
        return;
    out += " <";
    for (const GfxEffectAnnotation& a : annotations) {
        // The parser drops the type's name, so "float" will do for whatever is not a string: "bool
        // b = true" is written as "float b = true" and reads back as an equal annotation.
        out.append(a.isString ? " string " : " float ");
        out.append(a.name);
        out.append(" = ");
        out.append(a.isString ? Quote(a.value) : a.value);
        out.append(";");
    }
    out += " >";
}

// Picks a word found nowhere in the source, which is stricter than needed, since only a line
// holding it alone would end the program. A source with "END" in it gets END1, or END2 if END1
// occurs too.
std::string HereDocWord(const std::string& source)
{
    for (int n = 0;; ++n) {
        const std::string word = n ? "END" + std::to_string(n) : "END";
        if (source.find(word) == std::string::npos)
            return word;
    }
}

} // namespace

bool GfxParseEffectText(const char* text, size_t size, GfxEffectDesc& out, GfxEffectError& error)
{
    // Has to be cleared, because Fail keeps a message that is already there. The text is bounded
    // by its size and needs no terminator.
    error = GfxEffectError{};
    Parser parser(text, size, error);
    return parser.Parse(out);
}

// Needs types and structure indices that are in range; at() throws std::out_of_range for a bad
// index.
std::string GfxWriteEffectText(const GfxEffectDesc& desc)
{
    std::string out = "effect " + desc.name + ";\n";
    for (const GfxEffectStruct& type : desc.structs) {
        out += "\nstruct " + type.name + " {\n";
        for (const GfxEffectMember& member : type.members) {
            out += "    " + std::string(GfxEffectTypeName(member.type)) + " " + member.name;
            if (member.arraySize)
                out += "[" + std::to_string(member.arraySize) + "]";
            out += ";\n";
        }
        out += "};\n";
    }
    out += "\n";
    for (const GfxEffectParameterDesc& p : desc.parameters) {
        out += p.type == GfxEffectType::Struct ? desc.structs.at(p.structIndex).name : GfxEffectTypeName(p.type);
        out += " " + p.name;
        if (p.arraySize)
            out += "[" + std::to_string(p.arraySize) + "]";
        if (!p.semantic.empty())
            out += " : " + p.semantic;
        if (!p.defaults.empty()) {
            // Writes the words as one flat list in braces, even for a scalar: "= {1}" is valid to
            // ParseDefaults.
            out += " = {";
            for (size_t i = 0; i < p.defaults.size(); ++i)
                out += (i ? ", " : "") + FormatWord(p.defaults[i], GfxEffectTypeIsInteger(p.type));
            out += "}";
        }
        WriteAnnotations(out, p.annotations);
        out += ";\n";
    }
    for (const GfxEffectTechnique& t : desc.techniques) {
        out += "\ntechnique " + t.name;
        WriteAnnotations(out, t.annotations);
        out += " {\n";
        for (const GfxEffectPass& pass : t.passes) {
            out += "    pass " + pass.name;
            WriteAnnotations(out, pass.annotations);
            out += " {\n";
            for (const GfxEffectState& s : pass.states) {
                const char* name = GfxRenderStateName(s.state);
                // Values go out as signed numbers, not names, so a mask with all bits set is
                // written as -1 and reads back unchanged.
                out += "        " + std::string(name ? name : "?") + " = " + FormatWord(s.value, true) + ";\n";
            }
            for (const GfxEffectProgram& program : pass.programs) {
                const std::string word = HereDocWord(program.source);
                out += "        program " + program.backend + " " + program.stage + " <<" + word + "\n";
                // Written without indentation, since the reader would keep added spaces as part of
                // the source.
                out += program.source;
                // The end word needs a line of its own, so a source without a final newline gains
                // one and reads back with it.
                if (!program.source.empty() && program.source.back() != '\n')
                    out += "\n";
                out += word + "\n";
            }
            out += "    }\n";
        }
        out += "}\n";
    }
    return out;
}
