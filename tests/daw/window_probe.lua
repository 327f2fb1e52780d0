-- An EditorHook the window test stores in Ardour's ui_scripts: on every LuaTimerDS (100 ms, Ardour's GUI thread)
-- it counts, runs the test's next command and writes what Ardour shows of Mivo1. While the count moves, the GUI
-- thread runs; the command is what a move of a generic control runs there.
-- The factory's argument names the folder: the test writes "folder/command" ("SEQ set NAME=VALUE" or
-- "SEQ action GROUP/NAME", each once), the hook "folder/status": "ticks N", "done SEQ", "preset LABEL",
-- "param NAME VALUE" for every control and "error TEXT" if something failed.

local folder = (...).folder
local ticks, done, failure = 0, 0, nil

local function plugin ()
	local route = Session:route_by_name ("Mivo")
	if route:isnil () then return nil end
	local proc = route:nth_plugin (0)
	if proc:isnil () then return nil end
	return proc, proc:to_insert ():plugin (0)
end

local function parameter_index (plug, label)
	for i = 0, plug:parameter_count () - 1 do
		if plug:parameter_label (i) == label then return i end
	end
	error ("no parameter " .. label)
end

local function run (proc, plug, line)
	local seq, kind, what = line:match ("^(%d+) (%a+) (.+)$")
	if not seq or tonumber (seq) <= done then return end
	done = tonumber (seq)
	if kind == "set" then
		local label, value = what:match ("^(.-)=(.+)$")
		ARDOUR.LuaAPI.set_processor_param (proc, parameter_index (plug, label), tonumber (value))
	elseif kind == "action" then
		local group, name = what:match ("^(.-)/(.+)$")
		Editor:access_action (group, name)
	else
		error ("unknown command " .. line)
	end
end

local function report ()
	local out = { "ticks " .. ticks }
	local proc, plug = plugin ()
	if proc then
		local f = io.open (folder .. "/command")
		if f then
			local line = f:read ("l")
			f:close ()
			if line then run (proc, plug, line) end
		end
		out[#out + 1] = "done " .. done
		local preset = plug:last_preset ()
		out[#out + 1] = "preset " .. (preset.valid and preset.label or "")
		for i = 0, plug:parameter_count () - 1 do
			if plug:parameter_is_input (i) and plug:parameter_is_control (i) then
				out[#out + 1] = string.format ("param %s %.9g", plug:parameter_label (i), ARDOUR.LuaAPI.get_processor_param (proc, i))
			end
		end
	end
	return out
end

return function (signal, ref, ...)
	if signal ~= LuaSignal.LuaTimerDS then return end
	ticks = ticks + 1
	-- A failure would unload the hook, and its count would stop as if the GUI thread had.
	local ok, out = pcall (report)
	if not ok then failure = failure or tostring (out) out = { "ticks " .. ticks } end
	if failure then out[#out + 1] = "error " .. failure end
	local f = io.open (folder .. "/status.new", "w")
	f:write (table.concat (out, "\n") .. "\n")
	f:close ()
	os.rename (folder .. "/status.new", folder .. "/status")
end
