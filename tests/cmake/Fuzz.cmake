# libFuzzer targets for the code that reads input from outside: the host's state blob, preset files, the favourites
# file, the editor's settings file and the update manifest. They live in the memory build, a clang build of its own
# with AddressSanitizer and UndefinedBehaviorSanitizer in every library, where the unit and host tests run too:
#   cmake --preset memory
#   cmake --build build-fuzz --target mivo-fuzzers mivo-memory-tests
# tools/run-fuzzers.sh builds and runs the targets, tools/test.sh the tests.

option(MIVO_FUZZ "Build the libFuzzer targets and the memory tests (clang with MIVO_SANITIZER=address,undefined)" OFF)

if(NOT MIVO_FUZZ)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT MIVO_SANITIZER MATCHES "address")
    message(FATAL_ERROR "MIVO_FUZZ needs clang and AddressSanitizer: configure with -DCMAKE_CXX_COMPILER=clang++ "
                        "-DCMAKE_C_COMPILER=clang -DMIVO_SANITIZER=address,undefined")
endif()

# The fuzzer follows the coverage of the code the targets run: our layers up to the editor's readers, and JUCE's
# modules but its drawing ones, which no target reaches.
foreach(library IN ITEMS MivoJuceCore MivoJuceGui MivoPlatform MivoEngine MivoProcessor MivoGui)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
endforeach()
foreach(module IN ITEMS juce_graphics juce_gui_basics juce_gui_extra)
    set_property(SOURCE "${JUCE_MODULES_DIR}/${module}/${module}.cpp" TARGET_DIRECTORY MivoJuceGui APPEND
                 PROPERTY COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
endforeach()

set(MIVO_FUZZ_TARGETS)

# The readers of the processor's layer link only that layer; the settings and the manifest are the editor's.
function(mivo_add_fuzz_target name)
    set(target mivo-fuzz-${name})
    add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz-${name}.cpp")
    target_link_libraries(${target} PRIVATE ${ARGN} mivo_code_flags)
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(MIVO_FUZZ_TARGETS ${MIVO_FUZZ_TARGETS} ${target} PARENT_SCOPE)
endfunction()

foreach(name IN ITEMS state preset-xml favourites)
    mivo_add_fuzz_target(${name} MivoProcessor MivoJuceGui)
endforeach()
foreach(name IN ITEMS settings update-manifest)
    mivo_add_fuzz_target(${name} MivoGui MivoMakerSite MivoJuceGui)
endforeach()

add_custom_target(mivo-fuzzers DEPENDS ${MIVO_FUZZ_TARGETS})

# What the memory tests run (tools/test.sh): the unit and sanitizer tests, and the plug-in with mivo-host for the
# host tests.
add_custom_target(mivo-memory-tests DEPENDS
    mivo-engine-tests mivo-processor-tests mivo-gui-tests mivo-sanitize-tests
    Mivo1_VST3 Mivo1Loopback_VST3 mivo-host mivo-phrase-dump)
