-- The dock: its music starts with the area, and a harbour bell rings once a little later.
-- A campaign level: its clock starts with the area.
function handleStartArea(area)
    TraceOutput("entered " .. GetName(area))
    StartGameTimer()
    PlayMusic("Harbor Theme")
    SetVar("sample/area", GetName(area))
    CreateTimer(area, "handleBell", 2.0, false)
    dockBrokenCrates = {}
    -- The area's title plate stands whole until the welcome is read.
    PostHudEvent(95)
    -- A network match here is no visit of the campaign: no intro, no welcome, and the player's
    -- own view from the start.
    if not IsCampaignMode() then
        SetMainCamera()
        return
    end
    -- A first visit would play the tutorial. (The level starts at a score of 0: points come
    -- from what the player does.)
    SetVar("sample/tutorial", ShouldPlayTutorial() and "yes" or "no")
    -- The intro flies along the quay, then hands over to the shot that tracks the walker; the
    -- player looks through its own eyes once the welcome is read.
    SetCamera("intro_cam1")
    CreateTimer(area, "handleDockTalk", 1.0, false)
end

function handleBell(area)
    PlaySound("Chime", "UI")
end

-- A welcome over the quay, then the player's three lines; the script goes on once the last
-- one is read, and the intro ends in the player's own view. (No other handler of the
-- area runs while it waits, so the hand-over cannot be a timer of its own.)
function handleDockTalk(area)
    PlayFadeTextID("DockWelcome", 3, 1)
    PlayDialog("Player", "DockLine1")
    PlayDialog("Player", "DockLine2")
    PlayDialogWait("Player", "DockLine3", true)
    TraceOutput("dock dialog read")
    SetMainCamera()
    PostHudEvent(96)
end

-- The Dock has no critical combatants, so the rules never decide its win: both of its ends
-- close the level here, and EndLevel grants the area's experience.
function finishDock()
    EndLevel()
end

-- The gate's trivia answered (its HUD's exit): the level is over.
function handleTriviaDone(area)
    TraceOutput("trivia done")
    finishDock()
end

-- The level ends once both critical crates are broken, each counted once; a start of the area
-- counts afresh.
dockBrokenCrates = {}

-- (A handler's first argument is the object it runs for, the area; the crate's number follows.)
function handleCrateDestroyed(area, crate)
    if dockBrokenCrates[crate] then
        return
    end
    dockBrokenCrates[crate] = true
    -- Each crate broken is worth a few points of the script's own.
    AddPointsToScore(12.9)
    local broken = 0
    for _ in pairs(dockBrokenCrates) do
        broken = broken + 1
    end
    TraceOutput("crate " .. crate .. " destroyed")
    if broken == 2 then
        TraceOutput("crates destroyed: level over")
        finishDock()
    end
end
