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

-- The end of the Dock's intro, timed by the area's start: the view goes to the player's own
-- eyes. (The gate keeps the timer because the Dock's own script waits for its welcome to be
-- read, and a waiting script takes no other call.)
function handleIntroDone(gate)
    SetMainCamera()
    EnableFirstPerson(true)
    TraceOutput("intro done")
end
