# Benchmark of the voice bank against eight voices made of JUCE's own DSP classes. The plug-in does not use
# juce_dsp, so this target compiles the synth sources itself instead of linking the plug-in library.
find_package(benchmark REQUIRED)

juce_add_console_app(mivo-synth-benchmark PRODUCT_NAME "mivo-synth-benchmark")
target_sources(mivo-synth-benchmark PRIVATE
    "${PROJECT_SOURCE_DIR}/tests/benchmarks/SynthBenchmark.cpp"
    "${PROJECT_SOURCE_DIR}/Source/Processor/SynthVoice.cpp"
    "${PROJECT_SOURCE_DIR}/Source/Processor/SynthVoiceBank.cpp"
    "${PROJECT_SOURCE_DIR}/Source/Processor/Wavetables.cpp")
# Compiled as the plug-in compiles its code.
set_target_properties(mivo-synth-benchmark PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(mivo-synth-benchmark PRIVATE "${PROJECT_SOURCE_DIR}/Source")
target_compile_definitions(mivo-synth-benchmark PRIVATE JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0)
target_link_libraries(mivo-synth-benchmark
    PRIVATE
        juce::juce_dsp
        juce::juce_audio_basics
        benchmark::benchmark
        PkgConfig::MIVO_CODECS
        juce::juce_recommended_config_flags)
