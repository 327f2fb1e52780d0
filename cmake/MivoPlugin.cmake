# The plug-in: JUCE's plug-in target holds only the entry point and links the editor layer with JUCE; its VST3
# module links the maker's site host it is given. The tests build a second one that differs only in that host
# (tests/cmake/Host.cmake).
function(mivo_add_plugin target maker_site)
    juce_add_plugin(${target}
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

    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/Source/PluginEntry.cpp")
    target_link_libraries(${target} PRIVATE MivoGui MivoJuceGui mivo_code_flags)
    # Linked into the module itself: an object inside the static shared-code library would be passed over, as
    # nothing asks for it until MivoGui comes later on the link line.
    target_link_libraries(${target}_VST3 PRIVATE ${maker_site})
endfunction()

mivo_add_plugin(Mivo1 MivoMakerSite)
