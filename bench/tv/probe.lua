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
-- "audio-pts" does not always report its changes to observers: it is read
-- every 5 ms until the first sound plays.
local poll
poll = mp.add_periodic_timer(0.005, function()
    if mp.get_property_number("audio-pts") then
        audio = true
        say("audio")
        poll:kill()
    end
end)
