# The phrase engine's thread protocol under ThreadSanitizer. Only the engine and the generator are compiled with
# the sanitizer (they need nothing from JUCE), so the build stays small and JUCE is not compiled again. A build
# with sanitizers of its own leaves it out.
if(NOT MIVO_SANITIZER)
    add_executable(mivo-phrase-tsan
        "${PROJECT_SOURCE_DIR}/tests/phrase/PhraseEngineStress.cpp"
        "${PROJECT_SOURCE_DIR}/Source/Processor/Engine/PhraseEngine.cpp"
        "${PROJECT_SOURCE_DIR}/Source/Processor/Engine/PhraseLibrary.cpp"
        "${PROJECT_SOURCE_DIR}/Source/Processor/Engine/PhraseGenerator.cpp"
        "${PROJECT_SOURCE_DIR}/Source/Processor/Engine/PortableExp.cpp")
    target_include_directories(mivo-phrase-tsan PRIVATE "${PROJECT_SOURCE_DIR}/Source")
    # No fused multiply-adds here either: the stress test checks that this build generates the pinned phrase.
    target_compile_options(mivo-phrase-tsan PRIVATE -fsanitize=thread -O1 -g -ffp-contract=off)
    target_link_options(mivo-phrase-tsan PRIVATE -fsanitize=thread)
    find_package(Threads REQUIRED)
    target_link_libraries(mivo-phrase-tsan PRIVATE Threads::Threads mivo_code_flags)
    add_test(NAME phrase-engine-tsan COMMAND mivo-phrase-tsan)
    set_tests_properties(phrase-engine-tsan PROPERTIES
        LABELS tsan
        TIMEOUT 120
        ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:exitcode=66")
endif()

# Benchmarks of generation and block rendering; not run as tests.
find_package(benchmark REQUIRED)
add_executable(mivo-phrase-benchmarks "${PROJECT_SOURCE_DIR}/tests/phrase/PhraseBenchmarks.cpp")
target_link_libraries(mivo-phrase-benchmarks PRIVATE MivoEngine MivoJuceCore benchmark::benchmark mivo_code_flags)
