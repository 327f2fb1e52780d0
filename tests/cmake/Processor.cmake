# Benchmark of the whole audio block; not run as a test.
find_package(benchmark REQUIRED)
add_executable(mivo-processor-benchmark "${PROJECT_SOURCE_DIR}/tests/benchmarks/ProcessorBenchmark.cpp")
target_link_libraries(mivo-processor-benchmark PRIVATE MivoProcessor MivoJuceGui benchmark::benchmark mivo_code_flags)
target_include_directories(mivo-processor-benchmark PRIVATE "${PROJECT_SOURCE_DIR}/tests/unit/support")
