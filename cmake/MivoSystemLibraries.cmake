# The libraries of the system that Debian's JUCE leaves to its users: those of the images (MIVO_IMAGE_LIBRARIES),
# with the HTTP code's (MIVO_JUCE_SYSTEM_LIBRARIES), and the codecs of juce_audio_formats (MIVO_CODEC_LIBRARIES,
# with the codec settings MIVO_CODEC_CONFIG).

if(WIN32)
    # JUCE's Windows code does its own HTTP (WinINet); zlib comes from Debian's MinGW package, libpng and
    # libjpeg are built for the target by tools/build-windows.sh. mivo-host writes only WAV files.
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    set(MIVO_IMAGE_LIBRARIES PNG::PNG JPEG::JPEG ZLIB::ZLIB)
    set(MIVO_JUCE_SYSTEM_LIBRARIES ${MIVO_IMAGE_LIBRARIES})
    set(MIVO_CODEC_LIBRARIES "")
    set(MIVO_CODEC_CONFIG JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0 JUCE_USE_WINDOWS_MEDIA_FORMAT=0)
else()
    find_package(PkgConfig REQUIRED)
    # Debian's JUCE leaves the codec libraries of juce_audio_formats out of its link interface.
    pkg_check_modules(MIVO_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg)
    set(MIVO_IMAGE_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    set(MIVO_JUCE_SYSTEM_LIBRARIES juce::pkgconfig_JUCE_CURL_LINUX_DEPS ${MIVO_IMAGE_LIBRARIES})
    set(MIVO_CODEC_LIBRARIES PkgConfig::MIVO_CODECS)
    set(MIVO_CODEC_CONFIG "")
endif()
