# Our code in four layers, each a static library that may use only the layers below it:
#   MivoPlatform   the operating-system services (JUCE core headers)
#   MivoEngine     Source/Processor/Engine: notes, phrase, synthesizer, output stage, MIDI file (JUCE core and
#                  audio basics headers only; never GUI code)
#   MivoProcessor  Source/Processor: parameters, presets, state, favourites, user presets, the processor
#                  (JUCE's audio-processor headers; no GUI header of JUCE's or ours)
#   MivoGui        Source/Controls and Source/Editor: the look, the controls and the editor
# A program links the highest layer it uses and the JUCE library that layer needs (cmake/MivoJuce.cmake).
# tests/layers/check-layers.sh checks that no lower layer includes a header of a higher one.

# Our own code is built warning-free; JUCE's headers are system headers here.
add_library(mivo_code_flags INTERFACE)
target_link_libraries(mivo_code_flags INTERFACE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
option(MIVO_WERROR "Treat warnings in our own code as errors (GCC builds)" ON)
if(MIVO_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(mivo_code_flags INTERFACE -Werror)
endif()

function(mivo_add_layer name juce_headers)
    file(GLOB sources CONFIGURE_DEPENDS ${ARGN})
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/Source")
    target_link_libraries(${name} PUBLIC ${juce_headers} PRIVATE mivo_code_flags)
endfunction()

set(MIVO_SOURCE "${PROJECT_SOURCE_DIR}/Source")

mivo_add_layer(MivoPlatform MivoJuceCoreHeaders "${MIVO_SOURCE}/Platform/*.cpp" "${MIVO_SOURCE}/Platform/*.h")

mivo_add_layer(MivoEngine MivoJuceCoreHeaders "${MIVO_SOURCE}/Processor/Engine/*.cpp" "${MIVO_SOURCE}/Processor/Engine/*.h")
# The phrase must come out bit for bit the same in every build: a fused multiply-add rounds differently.
set(MIVO_EXACT_FLOAT_SOURCES
    "${MIVO_SOURCE}/Processor/Engine/PhraseGenerator.cpp"
    "${MIVO_SOURCE}/Processor/Engine/PhraseEngine.cpp"
    "${MIVO_SOURCE}/Processor/Engine/PhraseMidiFile.cpp")
set_source_files_properties(${MIVO_EXACT_FLOAT_SOURCES} PROPERTIES COMPILE_OPTIONS -ffp-contract=off)

mivo_add_layer(MivoProcessor MivoJuceGuiHeaders "${MIVO_SOURCE}/Processor/*.cpp" "${MIVO_SOURCE}/Processor/*.h")
target_link_libraries(MivoProcessor PUBLIC MivoEngine MivoPlatform)
target_compile_definitions(MivoProcessor PUBLIC MIVO_WEB_HOST="${MIVO_WEB_HOST}")

mivo_add_layer(MivoGui MivoJuceGuiHeaders
    "${MIVO_SOURCE}/Controls/*.cpp" "${MIVO_SOURCE}/Controls/*.h"
    "${MIVO_SOURCE}/Editor/*.cpp" "${MIVO_SOURCE}/Editor/*.h")
target_link_libraries(MivoGui PUBLIC MivoProcessor PRIVATE MivoEmbeddedData)
