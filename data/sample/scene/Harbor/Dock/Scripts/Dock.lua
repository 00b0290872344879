-- The dock: its music starts with the area, and a harbour bell rings once a little later.
function handleStartArea(area)
    TraceOutput("entered " .. GetName(area))
    PlayMusic("Harbor Theme")
    SetVar("sample/area", GetName(area))
    CreateTimer(area, "handleBell", 2.0, false)
end

function handleBell(area)
    PlaySound("Chime", "UI")
end
