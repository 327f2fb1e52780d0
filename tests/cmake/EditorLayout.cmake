# The editor's geometry that the unit tests check and the host tests click and look at, in one file.
target_compile_definitions(mivo-gui-tests PRIVATE
    MIVO_EDITOR_LAYOUT_JSON="${PROJECT_SOURCE_DIR}/tests/editor/layout.json")
