# The processor, the editor, random sequences of host calls and the shutdown of the update check's requests under a
# sanitizer: only in a build configured with MIVO_SANITIZER (thread in build-tsan, address,undefined in build-fuzz),
# since every library must carry it.
if(MIVO_SANITIZER)
    add_executable(mivo-sanitize-tests
        "${PROJECT_SOURCE_DIR}/tests/sanitize/ProcessorThreadsTest.cpp"
        "${PROJECT_SOURCE_DIR}/tests/unit/gui/UpdateCheckShutdownTest.cpp"
        "${PROJECT_SOURCE_DIR}/tests/sanitize/EditorThreadsTest.cpp"
        "${PROJECT_SOURCE_DIR}/tests/unit/gui/HostSequenceModelTest.cpp"
        "${PROJECT_SOURCE_DIR}/tests/unit/support/TestMain.cpp")
    target_include_directories(mivo-sanitize-tests PRIVATE "${PROJECT_SOURCE_DIR}/tests/unit/support")
    mivo_compile_in_batches(mivo-sanitize-tests)
    target_link_libraries(mivo-sanitize-tests PRIVATE MivoGui MivoMakerSite MivoJuceGui GTest::gtest mivo_code_flags)

    string(REPLACE "," "-" suffix "${MIVO_SANITIZER}")
    function(mivo_add_sanitize_test name suite)
        add_test(NAME ${name}-${suffix} COMMAND mivo-sanitize-tests --gtest_filter=${suite}.*)
        set_tests_properties(${name}-${suffix} PROPERTIES
            LABELS sanitize
            TIMEOUT 600
            ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:exitcode=66")
    endfunction()

    mivo_add_sanitize_test(processor-threads ProcessorThreads)
    mivo_add_sanitize_test(request-shutdown UpdateCheckShutdown)
    mivo_add_sanitize_test(editor-threads EditorThreads)
    mivo_add_sanitize_test(host-sequences HostSequences)
endif()
