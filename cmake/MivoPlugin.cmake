# The plug-in: JUCE's plug-in target holds only the entry point and links the editor layer with JUCE; its VST3
# module links the maker's site host. The tests build a second bundle that differs only in that host
# (mivo_add_plugin_variant, tests/cmake/Host.cmake).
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
# Linked into the module itself: an object inside the static shared-code library would be passed over, as nothing
# asks for it until MivoGui comes later on the link line.
target_link_libraries(Mivo1_VST3 PRIVATE MivoMakerSite)
# The wrapper is JUCE's source, compiled here with the plug-in's settings; its warnings are not ours.
target_compile_options(Mivo1_VST3 PRIVATE -w)

# JUCE links a module with no undefined symbol left, but a sanitizer's runtime is in the program that loads it.
if(MIVO_SANITIZER)
    set(MIVO_MODULE_LINK_OPTIONS -Wl,-z,undefs)
else()
    set(MIVO_MODULE_LINK_OPTIONS -Wl,--no-undefined)
endif()
target_link_options(Mivo1_VST3 PRIVATE ${MIVO_MODULE_LINK_OPTIONS})

# The same plug-in with another maker's site host: the module links the plug-in's compiled wrapper and shared
# code again, with that host, into <target>_artefacts/<config>/VST3/Mivo1.vst3 of the current build folder.
function(mivo_add_plugin_variant target maker_site)
    add_library(${target}_VST3 MODULE $<TARGET_OBJECTS:Mivo1_VST3>)
    target_link_libraries(${target}_VST3 PRIVATE Mivo1 ${maker_site})
    target_link_options(${target}_VST3 PRIVATE ${MIVO_MODULE_LINK_OPTIONS})
    set_target_properties(${target}_VST3 PROPERTIES
        OUTPUT_NAME Mivo1
        PREFIX ""
        SUFFIX .so
        LIBRARY_OUTPUT_DIRECTORY
            "${CMAKE_CURRENT_BINARY_DIR}/${target}_artefacts/$<CONFIG>/VST3/Mivo1.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux")
endfunction()
