# Tests that load the built bundle through mivo-host, exactly as a DAW loads it.
find_program(MIVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

file(GLOB MIVO_HOST_TESTS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/host/test_*.py")
foreach(test_file IN LISTS MIVO_HOST_TESTS)
    get_filename_component(test_name "${test_file}" NAME_WE)
    add_test(NAME host.${test_name}
        COMMAND ${MIVO_SYSTEM_PYTHON} -m unittest -v ${test_name}
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/tests/host")
    set_tests_properties(host.${test_name} PROPERTIES
        LABELS host
        ENVIRONMENT "MIVO_HOST=$<TARGET_FILE:mivo-host>;MIVO_BUNDLE=$<TARGET_FILE_DIR:Mivo1_VST3>/../..;MIVO_VERSION=${PROJECT_VERSION}")
endforeach()
