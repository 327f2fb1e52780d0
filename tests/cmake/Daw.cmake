# The built bundle in a real DAW: Debian's Ardour 7, headless (tests/daw/test_ardour.py).
find_program(MIVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

add_test(NAME daw.ardour
    COMMAND ${MIVO_SYSTEM_PYTHON} -m unittest -v test_ardour
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/tests/daw")
set_tests_properties(daw.ardour PROPERTIES
    LABELS "host;daw"
    TIMEOUT 300
    ENVIRONMENT "MIVO_HOST=$<TARGET_FILE:mivo-host>;MIVO_BUNDLE=$<TARGET_FILE_DIR:Mivo1_VST3>/../..")

# The built bundle in Ardour's own window under Xvfb, driven with the mouse and keyboard
# (tests/daw/test_ardour_window.py). It opens the editor, which looks for its update: offline, as the host tests.
add_test(NAME daw.ardour-window
    COMMAND /bin/sh "${PROJECT_SOURCE_DIR}/tests/host/offline.sh" ${MIVO_SYSTEM_PYTHON} -m unittest -v
        test_ardour_window
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/tests/daw")
set_tests_properties(daw.ardour-window PROPERTIES
    LABELS "host;daw"
    TIMEOUT 300
    ENVIRONMENT "MIVO_HOST=$<TARGET_FILE:mivo-host>;MIVO_BUNDLE=$<TARGET_FILE_DIR:Mivo1_VST3>/../..")
