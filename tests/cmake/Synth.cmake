# Benchmark of the voice bank against eight voices made of JUCE's own DSP classes. The plug-in does not use
# juce_dsp; this program alone links the folder's library of it.
find_package(benchmark REQUIRED)

add_executable(mivo-synth-benchmark "${PROJECT_SOURCE_DIR}/tests/benchmarks/SynthBenchmark.cpp")
target_link_libraries(mivo-synth-benchmark
    PRIVATE MivoEngine MivoJuceDsp MivoJuceDspHeaders benchmark::benchmark mivo_code_flags)
