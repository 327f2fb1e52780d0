# Writes and lists the plug-in's files as the plug-in does (tests/datafiles/DataFiles.cpp), built for Linux and, for
# the tests under Wine, for Windows. Its test runs it where the disk is full or a folder is read-only: in a mount
# namespace of its own (inside a user namespace for a user other than root).
add_executable(mivo-data-files "${PROJECT_SOURCE_DIR}/tests/datafiles/DataFiles.cpp")
target_link_libraries(mivo-data-files PRIVATE MivoGui MivoMakerSite MivoProcessor MivoJuceGui mivo_code_flags)
set_target_properties(mivo-data-files PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")

if(MIVO_BUILD_TESTS)
    find_program(MIVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
    add_test(NAME datafiles.test_data_files
        COMMAND ${MIVO_SYSTEM_PYTHON} -m unittest -v test_data_files
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/tests/datafiles")
    set_tests_properties(datafiles.test_data_files PROPERTIES LABELS datafiles
        ENVIRONMENT "MIVO_DATA_FILES=$<TARGET_FILE:mivo-data-files>")
endif()
