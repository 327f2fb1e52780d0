# mivo-host: a small command-line VST3 host that loads the built bundle by path, as a DAW does.

juce_add_console_app(mivo-host PRODUCT_NAME "mivo-host")

file(GLOB MIVO_HOST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/mivo-host/*.cpp")
target_sources(mivo-host PRIVATE ${MIVO_HOST_SOURCES})

target_compile_definitions(mivo-host PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0)

target_link_libraries(mivo-host PRIVATE
    juce::juce_audio_processors
    juce::juce_audio_formats
    PkgConfig::MIVO_CODECS
    X11
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
