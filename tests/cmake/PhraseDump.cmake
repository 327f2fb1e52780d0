# Writes the phrase MIDI file of a saved state (tests/phrase/PhraseDump.cpp), for the host tests and, built for
# Linux and for Windows, for the tests under Wine, which compare the two builds' files byte for byte.
add_executable(mivo-phrase-dump "${PROJECT_SOURCE_DIR}/tests/phrase/PhraseDump.cpp")
target_link_libraries(mivo-phrase-dump PRIVATE MivoProcessor MivoJuceGui mivo_code_flags)
set_target_properties(mivo-phrase-dump PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
