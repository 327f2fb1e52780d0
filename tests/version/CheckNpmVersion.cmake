# cmake -DMIVO_VERSION=1.2.3 -DMIVO_ROOT=<repository> -P CheckNpmVersion.cmake
# Fails when package.json or package-lock.json names another version than the project.

function(expect_version file found error)
    if(error)
        message(SEND_ERROR "${file}: no version found: ${error}")
    elseif(NOT found STREQUAL MIVO_VERSION)
        message(SEND_ERROR "${file} names version ${found}, CMakeLists.txt ${MIVO_VERSION}: set the same in both")
    endif()
endfunction()

file(READ "${MIVO_ROOT}/package.json" package)
string(JSON found ERROR_VARIABLE error GET "${package}" version)
expect_version(package.json "${found}" "${error}")

# The lock file names the package at its top and again as the root entry ("") of its packages.
file(READ "${MIVO_ROOT}/package-lock.json" lock)
string(JSON found ERROR_VARIABLE error GET "${lock}" version)
expect_version(package-lock.json "${found}" "${error}")
string(JSON found ERROR_VARIABLE error GET "${lock}" packages "" version)
expect_version("package-lock.json (packages \"\")" "${found}" "${error}")

message(STATUS "package.json and package-lock.json name version ${MIVO_VERSION}")
