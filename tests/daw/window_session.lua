-- Makes the session the window test opens: Mivo1 on a MIDI track named Mivo, nothing else, saved.
--   ardour7-lua window_session.lua FOLDER
-- Prints "session PATH" (the .ardour file to open) and "done" at the end.

local folder = arg[1]
local name = "mivo"

local function fail (text)
	print ("error " .. text)
	os.exit (1)
end

AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (folder, name, 48000)
if session == nil then fail ("cannot create the session") end
local info = ARDOUR.LuaAPI.new_plugin_info ("Mivo1", ARDOUR.PluginType.VST3)
if info:isnil () then fail ("Ardour does not know Mivo1 (is it on VST3_PATH and scanned?)") end
local midi, audio = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
session:new_midi_track (midi, audio, true, info, nil, nil, 1, "Mivo", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
if session:route_by_name ("Mivo"):nth_plugin (0):isnil () then fail ("Mivo1 is not on the track") end
session:save_state ("", false, false, false, false, false)
close_session ()
print ("session " .. folder .. "/" .. name .. ".ardour")
print ("done")
