# The plug-in: one static library with all of its own code (which the tests link too) and the VST3 bundle.

juce_add_plugin(Mivo1
    PRODUCT_NAME "Mivo1"
    COMPANY_NAME "BRALOM"
    PLUGIN_MANUFACTURER_CODE Manu
    PLUGIN_CODE Mvo1
    VERSION 1.0.60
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

file(GLOB_RECURSE MIVO_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/Source/*.cpp"
    "${PROJECT_SOURCE_DIR}/Source/*.h")
target_sources(Mivo1 PRIVATE ${MIVO_SOURCES})
# The phrase must come out bit for bit the same in every build: a fused multiply-add rounds differently.
set_source_files_properties(Source/Processor/PhraseGenerator.cpp Source/Processor/PhraseEngine.cpp Source/Processor/PhraseMidiFile.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
target_include_directories(Mivo1 PUBLIC "${PROJECT_SOURCE_DIR}/Source")

target_compile_definitions(Mivo1
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        MIVO_WEB_HOST="${MIVO_WEB_HOST}")

target_link_libraries(Mivo1
    PRIVATE
        juce::juce_audio_processors
        MivoEmbeddedData
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Lets another target (tests, benchmarks, fuzzers) compile against the plug-in's code and link the
# library that ships, without compiling the JUCE modules a second time.
function(mivo_link_plugin_code target)
    target_link_libraries(${target} PRIVATE Mivo1)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Mivo1,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Mivo1,COMPILE_DEFINITIONS>)
endfunction()
