-- The pier: quieter than the dock, with only the machine's hum.
function handleStartArea(area)
    TraceOutput("entered " .. GetName(area))
    SetVar("sample/area", GetName(area))
    PauseMusic(true)
    -- No intro here: the view is the player's own, in first person, from the start.
    SetMainCamera()
end

-- An attack mode's goal met (the pier has no scab plants, brains or essence of its own, so it is
-- met as the run starts): the level is over, and its results follow.
function handleLevelComplete(area)
    TraceOutput("attack goal met")
    EndLevel()
end
