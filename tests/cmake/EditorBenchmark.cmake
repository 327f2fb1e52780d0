# Benchmark of the editor's painting and of the audio block with the editor open; not run as a test.
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
add_executable(mivo-editor-benchmark "${PROJECT_SOURCE_DIR}/tests/benchmarks/EditorBenchmark.cpp")
target_link_libraries(mivo-editor-benchmark PRIVATE MivoGui MivoMakerSite MivoJuceGui benchmark::benchmark Threads::Threads mivo_code_flags)
target_include_directories(mivo-editor-benchmark PRIVATE "${PROJECT_SOURCE_DIR}/tests/unit/support")
