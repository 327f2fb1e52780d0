# Benchmark of the editor's painting and of the audio block with the editor open; not run as a test.
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
add_executable(mivo-editor-benchmark "${PROJECT_SOURCE_DIR}/tests/benchmarks/EditorBenchmark.cpp")
mivo_link_plugin_code(mivo-editor-benchmark)
target_link_libraries(mivo-editor-benchmark PRIVATE benchmark::benchmark Threads::Threads)
