# JUCE's modules, compiled once per build folder into one of two libraries; a program links the one its code
# needs, never both:
#   MivoJuceCore  juce_core and juce_audio_basics: all the engine uses.
#   MivoJuceGui   juce_audio_processors with every module it depends on. JUCE builds its plug-in base class on
#                 its GUI modules, so these come with it.
# Our own libraries compile against the modules' headers only (MivoJuceCoreHeaders, MivoJuceGuiHeaders), so that
# no module is compiled twice and a library's headers say how far up JUCE it may reach.

# One JUCE configuration for every module and for our code, so that all see the same classes.
set(MIVO_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

function(mivo_add_juce_library name)
    add_library(${name} STATIC)
    target_link_libraries(${name} PRIVATE ${ARGN} juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PUBLIC ${MIVO_JUCE_CONFIG})
    target_link_libraries(${name} PUBLIC ${MIVO_JUCE_SYSTEM_LIBRARIES})
    # JUCE's own sources are not ours to keep warning-free.
    target_compile_options(${name} PRIVATE -w)

    # The same include folders and definitions, without the sources, as system headers: their warnings stay
    # out of our builds.
    add_library(${name}Headers INTERFACE)
    target_include_directories(${name}Headers SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name}Headers INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
endfunction()

mivo_add_juce_library(MivoJuceCore juce::juce_core juce::juce_audio_basics)
mivo_add_juce_library(MivoJuceGui juce::juce_audio_processors)
