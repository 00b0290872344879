-- The pier: quieter than the dock, with only the machine's hum.
function handleStartArea(area)
    TraceOutput("entered " .. GetName(area))
    SetVar("sample/area", GetName(area))
    PauseMusic(true)
    -- No intro here: the view trails the player from the start.
    SetMainCamera()
end
