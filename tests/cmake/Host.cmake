# Tests that load the built bundle through mivo-host, exactly as a DAW loads it. Each runs in a network namespace
# with only loopback (tests/host/offline.sh), so that the editors they open never reach the maker's site.
find_program(MIVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# The plug-in once more, the same in every respect but the maker's site host, a loopback name: there the update
# test serves the editor its manifest (tests/host/test_editor_update.py). Its bundle lands in
# tests/Mivo1Loopback_artefacts; the shipped one is left as it is.
set(MIVO_LOOPBACK_WEB_HOST "localhost")
mivo_add_maker_site(MivoMakerSiteLoopback "${MIVO_LOOPBACK_WEB_HOST}")
mivo_add_plugin_variant(Mivo1Loopback MivoMakerSiteLoopback)

set(MIVO_HOST_TEST_ENVIRONMENT
    "MIVO_HOST=$<TARGET_FILE:mivo-host>"
    "MIVO_PHRASE_DUMP=$<TARGET_FILE:mivo-phrase-dump>"
    "MIVO_BUNDLE=$<TARGET_FILE_DIR:Mivo1_VST3>/../.."
    "MIVO_LOOPBACK_BUNDLE=$<TARGET_FILE_DIR:Mivo1Loopback_VST3>/../.."
    "MIVO_WEB_HOST=${MIVO_WEB_HOST}"
    "MIVO_LOOPBACK_WEB_HOST=${MIVO_LOOPBACK_WEB_HOST}"
    "MIVO_VERSION=${PROJECT_VERSION}")

# What the audio thread calls inside a block, counted by a library that the block-calls test preloads into
# mivo-host (tests/host/test_block_calls.py). A sanitizer's runtime must come first in the process, and replaces
# these calls itself: sanitizer builds have no counter, and the test skips there.
if(NOT MIVO_SANITIZER)
    add_library(mivo-call-counter MODULE "${PROJECT_SOURCE_DIR}/tests/host/interposer/CallCounter.c")
    # A std::bad_alloc from the operator new it hands a call on to unwinds through its frames.
    target_compile_options(mivo-call-counter PRIVATE -fexceptions -Wall -Wextra)
    if(MIVO_WERROR AND CMAKE_C_COMPILER_ID STREQUAL "GNU")
        target_compile_options(mivo-call-counter PRIVATE -Werror)
    endif()
    target_link_libraries(mivo-call-counter PRIVATE ${CMAKE_DL_LIBS})
    list(APPEND MIVO_HOST_TEST_ENVIRONMENT "MIVO_CALL_COUNTER=$<TARGET_FILE:mivo-call-counter>")
endif()

# What the host tests run, to build before one of them: `cmake --build build --target mivo-host-tests`.
add_custom_target(mivo-host-tests DEPENDS Mivo1_VST3 Mivo1Loopback_VST3 mivo-host mivo-phrase-dump)
if(TARGET mivo-call-counter)
    add_dependencies(mivo-host-tests mivo-call-counter)
endif()

# Every test method is a test of its own, host.MODULE.CLASS.METHOD, so that the long window tests run side by side.
file(GLOB MIVO_HOST_TESTS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/host/test_*.py")
foreach(test_file IN LISTS MIVO_HOST_TESTS)
    mivo_python_test_methods("${test_file}" test_names)
    foreach(test_name IN LISTS test_names)
        add_test(NAME host.${test_name}
            COMMAND /bin/sh "${PROJECT_SOURCE_DIR}/tests/host/offline.sh" ${MIVO_SYSTEM_PYTHON} -m unittest -v
                ${test_name}
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/tests/host")
        set_tests_properties(host.${test_name} PROPERTIES LABELS host ENVIRONMENT "${MIVO_HOST_TEST_ENVIRONMENT}")
    endforeach()
endforeach()
