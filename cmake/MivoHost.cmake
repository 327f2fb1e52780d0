# mivo-host: a small command-line VST3 host that loads the built bundle by path, as a DAW does.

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
target_include_directories(mivo-host PRIVATE "${PROJECT_SOURCE_DIR}/tools/mivo-host")

target_compile_definitions(mivo-host PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    ${MIVO_HOST_CODEC_CONFIG})

target_link_libraries(mivo-host PRIVATE
    juce::juce_audio_processors
    juce::juce_audio_formats
    ${MIVO_CODEC_LIBRARIES}
    ${MIVO_IMAGE_LIBRARIES}
    ${MIVO_HOST_WINDOW_LIBRARIES}
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
