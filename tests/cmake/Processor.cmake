# Benchmark of the whole audio block; built against the shipped library, not run as a test.
find_package(benchmark REQUIRED)
add_executable(mivo-processor-benchmark "${PROJECT_SOURCE_DIR}/tests/benchmarks/ProcessorBenchmark.cpp")
mivo_link_plugin_code(mivo-processor-benchmark)
target_link_libraries(mivo-processor-benchmark PRIVATE benchmark::benchmark)
