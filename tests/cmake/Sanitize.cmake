# The processor under a sanitizer: only in a build configured with -DMIVO_SANITIZER=thread (its own build
# folder, since every library must be built with the sanitizer).
if(MIVO_SANITIZER)
    add_executable(mivo-sanitize-tests
        "${PROJECT_SOURCE_DIR}/tests/sanitize/ProcessorThreadsTest.cpp"
        "${PROJECT_SOURCE_DIR}/tests/unit/support/TestMain.cpp")
    target_link_libraries(mivo-sanitize-tests PRIVATE MivoProcessor MivoJuceGui GTest::gtest mivo_code_flags)
    add_test(NAME processor-threads-${MIVO_SANITIZER} COMMAND mivo-sanitize-tests)
    set_tests_properties(processor-threads-${MIVO_SANITIZER} PROPERTIES
        LABELS sanitize
        TIMEOUT 600
        ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:exitcode=66")
endif()
