# The look's tests compare embedded assets with the files they were made from and write a contact
# sheet of the icons and typefaces into the build folder for a person to look at.
set(mivo_asset_definitions "")
foreach(name IN LISTS MIVO_RESOURCE_NAMES)
    list(APPEND mivo_asset_definitions "MIVO_ASSET_${name}=\"${MIVO_RESOURCE_${name}}\"")
endforeach()

target_compile_definitions(mivo-gui-tests PRIVATE ${mivo_asset_definitions}
                           MIVO_LOOK_CONTACT_SHEET="${CMAKE_BINARY_DIR}/look-contact-sheet.png")
