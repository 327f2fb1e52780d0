# libFuzzer targets for the code that reads input from outside: the host's state blob, preset files and the
# favourites file. They instrument our libraries and JUCE's, so they live in a clang build of their own:
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMIVO_FUZZ=ON
#   cmake --build build-fuzz --target mivo-fuzzers
# tools/run-fuzzers.sh does both and runs each target for a bounded time.

option(MIVO_FUZZ "Build the libFuzzer targets (clang only; instruments our libraries and JUCE's)" OFF)

if(NOT MIVO_FUZZ)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MIVO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()

# Undefined behaviour stops the run like a crash does, so that the fuzzer reports it; inside JUCE too, since every
# number from outside is read by our own reader before JUCE could see it.
set(MIVO_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)

foreach(library IN ITEMS MivoJuceGui MivoPlatform MivoEngine MivoProcessor)
    target_compile_options(${library} PRIVATE ${MIVO_SANITIZE_FLAGS} -fsanitize=fuzzer-no-link)
endforeach()

# JUCE's drawing modules come only with the plug-in base class: no fuzz target runs them, and instrumented they are
# the longest part of this build, so they are built plain.
foreach(module IN ITEMS juce_graphics juce_gui_basics juce_gui_extra)
    set_source_files_properties("${JUCE_MODULES_DIR}/${module}/${module}.cpp" TARGET_DIRECTORY MivoJuceGui
                                PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
endforeach()

set(MIVO_FUZZ_TARGETS)

# The readers live in the processor's layer (a preset file is applied to the processor), so every target links
# it; none links the controls or the editor.
foreach(name IN ITEMS state preset-xml favourites)
    set(target mivo-fuzz-${name})
    add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz-${name}.cpp")
    target_link_libraries(${target} PRIVATE MivoProcessor MivoJuceGui)
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")
    target_compile_options(${target} PRIVATE ${MIVO_SANITIZE_FLAGS} -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    list(APPEND MIVO_FUZZ_TARGETS ${target})
endforeach()

add_custom_target(mivo-fuzzers DEPENDS ${MIVO_FUZZ_TARGETS})
