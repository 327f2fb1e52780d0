#!/usr/bin/env bash
# Fails when a layer reaches above itself: when an engine, platform or processor source includes a GUI header
# (JUCE's or ours), or when their libraries link a GUI library in the configured build. The controls see of the
# processor only its views (Processor/Views/) and the pad masks, the editor none of its classes but through those
# views, and no sources of ours include each other in a cycle.
#   tools/check-layers.sh [build folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-${MIVO_BUILD_DIR:-$root/build}}"
failed=0

# Lists the includes of the given sources that the pattern does not allow: a folder or module, or a whole header.
check_includes() {
    local layer="$1" allowed="$2"
    shift 2
    local includes offending
    # Only our headers ("Layer/File.h") and JUCE's (<juce_module/...>) are ruled; the system's are free.
    includes=$(grep -HnE '^\s*#\s*include\s*("|<juce_)' "$@" || true)
    offending=$(grep -vE "#\s*include\s*[<\"]($allowed)[/\">]" <<< "$includes" || true)
    report "$layer" "$offending"
}

# Lists the includes of the given sources that the pattern forbids.
check_no_includes() {
    local layer="$1" forbidden="$2"
    shift 2
    report "$layer" "$(grep -HnE "^\s*#\s*include\s*\"($forbidden)\"" "$@" || true)"
}

report() {
    if [ -n "$2" ]; then
        echo "layers: $1 includes what it may not:"
        echo "$2"
        failed=1
    fi
}

cd "$root"
check_includes engine "Processor/Engine|juce_core|juce_audio_basics" Source/Processor/Engine/*.{h,cpp}
check_includes platform "Platform|juce_core" Source/Platform/*.{h,cpp}
check_includes processor \
    "Processor|Platform|juce_core|juce_audio_basics|juce_events|juce_data_structures|juce_audio_processors" \
    Source/Processor/*.{h,cpp} Source/Processor/Views/*.h
# A view names no class of the processor's: it includes other views and plain data only.
check_includes views \
    "Processor/Views|Processor/PatchState\.h|Processor/Engine/(PadMask|PlayedPadBatch)\.h|juce_core|juce_events|juce_audio_processors" \
    Source/Processor/Views/*.h
check_includes controls "Controls|Processor/Views|Processor/Engine/PadMask\.h|Platform|Resources|juce_[a-z_]+" \
    Source/Controls/*.{h,cpp}
# The editor's parts are handed views; the processor's classes stay out of the editor.
check_no_includes editor \
    "Processor/(Mivo1AudioProcessor|PatchModel|PatchControl|AudioBlockRunner|Favourites|PhraseMidiExport|Engine/PlaybackView)\.h" \
    Source/Editor/*.{h,cpp}

if ! python3 tools/check-include-cycles.py Source; then
    echo "layers: sources include each other in a cycle"
    failed=1
fi

# The link graph of the configured build: nothing below the GUI layer may depend on a GUI library.
graph=$(mktemp -d)
trap 'rm -rf "$graph"' EXIT
cmake --graphviz="$graph/layers.dot" "$build" > /dev/null

for library in MivoPlatform MivoEngine MivoProcessor; do
    offending=$(grep -oE '// [A-Za-z_:]+ -> [A-Za-z_:]+' "$graph/layers.dot.$library" |
        grep -E -- '-> (MivoGui|MivoJuceGui|MivoEmbeddedData|juce_gui_basics|juce_gui_extra|juce_graphics)$' || true)
    if [ -n "$offending" ]; then
        echo "layers: $library links GUI code: $offending"
        failed=1
    fi
done

offending=$(grep -oE '// [A-Za-z_:]+ -> [A-Za-z_:]+' "$graph/layers.dot.MivoEngine" | grep -E -- '-> MivoJuceGuiHeaders$' || true)
if [ -n "$offending" ]; then
    echo "layers: the engine compiles against headers beyond JUCE's core: $offending"
    failed=1
fi

[ "$failed" -eq 0 ] && echo "layers: every layer stays within its own and the ones below"
exit "$failed"
