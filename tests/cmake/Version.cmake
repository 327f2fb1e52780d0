# npm reads the version from package.json and its lock file, so they carry a copy of the project version; this
# test fails when a copy differs.
add_test(NAME version.npm-package
    COMMAND ${CMAKE_COMMAND} -DMIVO_VERSION=${PROJECT_VERSION} -DMIVO_ROOT=${PROJECT_SOURCE_DIR}
            -P "${PROJECT_SOURCE_DIR}/tests/version/CheckNpmVersion.cmake")
set_tests_properties(version.npm-package PROPERTIES LABELS version)
