# Benchmark of the voice bank against eight voices made of JUCE's own DSP classes. The plug-in does not use
# juce_dsp, so this program compiles JUCE's DSP module (with the modules it needs) itself, beside the engine.
find_package(benchmark REQUIRED)

add_executable(mivo-synth-benchmark "${PROJECT_SOURCE_DIR}/tests/benchmarks/SynthBenchmark.cpp")
target_link_libraries(mivo-synth-benchmark
    PRIVATE
        MivoEngine
        juce::juce_dsp
        benchmark::benchmark
        PkgConfig::MIVO_CODECS
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        juce::juce_recommended_config_flags)
# JUCE's own sources are compiled here: their warnings are not ours.
target_compile_options(mivo-synth-benchmark PRIVATE -w)
