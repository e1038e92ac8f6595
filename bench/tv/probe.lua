-- For bench/tv/run.sh: mpv prints "video" once playback has started with its
-- first frames and "audio" once the first sound plays.
local video, audio = false, false
local function say(what)
    io.stdout:write(what .. "\n")
    io.stdout:flush()
end
mp.register_event("playback-restart", function()
    if not video then video = true; say("video") end
end)
mp.observe_property("audio-pts", "number", function(_, value)
    if value and not audio then audio = true; say("audio") end
end)
