-- Builds or reopens an Ardour session with Mivo1 on a MIDI track that holds a chord, as a musician would, and
-- reports what Ardour reads of the plug-in's parameters; then renders the track through the plug-in.
--   ardour7-lua session.lua build  FOLDER STEPS   a new session, the steps, save, then the render
--   ardour7-lua session.lua reopen FOLDER -       the saved session in a fresh process, the render
-- STEPS: "program:N" (Ardour's preset list), "set:NAME=VALUE" (a normalised value) and
-- "lane:NAME=VALUE@SECONDS,VALUE@SECONDS..." (an automation lane in Play that holds each value from its time on),
-- separated by ";".
-- Prints "param NAME VALUE" for every parameter with the playhead at the start, "rendered PATH" for each channel's
-- float WAV of the render, "ended NAME VALUE" for every parameter with the playhead parked at the render's end, and
-- "done" at the end.
-- The render is Ardour's bounce of the track with its processing: Ardour 7.3's export corrupts its own heap when
-- run headless (with its own synth as well), so the session is never exported.

local mode, folder, steps = arg[1], arg[2], arg[3]
local name = "mivo"
local rate = 48000
local seconds = 6
local chord = { 48, 55, 60, 64 }

local function fail (text)
	print ("error " .. text)
	os.exit (1)
end

local function plugin_of (session)
	local route = session:route_by_name ("Mivo")
	if route:isnil () then fail ("no Mivo track") end
	local proc = route:nth_plugin (0)
	if proc:isnil () then fail ("Mivo1 is not on the track (is it in ~/.vst3 and scanned?)") end
	return proc, proc:to_insert ():plugin (0)
end

local function read_parameters (proc, plugin)
	local values = {}
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_input (i) and plugin:parameter_is_control (i) then
			values[plugin:parameter_label (i)] = ARDOUR.LuaAPI.get_processor_param (proc, i)
		end
	end
	return values
end

-- Ardour takes what the plug-in changes from its blocks: process cycles pass until nothing moves. A busy machine
-- runs fewer cycles in the same time, so nothing must move over a few of Ardour's own cycles as well as a while.
local function settle (proc, plugin)
	local cycles = 4 * Session:get_block_size ()
	local last, stable, since = "", 0, AudioEngine:processed_samples ()
	for _ = 1, 1500 do
		ARDOUR.LuaAPI.usleep (20000)
		local now = ""
		for label, value in pairs (read_parameters (proc, plugin)) do now = now .. label .. string.format ("%.9g", value) end
		if now ~= last then since = AudioEngine:processed_samples () end
		stable = (now == last) and stable + 1 or 0
		last = now
		if stable >= 5 and AudioEngine:processed_samples () - since >= cycles then return end
	end
	fail ("the parameters did not settle")
end

local function parameter_index (plugin, label)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == label then return i end
	end
	fail ("no parameter " .. label)
end

local function automation_of (proc, index)
	return proc:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index), false)
end

-- With the transport stopped, Ardour hands a lane's value at the playhead to the plug-in in its next cycle; until
-- then the parameters hold still at what they were, which would pass for settled.
local function await_lanes (proc, plugin)
	for _ = 1, 1500 do
		local at, behind = Temporal.timepos_t (Session:transport_sample ()), false
		for i = 0, plugin:parameter_count () - 1 do
			local ac = automation_of (proc, i)
			if not ac:isnil () and ac:automation_state () == ARDOUR.AutoState.Play and
					math.abs (ac:get_value () - ac:alist ():eval (at)) > 1e-6 then
				behind = true
			end
		end
		if not behind then return end
		ARDOUR.LuaAPI.usleep (20000)
	end
	fail ("the parameters never took their lanes' values")
end

local function run_step (proc, plugin, step)
	local kind, what = step:match ("^(%a+):(.+)$")
	if kind == "program" then
		local uri = string.format ("VST3-P:%s:%04d", plugin:unique_id (), tonumber (what))
		local preset = plugin:preset_by_uri (uri)
		if preset == nil or not plugin:load_preset (preset) then fail ("cannot load " .. uri) end
	elseif kind == "set" then
		local label, value = what:match ("^(.-)=(.+)$")
		ARDOUR.LuaAPI.set_processor_param (proc, parameter_index (plugin, label), tonumber (value))
	elseif kind == "lane" then
		local label, points = what:match ("^(.-)=(.+)$")
		local ac = automation_of (proc, parameter_index (plugin, label))
		local list = ac:alist ()
		-- A jump, not a ramp through the presets in between.
		list:set_interpolation (Evoral.InterpolationStyle.Discrete)
		for value, at in points:gmatch ("([^,@]+)@([^,]+)") do
			list:add (Temporal.timepos_t (math.floor (tonumber (at) * rate + 0.5)), tonumber (value), false, true)
		end
		ac:set_automation_state (ARDOUR.AutoState.Play)
		await_lanes (proc, plugin)
	else
		fail ("unknown step " .. step)
	end
	settle (proc, plugin)
end

-- A C major chord held over the whole session.
local function add_held_chord (session, track)
	local region = track:bounce_range (0, rate * seconds, ARDOUR.InterThreadInfo (), ARDOUR.LuaAPI.nil_proc (), false, "chord", false)
	track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)
	local model = region:to_midiregion ():midi_source (0):model ()
	local command = model:new_note_diff_command ("chord")
	local beats = seconds * 2 -- 120 bpm
	for _, note in ipairs (chord) do
		command:add (ARDOUR.LuaAPI.new_noteptr (1, Temporal.Beats (0, 0), Temporal.Beats (beats, 0), note, 100))
	end
	model:apply_command (session, command)
end

-- Ardour's bounce reads a track's notes from a copy that its butler thread makes after a load or an edit; a bounce
-- before that plays none. A bounce of the notes alone shows when the copy holds the chord.
local function await_notes (track)
	for _ = 1, 1500 do
		local notes = track:bounce_range (0, rate * seconds, ARDOUR.InterThreadInfo (), ARDOUR.LuaAPI.nil_proc (), false, "notes", false)
		if ARDOUR.LuaAPI.note_list (notes:to_midiregion ():model ()):size () == #chord then return end
		ARDOUR.LuaAPI.usleep (20000)
	end
	fail ("Ardour's bounce never read the chord")
end

-- Stopped, the lanes give the plug-in their values at the playhead, so the playhead is where they are read.
local function park (proc, plugin, sample)
	Session:request_locate (sample, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	for _ = 1, 1500 do
		if Session:transport_sample () == sample and not Session:transport_rolling () then
			await_lanes (proc, plugin)
			settle (proc, plugin)
			return
		end
		ARDOUR.LuaAPI.usleep (20000)
	end
	fail ("the playhead never reached " .. sample)
end

local function render (session)
	local route = session:route_by_name ("Mivo")
	await_notes (route:to_track ())
	local region = route:to_track ():bounce_range (0, rate * seconds, ARDOUR.InterThreadInfo (), route:nth_plugin (0), true, "render", false)
	local audio = region:to_audioregion ()
	if audio:isnil () then fail ("the render is not audio") end
	for i = 0, audio:n_channels () - 1 do print ("rendered " .. audio:source (i):to_filesource ():path ()) end
end

AudioEngine:set_backend ("None (Dummy)", "", "")
local session
if mode == "build" then
	session = create_session (folder, name, rate)
	if session == nil then fail ("cannot create the session") end
	local info = ARDOUR.LuaAPI.new_plugin_info ("Mivo1", ARDOUR.PluginType.VST3)
	if info:isnil () then fail ("Ardour does not know Mivo1 (is it in ~/.vst3 and scanned?)") end
	local midi, audio = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
	local tracks = session:new_midi_track (midi, audio, true, info, nil, nil, 1, "Mivo", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	add_held_chord (session, tracks:front ():to_track ())
	local proc, plugin = plugin_of (session)
	settle (proc, plugin)
	for step in steps:gmatch ("[^;]+") do run_step (proc, plugin, step) end
elseif mode == "reopen" then
	session = load_session (folder, name)
	if session == nil then fail ("cannot load the session") end
else
	fail ("mode must be build or reopen")
end

local proc, plugin = plugin_of (session)
await_lanes (proc, plugin)
settle (proc, plugin)
for label, value in pairs (read_parameters (proc, plugin)) do print (string.format ("param %s %.9g", label, value)) end
if mode == "build" then session:save_state ("", false, false, false, false, false) end
render (session)
park (proc, plugin, rate * seconds)
for label, value in pairs (read_parameters (proc, plugin)) do print (string.format ("ended %s %.9g", label, value)) end
close_session ()
print ("done")
