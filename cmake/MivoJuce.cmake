# JUCE's modules are compiled once per build folder, each into one of these static libraries (all but the plug-in
# client, which JUCE's plug-in targets compile themselves):
#   MivoJuceCore     juce_core and juce_audio_basics: all the engine uses.
#   MivoJuceGui      juce_audio_processors with the modules it adds on MivoJuceCore. JUCE builds its plug-in base
#                    class on its GUI modules, so these come with it.
#   MivoJuceFormats  juce_audio_formats (the host's WAV files), on MivoJuceCore.
#   MivoJuceDsp      juce_dsp (the synth benchmark's reference voices), on MivoJuceFormats.
# A program links the libraries of the modules it uses; each brings the ones below it.
#
# JUCE's module targets carry their sources as usage requirements: every target that linked one would compile
# that module, and each module it depends on, once more. Here the sources move into the library that holds the
# module, and the module targets keep only their include folders, definitions and system libraries.
# Our own libraries compile against the modules' headers only (MivoJuceCoreHeaders, MivoJuceGuiHeaders, ...), so
# that a library's headers say how far up JUCE it may reach.

# One JUCE configuration for every module and for our code, so that all see the same classes. The plug-in and
# mivo-host share one juce_audio_processors, so it carries the VST3 hosting too; a plug-in links none of it.
set(MIVO_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_PLUGINHOST_VST3=1
    ${MIVO_CODEC_CONFIG})

# mivo_add_juce_library(name MODULES module... [ON library...])
function(mivo_add_juce_library name)
    cmake_parse_arguments(arg "" "" "MODULES;ON" ${ARGN})
    add_library(${name} STATIC)

    foreach(module IN LISTS arg_MODULES)
        get_target_property(sources ${module} INTERFACE_SOURCES)
        target_sources(${name} PRIVATE ${sources})
        set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "")
        target_link_libraries(${name} PRIVATE juce::${module})
    endforeach()

    target_link_libraries(${name} PUBLIC ${arg_ON} ${MIVO_JUCE_SYSTEM_LIBRARIES} PRIVATE juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PUBLIC ${MIVO_JUCE_CONFIG})
    # JUCE's own sources are not ours to keep warning-free.
    target_compile_options(${name} PRIVATE -w)

    # The same include folders and definitions, without the objects, as system headers: their warnings stay
    # out of our builds.
    add_library(${name}Headers INTERFACE)
    target_include_directories(${name}Headers SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name}Headers INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
endfunction()

mivo_add_juce_library(MivoJuceCore MODULES juce_core juce_audio_basics)
mivo_add_juce_library(MivoJuceGui
    MODULES juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra juce_audio_processors
    ON MivoJuceCore)
mivo_add_juce_library(MivoJuceFormats MODULES juce_audio_formats ON MivoJuceCore ${MIVO_CODEC_LIBRARIES})
mivo_add_juce_library(MivoJuceDsp MODULES juce_dsp ON MivoJuceFormats)

# Instrumented, JUCE's drawing modules are the longest part of a sanitizer build. They keep AddressSanitizer, as our
# components live in their lists, but build without the thread and undefined-behaviour checks: only the message
# thread runs them.
if(MIVO_SANITIZER)
    foreach(module IN ITEMS juce_graphics juce_gui_basics juce_gui_extra)
        set_property(SOURCE "${JUCE_MODULES_DIR}/${module}/${module}.cpp" TARGET_DIRECTORY MivoJuceGui APPEND
                     PROPERTY COMPILE_OPTIONS -fno-sanitize=thread,undefined)
    endforeach()
endif()
