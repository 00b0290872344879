-- The player's own script on the Dock, opened at each respawn: the game tells it when the
-- player's view changes and when the level's intro is skipped.
function handleFirstPerson(player, entering)
    if entering == 1 then
        TraceOutput("player view: first person")
    else
        TraceOutput("player view: third person")
    end
end

-- A skipped intro hands the view straight back to the player.
function handleSkipIntro(player)
    TraceOutput("intro skipped")
    SetMainCamera()
end
