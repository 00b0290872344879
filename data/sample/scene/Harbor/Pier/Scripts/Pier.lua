-- The pier: quieter than the dock, with only the machine's hum.
-- Its clock starts with the area: an attack run is timed from here.
function handleStartArea(area)
    TraceOutput("entered " .. GetName(area))
    StartGameTimer()
    SetVar("sample/area", GetName(area))
    PauseMusic(true)
    -- No intro here: the view is the player's own, in first person, from the start.
    SetMainCamera()
    -- The area's title plate stands a few seconds, then fades.
    PostHudEvent(95)
    CreateTimer(area, "handlePlateRead", 5.0, false)
    -- An attack run counts time, not score: the HUD's label says so.
    if not IsCampaignMode() then
        PostHudEvent(97)
    end
end

function handlePlateRead(area)
    PostHudEvent(96)
end

-- An attack mode's goal met (its scab plants shot down, or its orbs of essence taken): the
-- level is over, and its results follow.
function handleLevelComplete(area)
    TraceOutput("attack goal met")
    EndLevel()
end
