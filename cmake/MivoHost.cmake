# mivo-host: a small command-line VST3 host that loads the built bundle by path, as a DAW does. It links the
# folder's JUCE libraries and none of ours; of our sources it reads the parameter table's header, which "info" lists.

juce_add_console_app(mivo-host PRODUCT_NAME "mivo-host")

file(GLOB MIVO_HOST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/mivo-host/*.cpp")
if(WIN32)
    # The window tools through Win32 in place of X's.
    list(FILTER MIVO_HOST_SOURCES EXCLUDE REGEX "/XTools\\.cpp$")
    list(APPEND MIVO_HOST_SOURCES "${PROJECT_SOURCE_DIR}/tools/mivo-host/windows/Win32Tools.cpp")
    set(MIVO_HOST_WINDOW_LIBRARIES "")
else()
    set(MIVO_HOST_WINDOW_LIBRARIES X11)
endif()
target_sources(mivo-host PRIVATE ${MIVO_HOST_SOURCES})
target_include_directories(mivo-host PRIVATE "${PROJECT_SOURCE_DIR}/tools/mivo-host" "${PROJECT_SOURCE_DIR}/Source")
mivo_compile_in_batches(mivo-host)

target_link_libraries(mivo-host PRIVATE
    MivoJuceGui MivoJuceGuiHeaders
    MivoJuceFormats MivoJuceFormatsHeaders
    ${MIVO_HOST_WINDOW_LIBRARIES}
    mivo_code_flags)
