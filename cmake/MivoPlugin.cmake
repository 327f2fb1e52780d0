# The plug-in: JUCE's plug-in target holds only the entry point and links the editor layer with JUCE.

juce_add_plugin(Mivo1
    PRODUCT_NAME "Mivo1"
    COMPANY_NAME "BRALOM"
    PLUGIN_MANUFACTURER_CODE Manu
    PLUGIN_CODE Mvo1
    VERSION ${PROJECT_VERSION}
    FORMATS VST3
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Instrument Synth
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Mivo1 PRIVATE "${PROJECT_SOURCE_DIR}/Source/PluginEntry.cpp")
target_link_libraries(Mivo1 PRIVATE MivoGui MivoJuceGui mivo_code_flags)
