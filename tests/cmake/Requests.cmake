# The update check's HTTPS tests: a TLS server in Python with certificates that openssl makes at test time, and a
# program that fetches a manifest as the plug-in does, run in a mount namespace that trusts the test's authority.
find_program(MIVO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(MIVO_OPENSSL openssl PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

add_executable(mivo-fetch-manifest "${PROJECT_SOURCE_DIR}/tests/requests/FetchManifest.cpp")
target_link_libraries(mivo-fetch-manifest PRIVATE MivoGui MivoMakerSite MivoJuceGui mivo_code_flags)

add_dependencies(mivo-gui-tests mivo-fetch-manifest)
target_compile_definitions(mivo-gui-tests PRIVATE
    MIVO_TEST_PYTHON="${MIVO_SYSTEM_PYTHON}"
    MIVO_TEST_OPENSSL="${MIVO_OPENSSL}"
    MIVO_TLS_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/requests/tls_manifest_server.py"
    MIVO_FETCH_MANIFEST="$<TARGET_FILE:mivo-fetch-manifest>")
