/*
 * Checks that scripts which loop without end, search for too long or ask for too much memory are
 * stopped, and that the same Lua state still answers the next call. The fixture registers the
 * script functions once and gives each test a fresh world with small bounds. Its tests hand script
 * text to the world, fetch the object named like the script and call handlers by name. CallHandler
 * returns true even for a handler that was stopped, so outcomes are read from the trace log and
 * from variables the scripts set. The last test needs no world and calls PatternWorstCase
 * directly.
 */
#include "script/XCoreScriptFunctions.h"
#include "script/XScript.h"
#include "script/XScriptLimits.h"

#include "ScriptTestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ScriptLimitsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterCoreScriptFunctions(); }
    void SetUp() override
    {
        m_world.System().SetInstructionBudget(200000);
        // 1048576 bytes. The formatting entry joins five strings of 262144 bytes, 1310720 in all,
        // and so passes it, while the searches over 200000 characters fit and end at the search
        // bound instead.
        m_world.System().SetMemoryLimit(size_t(1) << 20);
    }
    scripttest::World m_world;
};

// One row of the table below. The body is pasted between a function header and its "end", so it
// must be complete statements, and the message is looked for as a part of the log, not as a whole
// line.
struct Attack {
    const char* name;
    const char* body;      // the body of handleAttack(self)
    const char* message;   // what the trace log says when it ends
};

// Each as a modder's script would try it; each must end, and the state must go on working.
const Attack kAttacks[] = {
    {"caught budget", "while true do pcall(function() while true do end end) end", "instruction budget"},
    {"caught by xpcall", "while true do xpcall(function() while true do end end, function(m) return m end) end",
     "instruction budget"},
    {"nested catches",
     "while true do pcall(pcall, xpcall, function() while true do end end, function() while true do end end) end",
     "instruction budget"},
    {"caught in the message handler",
     "while true do xpcall(error, function() while true do pcall(function() while true do end end) end end) end",
     "instruction budget"},
    {"backtracking pattern", "string.find(string.rep('a', 2000), string.rep('a*', 12) .. 'b')",
     "pattern is too complex"},
    {"backtracking pattern caught", "while true do pcall(string.find, string.rep('a', 2000), string.rep('a*', 12) .. 'b') end",
     "instruction budget"},
    {"substitution that backtracks", "local s = ('a'):rep(3000) s:gsub('(a-)(a-)(a-)b', '')", "pattern is too complex"},
    {"matching method that backtracks", "for w in (('a'):rep(3000)):gmatch('a*a*a*b') do end", "pattern is too complex"},
    {"plain search", "string.find(string.rep('a', 200000), string.rep('a', 100000) .. 'b', 1, true)",
     "search is too long"},
    {"plain search caught", "while true do pcall(string.find, string.rep('a', 2000), string.rep('a', 1000) .. 'b', 1, true) end",
     "instruction budget"},
    {"plain search from the end", "string.find(string.rep('a', 200000), string.rep('a', 100000) .. 'b', -150000, true)",
     "search is too long"},
    {"repeated string", "s = string.rep('x', 1 << 30)", "not enough memory"},
    {"repeated string caught", "while true do pcall(string.rep, 'x', 1 << 30) end", "not enough memory"},
    {"growing concatenation", "local s = 'x' while true do s = s .. s end", "not enough memory"},
    {"concatenation caught", "local s = ('y'):rep(1 << 18) while true do pcall(function() local t = s .. s .. s .. s .. s end) end",
     "not enough memory"},
    {"growing table", "local t = {} while true do t[#t + 1] = tostring(#t) end", "not enough memory"},
    {"formatting", "local s = ('z'):rep(1 << 18) local t = string.format('%s%s%s%s%s', s, s, s, s, s)", "not enough memory"},
    {"copying within the budget", "local s = ('w'):rep(1 << 16) while true do local t = s .. '!' end", "instruction budget"},
    {"looping finalizer", "keep = setmetatable({}, {__gc = function() while true do end end})", "__gc is refused"},
    {"to-be-closed loop", "local x <close> = setmetatable({}, {__close = function() while true do end end}) while true do end",
     "instruction budget"},
};

TEST_F(ScriptLimitsTest, HostileScriptsEndAndTheNextCallWorks)
{
    std::vector<std::pair<std::string, std::string>> scripts;
    // Each script sets a variable of its own, fine0, fine1 and so on, so a "yes" left by one state
    // cannot pass for the success of another.
    for (size_t i = 0; i < std::size(kAttacks); ++i)
        scripts.push_back({"Attack" + std::to_string(i), std::string("function handleAttack(self) ") + kAttacks[i].body +
                                                             " end\nfunction handleFine(self) SetVar('fine" +
                                                             std::to_string(i) + "', 'yes') end\n"});
    m_world.SetScripts(scripts);
    for (size_t i = 0; i < std::size(kAttacks); ++i) {
        SCOPED_TRACE(kAttacks[i].name);
        const std::string key = "fine" + std::to_string(i);
        XSceneObject* object = m_world.Object("Attack" + std::to_string(i));
        XScript& script = scripttest::World::ScriptOf(object);
        // The log keeps growing over the loop; only what is added after this point belongs to the
        // current script.
        const size_t logged = m_world.Log().size();
        EXPECT_TRUE(script.CallHandler("handleAttack"));
        EXPECT_FALSE(script.IsRunning());
        const std::string log = m_world.Log().substr(logged);
        EXPECT_NE(log.find(kAttacks[i].message), std::string::npos) << log;
        // With ".lua" in the search, Attack1 is not found in a line about Attack11.
        EXPECT_NE(log.find("Attack" + std::to_string(i) + ".lua"), std::string::npos) << log;
        EXPECT_TRUE(script.CallHandler("handleFine"));
        EXPECT_EQ(m_world.String(key.c_str()), "yes");
        m_world.Destroy(object);   // closes the state: no finalizer may run
    }
}

TEST_F(ScriptLimitsTest, AFinalizerAddedAfterwardsNeverRunsAtClose)
{
    // Lua marks an object for finalization only if the metatable has __gc when setmetatable is
    // called. Here the field is added afterwards, so neither collectgarbage() nor closing the
    // state may call it; if one did, its endless loop would run too.
    m_world.SetScripts({{"Crane", R"(
        function handleKeep(self)
            local mt = {}
            keep = setmetatable({}, mt)
            mt.__gc = function() SetVar("finalized", "yes") while true do end end
            collectgarbage()
            SetVar("kept", "yes")
        end
    )"}});
    XSceneObject* crane = m_world.Object("Crane");
    scripttest::World::ScriptOf(crane).CallHandler("handleKeep");
    EXPECT_EQ(m_world.String("kept"), "yes");
    m_world.Destroy(crane);
    EXPECT_EQ(m_world.String("finalized"), "<none>");
}

// The budget belongs to the engine's call, not to one state: handlers called on other objects
// spend it too, so a loop of calls into a spinning script ends as well.
TEST_F(ScriptLimitsTest, TheBudgetCoversHandlersCalledOnOtherObjects)
{
    m_world.SetScripts({{"Caller", R"(
        function handleAttack(self)
            local spinner = GetObject("Spinner")
            while true do pcall(CallFunction, spinner, "handleSpin") end
        end
        function handleFine(self) SetVar("caller", "yes") end
    )"},
                        {"Spinner", "function handleSpin(self) while true do end end"}});
    XScript& caller = scripttest::World::ScriptOf(m_world.Object("Caller"));
    // Called for its effect alone: handleAttack looks this object up by name.
    m_world.Object("Spinner");
    EXPECT_TRUE(caller.CallHandler("handleAttack"));
    EXPECT_FALSE(caller.IsRunning());
    EXPECT_NE(m_world.Log().find("instruction budget"), std::string::npos);
    EXPECT_TRUE(caller.CallHandler("handleFine"));
    EXPECT_EQ(m_world.String("caller"), "yes");
}

// The top level spends the budget once, so the coroutine lives on with the hook that fails every
// instruction; the next call must get back its whole budget and the usual hook.
TEST_F(ScriptLimitsTest, TheCallAfterASpentBudgetHasItsWholeBudget)
{
    // The global is set before the loop starts, so it outlives the failed run and the second call
    // gets past this line to define handleWork.
    m_world.SetScripts({{"Crane", R"(
        if not spent then spent = true while true do end end
        function handleWork(self)
            local n = 0
            for i = 1, 20000 do n = n + i end
            SetVar("work", "sum " .. n)
        end
    )"}});
    XScript& crane = scripttest::World::ScriptOf(m_world.Object("Crane"));
    // False here, because the top level failed before any handler could be started.
    EXPECT_FALSE(crane.CallHandler("handleWork"));
    EXPECT_NE(m_world.Log().find("instruction budget"), std::string::npos) << m_world.Log();
    EXPECT_TRUE(crane.CallHandler("handleWork"));
    // 20000 * 20001 / 2 = 200010000, so the loop ran to its last turn.
    EXPECT_EQ(m_world.String("work"), "sum 200010000") << m_world.Log();
}

TEST_F(ScriptLimitsTest, OrdinaryWorkStaysWithinTheBounds)
{
    // The text is 40 copies of 10 characters, 400 in all. Squeezing leaves 200 letters and 81
    // single spaces: 40 inside the copies, 39 between them and one at each end, so 281. Trimming
    // takes two spaces from each end, so 396, and two words a copy make 80. An ordinary metatable
    // without __gc must be accepted.
    m_world.SetScripts({{"Crane", R"(
        function handleWork(self)
            local words = ("  a word  "):rep(40)
            local squeezed = words:gsub("%s+", " ")
            local trimmed = words:match("^%s*(.-)%s*$")
            local ok, message = pcall(error, "plain")
            local parts = {}
            for w in words:gmatch("%a+") do parts[#parts + 1] = w end
            setmetatable(parts, {__index = function() return 0 end})
            SetVar("work", #squeezed .. " " .. #trimmed .. " " .. #parts .. " " .. tostring(ok) .. " " .. message)
        end
    )"}});
    m_world.System().SetInstructionBudget(50'000'000);
    XScript& crane = scripttest::World::ScriptOf(m_world.Object("Crane"));
    crane.CallHandler("handleWork");
    EXPECT_EQ(m_world.String("work"), "281 396 80 false plain") << m_world.Log();
}

TEST(PatternWorstCase, GrowsWithTheRepeatedItems)
{
    const auto work = [](const std::string& pattern, const std::string& subject) {
        return PatternWorstCase(pattern.data(), pattern.size(), subject.data(), subject.size(), true);
    };
    const std::string as(3000, 'a');
    const std::string words = std::string(100, ' ') + "a word";
    EXPECT_LT(work("abc", as), 2e4);
    EXPECT_LT(work("%s+", "  a  word  "), 100);
    EXPECT_GT(work("%s+", words), 100 * 7);   // the run of 100 spaces
    // As a rough measure, three repeats over 3000 characters from 3000 starts give 3000^4, or
    // 8.1e13 ways to try.
    EXPECT_GT(work("a*a*a*b", as), 1e12);
    EXPECT_LT(work("b*b*b*a", as), 1e5);   // nothing to repeat over
    // All three sets contain 'a', so each repeat can run over the whole subject; in the next
    // pattern none does, and the estimate must stay small.
    EXPECT_GT(work("[^b]*[%a]*[a-c]-", as), 1e12);
    EXPECT_LT(work("[^a]*[%d]*[b-c]-", as), 1e5);
    EXPECT_GT(work("%b()%b()", as), 1e8);
    EXPECT_GT(work("(a+)%1%1", as), 1e8);
    // "%]" is an escaped bracket, so the set holds ']' and '*' and ends at the second ']'. Only
    // the second pattern has a '*' after the set.
    EXPECT_LT(work("[%]*]x", "]]]]"), work("[%]*]*x", "]]]]"));   // inside the set '*' repeats nothing
    // An estimate that overflowed to infinity, or became NaN, would fail this comparison too.
    EXPECT_LE(work(std::string(200, '.') + std::string(200, '*'), as), 1e30);
    EXPECT_GT(work("%", as) + work("[a", as) + work("%b", as), 0.0);   // malformed: the library's error follows
}

}  // namespace
