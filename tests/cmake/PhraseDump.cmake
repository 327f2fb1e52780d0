# Writes the phrase MIDI file of a saved state (tests/windows/PhraseDump.cpp), built for Linux and for Windows:
# the tests under Wine compare the two builds' files byte for byte.
add_executable(mivo-phrase-dump "${PROJECT_SOURCE_DIR}/tests/windows/PhraseDump.cpp")
target_link_libraries(mivo-phrase-dump PRIVATE MivoProcessor MivoJuceGui mivo_code_flags)
set_target_properties(mivo-phrase-dump PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
