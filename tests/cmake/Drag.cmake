# A program that writes the phrase the editor's drag-out exports for a saved state, for the host test that drags
# the phrase out of a real window and compares the dropped file with it.
add_executable(mivo-export-phrase "${PROJECT_SOURCE_DIR}/tests/drag/ExportPhrase.cpp")
target_include_directories(mivo-export-phrase PRIVATE "${PROJECT_SOURCE_DIR}/tests/unit/support")
target_link_libraries(mivo-export-phrase PRIVATE MivoGui MivoJuceGui mivo_code_flags)
