#include "script/XScriptLimits.h"

#include "core/XGlobalManagers.h"
#include "script/XScriptHeap.h"
#include "script/XScriptSystem.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kHookEvery = 1000;              // instructions between budget checks
constexpr int64_t kBytesPerInstruction = 16;  // allocation charged as the instructions a copy of it costs
constexpr const char* kBudgetMessage = "the handler ran past its instruction budget and was ended";

XScriptBudget& CurrentBudget()
{
    static XScriptBudget unowned;
    return g_pScriptSystem ? g_pScriptSystem->Budget() : unowned;
}

void BudgetHook(lua_State* thread, lua_Debug* event);

// From here every instruction of 'thread' fails, whatever the script catches.
void FailEveryInstruction(lua_State* thread)
{
    ++g_scriptHookStamp;
    lua_sethook(thread, BudgetHook, LUA_MASKCOUNT, 1);
}

void BudgetHook(lua_State* thread, lua_Debug* /*event*/)
{
    if (CurrentBudget().Charge(kHookEvery))
        return;
    FailEveryInstruction(thread);
    luaL_error(thread, kBudgetMessage);
}

// Whether the script may grow its state by 'growth' bytes; charges the growth to the budget.
// Out of line: the allocator's common path stays a few instructions around realloc and free.
[[gnu::noinline]] bool AdmitGrowth(XScriptMemory& memory, size_t growth)
{
    if (memory.used > memory.limit || growth > memory.limit - memory.used) {
        memory.refused = true;
        return false;
    }
    if (!CurrentBudget().Charge(int64_t(growth / kBytesPerInstruction)) && memory.thread)
        FailEveryInstruction(memory.thread);
    return true;
}

void* Allocate(void* userData, void* block, size_t oldSize, size_t newSize)
{
    XScriptMemory& memory = *static_cast<XScriptMemory*>(userData);
    const size_t held = block ? oldSize : 0;   // without a block the size names the object's kind
    if (newSize == 0) {
        memory.used -= held;
        memory.heap->Free(block, held);
        return nullptr;
    }
    // Only growth while the script runs is bounded: the engine's own work in the state never is.
    if (newSize > held && memory.scriptRunning && !AdmitGrowth(memory, newSize - held))
        return nullptr;
    void* grown = memory.heap->Reallocate(block, held, newSize);
    if (__builtin_expect(!grown, 0))
        return newSize > held ? nullptr : block;   // a shrink that fails keeps the larger block
    memory.used = memory.used - held + newSize;
    return grown;
}

XScriptMemory* MemoryOf(lua_State* state)
{
    void* userData = nullptr;
    return lua_getallocf(state, &userData) == Allocate ? static_cast<XScriptMemory*>(userData) : nullptr;
}

// Whether a failure must pass through the script's protected calls to the engine.
bool MustUnwind(lua_State* state, int status)
{
    if (status == LUA_ERRMEM || CurrentBudget().IsSpent())
        return true;
    const XScriptMemory* memory = MemoryOf(state);
    return memory && memory->refused;
}

// pcall and xpcall as the base library has them, except for the failures above.
int FinishProtectedCall(lua_State* state, int status, lua_KContext extra)
{
    if (status != LUA_OK && status != LUA_YIELD) {
        if (MustUnwind(state, status))
            return lua_error(state);   // the failure's message is on top
        lua_pushboolean(state, 0);
        lua_pushvalue(state, -2);
        return 2;
    }
    return lua_gettop(state) - int(extra);
}

int ProtectedCall(lua_State* state)
{
    luaL_checkany(state, 1);
    lua_pushboolean(state, 1);
    lua_insert(state, 1);
    const int status = lua_pcallk(state, lua_gettop(state) - 2, LUA_MULTRET, 0, 0, FinishProtectedCall);
    return FinishProtectedCall(state, status, 0);
}

// An error raised from the budget's hook reaches the message handler while Lua still holds hooks
// off, so a script's handler would run unbounded: it is skipped for the failures above.
int GuardedMessageHandler(lua_State* state)
{
    if (MustUnwind(state, LUA_ERRRUN))
        return 1;   // the message as it is
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

int ProtectedCallWithHandler(lua_State* state)
{
    const int count = lua_gettop(state);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    lua_pushvalue(state, 2);
    lua_pushcclosure(state, GuardedMessageHandler, 1);
    lua_replace(state, 2);
    lua_pushboolean(state, 1);
    lua_pushvalue(state, 1);
    lua_rotate(state, 3, 2);
    const int status = lua_pcallk(state, count - 2, LUA_MULTRET, 2, 2, FinishProtectedCall);
    return FinishProtectedCall(state, status, 2);
}

// The original function is the first upvalue.
int CallOriginal(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

int SetMetatableWithoutFinalizer(lua_State* state)
{
    if (lua_type(state, 2) == LUA_TTABLE) {
        lua_pushliteral(state, "__gc");
        const bool finalizer = lua_rawget(state, 2) != LUA_TNIL;
        lua_pop(state, 1);
        if (finalizer)
            return luaL_error(state, "setmetatable: a metatable with __gc is refused (scripts have no finalizers)");
    }
    return CallOriginal(state);
}

// Upvalue 2 says whether the function searches from every position and may be anchored.
enum PatternSearch : int { kAnchorable = 0, kEveryStart = 1, kPlainArgument = 2 };

int GuardedPattern(lua_State* state)
{
    size_t subjectSize = 0;
    size_t patternSize = 0;
    const char* subject = luaL_checklstring(state, 1, &subjectSize);
    const char* pattern = luaL_checklstring(state, 2, &patternSize);
    const int kind = int(lua_tointeger(state, lua_upvalueindex(2)));
    const bool plain = kind == kPlainArgument && lua_toboolean(state, 4);
    XScriptBudget& budget = CurrentBudget();
    if (plain) {
        // A plain search compares the needle at every start from 'init' on: at worst
        // (n - m + 1) x m byte comparisons.
        const lua_Integer init = luaL_optinteger(state, 3, 1);
        const lua_Integer size = lua_Integer(subjectSize);
        const lua_Integer start = init > 0 ? init - 1 : (init == 0 || -init > size ? 0 : size + init);
        const double searched = start < size ? double(size - start) : 0.0;
        const double needle = double(patternSize);
        const double work = needle == 0.0 || searched < needle ? 1.0 : (searched - needle + 1.0) * needle;
        if (work > double(budget.Remaining()))
            return luaL_error(state, "the search is too long for a subject of %d bytes", int(std::min<size_t>(subjectSize, 0x7fffffff)));
        budget.Charge(int64_t(work));
        return CallOriginal(state);
    }
    const bool anchorable = kind != kEveryStart;
    const double work = PatternWorstCase(pattern, patternSize, subject, subjectSize, true) /
                        (anchorable && patternSize && pattern[0] == '^' ? double(subjectSize + 1) : 1.0);
    if (work > double(budget.Remaining()))
        return luaL_error(state, "the pattern is too complex for a subject of %d bytes", int(std::min<size_t>(subjectSize, 0x7fffffff)));
    budget.Charge(int64_t(work));
    return CallOriginal(state);
}

void Replace(lua_State* state, const char* table, const char* name, lua_CFunction with, int kind = -1)
{
    if (table)
        lua_getglobal(state, table);
    else
        lua_pushglobaltable(state);
    if (lua_type(state, -1) == LUA_TTABLE) {
        lua_getfield(state, -1, name);
        if (kind >= 0) {
            lua_pushinteger(state, kind);
            lua_pushcclosure(state, with, 2);
        } else {
            lua_pushcclosure(state, with, 1);
        }
        lua_setfield(state, -2, name);
    }
    lua_pop(state, 1);
}

// Where a pattern item starts, the index past its single-character class.
size_t ClassEnd(const char* p, size_t size, size_t at)
{
    if (p[at] == '%')
        return std::min(at + 2, size);
    if (p[at] == '[') {
        size_t i = at + 1;
        if (i < size && p[i] == '^')
            ++i;
        do {   // the first character of a set may be ']'
            if (i >= size)
                return size;
            if (p[i] == '%')
                ++i;
            ++i;
        } while (i < size && p[i] != ']');
        return std::min(i + 1, size);
    }
    return at + 1;
}

// An error outside every protected call: nothing can unwind it.
int Panic(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    std::fprintf(stderr, "Lua error outside a protected call: %s\n", message ? message : "(no message)");
    std::abort();
}

// The character classes and sets as the string library matches them.
bool MatchesClass(unsigned char c, unsigned char cls)
{
    bool matches = false;
    switch (std::tolower(cls)) {
    case 'a': matches = std::isalpha(c); break;
    case 'c': matches = std::iscntrl(c); break;
    case 'd': matches = std::isdigit(c); break;
    case 'g': matches = std::isgraph(c); break;
    case 'l': matches = std::islower(c); break;
    case 'p': matches = std::ispunct(c); break;
    case 's': matches = std::isspace(c); break;
    case 'u': matches = std::isupper(c); break;
    case 'w': matches = std::isalnum(c); break;
    case 'x': matches = std::isxdigit(c); break;
    default: return cls == c;
    }
    return std::isupper(cls) ? !matches : matches;
}

// 'p' at '[', 'close' at its ']'.
bool MatchesSet(unsigned char c, const char* p, const char* close)
{
    bool found = true;
    if (p + 1 < close && p[1] == '^') {
        found = false;
        ++p;
    }
    while (++p < close) {
        if (*p == '%') {
            ++p;
            if (p < close && MatchesClass(c, static_cast<unsigned char>(*p)))
                return found;
        } else if (p + 2 < close && p[1] == '-') {
            p += 2;
            if (static_cast<unsigned char>(p[-2]) <= c && c <= static_cast<unsigned char>(*p))
                return found;
        } else if (static_cast<unsigned char>(*p) == c) {
            return found;
        }
    }
    return !found;
}

bool MatchesItem(unsigned char c, const char* item, const char* itemEnd)
{
    switch (*item) {
    case '.': return true;
    case '%': return item + 1 < itemEnd && MatchesClass(c, static_cast<unsigned char>(item[1]));
    case '[': return itemEnd[-1] == ']' && MatchesSet(c, item, itemEnd - 1);
    default: return static_cast<unsigned char>(*item) == c;
    }
}

size_t LongestRun(const char* item, const char* itemEnd, const char* subject, size_t subjectSize)
{
    if (!subject)
        return subjectSize;
    size_t longest = 0;
    size_t run = 0;
    for (size_t i = 0; i < subjectSize; ++i) {
        run = MatchesItem(static_cast<unsigned char>(subject[i]), item, itemEnd) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace

double PatternWorstCase(const char* pattern, size_t patternSize, const char* subject, size_t subjectSize,
                        bool fromEveryStart)
{
    // A repeated item tries at most every length of the longest run of subject bytes its class
    // matches, and each length the rest of the pattern: the product of the items' choices, times
    // the items, times the starting positions.
    constexpr double kCap = 1e30;
    const double positions = double(subjectSize) + 1.0;
    double work = fromEveryStart ? positions : 1.0;
    double items = 1.0;
    size_t at = 0;
    while (at < patternSize && work < kCap) {
        const char c = pattern[at];
        if (c == '(' || c == ')' || (c == '^' && at == 0) || (c == '$' && at + 1 == patternSize)) {
            ++at;
            continue;
        }
        items += 1.0;
        if (c == '%' && at + 1 < patternSize) {
            const char kind = pattern[at + 1];
            if (kind == 'b') {   // a balanced match scans what is left
                work *= positions;
                at = std::min(at + 4, patternSize);
                continue;
            }
            if (kind == 'f') {   // a frontier is one test of its set
                at = ClassEnd(pattern, patternSize, at + 2);
                continue;
            }
            if (kind >= '0' && kind <= '9') {   // a back reference compares a capture
                work *= positions;
                at += 2;
                continue;
            }
        }
        const size_t itemEnd = ClassEnd(pattern, patternSize, at);
        if (itemEnd < patternSize) {
            const char repeat = pattern[itemEnd];
            if (repeat == '*' || repeat == '+' || repeat == '-') {
                work *= double(LongestRun(pattern + at, pattern + itemEnd, subject, subjectSize)) + 1.0;
                at = itemEnd + 1;
                continue;
            }
            if (repeat == '?') {
                work *= 2.0;
                at = itemEnd + 1;
                continue;
            }
        }
        at = itemEnd;
    }
    return std::min(work * items, kCap);
}

lua_State* NewLimitedScriptState(XScriptMemory* memory)
{
    lua_State* state = lua_newstate(Allocate, memory);
    if (state)
        lua_atpanic(state, Panic);
    return state;
}

void InstallScriptLimits(lua_State* state)
{
    lua_pushcfunction(state, ProtectedCall);
    lua_setglobal(state, "pcall");
    lua_pushcfunction(state, ProtectedCallWithHandler);
    lua_setglobal(state, "xpcall");
    Replace(state, nullptr, "setmetatable", SetMetatableWithoutFinalizer);
    Replace(state, LUA_STRLIBNAME, "find", GuardedPattern, kPlainArgument);
    Replace(state, LUA_STRLIBNAME, "match", GuardedPattern, kAnchorable);
    Replace(state, LUA_STRLIBNAME, "gsub", GuardedPattern, kAnchorable);
    Replace(state, LUA_STRLIBNAME, "gmatch", GuardedPattern, kEveryStart);
}

void WatchScriptThread(lua_State* thread) { lua_sethook(thread, BudgetHook, LUA_MASKCOUNT, kHookEvery); }

