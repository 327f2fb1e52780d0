# The built bundle in a real DAW, Debian's Ardour 7. Each file runs whole as one test, daw.NAME; each of its methods
# is also a test of its own, daw.MODULE.CLASS.METHOD, under the labels case, which the whole run leaves out, and daw.
find_program(MIVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

function(mivo_add_daw_test name module)
    set(environment "MIVO_HOST=$<TARGET_FILE:mivo-host>;MIVO_BUNDLE=$<TARGET_FILE_DIR:Mivo1_VST3>/../..")
    add_test(NAME daw.${name}
        COMMAND ${ARGN} ${MIVO_SYSTEM_PYTHON} -m unittest -v ${module}
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/tests/daw")
    set_tests_properties(daw.${name} PROPERTIES LABELS "host;daw" TIMEOUT 300 ENVIRONMENT "${environment}")

    mivo_python_test_methods("${PROJECT_SOURCE_DIR}/tests/daw/${module}.py" test_names)
    foreach(test_name IN LISTS test_names)
        add_test(NAME daw.${test_name}
            COMMAND ${ARGN} ${MIVO_SYSTEM_PYTHON} -m unittest -v ${test_name}
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/tests/daw")
        set_tests_properties(daw.${test_name} PROPERTIES LABELS "case;daw" TIMEOUT 300 ENVIRONMENT "${environment}")
    endforeach()
endfunction()

# Headless, through ardour7-lua (tests/daw/test_ardour.py).
mivo_add_daw_test(ardour test_ardour)

# In Ardour's own window under Xvfb, driven with the mouse and keyboard (tests/daw/test_ardour_window.py). It opens
# the editor, which looks for its update: offline, as the host tests.
mivo_add_daw_test(ardour-window test_ardour_window /bin/sh "${PROJECT_SOURCE_DIR}/tests/host/offline.sh")
