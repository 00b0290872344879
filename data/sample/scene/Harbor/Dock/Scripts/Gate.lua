-- The gate across the pier's approach: the first time the player walks through it, the
-- harbour's trivia opens; the Dock's script ends the level once it is answered.
function handleTriggerEnter(object)
    if GetName(object) ~= "Player" or GetVar("sample/gate") == "asked" then
        return
    end
    SetVar("sample/gate", "asked")
    TraceOutput("gate crossed by " .. GetName(object))
    ShowHudByName("DockTrivia", true)
end
