# The release package: tessaly-<version>-win64.zip with the program, a readme
# for Windows users and the license, made by CPack's ZIP generator. Every
# build of the default target makes it, so the tests find it; scripts/package
# makes it from a release build of its own.

# Both texts in Windows line endings, for every editor a Windows user has.
set(TESSALY_PACKAGE_FILES_DIR ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_SOURCE_DIR}/resources/README.txt.in ${TESSALY_PACKAGE_FILES_DIR}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${TESSALY_PACKAGE_FILES_DIR}/LICENSE.txt
  @ONLY NEWLINE_STYLE CRLF)

install(TARGETS tessaly RUNTIME DESTINATION .)
install(FILES ${TESSALY_PACKAGE_FILES_DIR}/README.txt ${TESSALY_PACKAGE_FILES_DIR}/LICENSE.txt DESTINATION .)

# The three files at the top of the zip: Windows' "Extract All" already puts
# them into a folder named after the zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VENDOR "the Tessaly authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(TESSALY_PACKAGE_NAME tessaly-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${TESSALY_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
include(CPack)

# CPack installs through the project's "preinstall" target; that target must
# not build everything again from inside the build that runs CPack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(TESSALY_PACKAGE ${CMAKE_BINARY_DIR}/${TESSALY_PACKAGE_NAME}.zip)
add_custom_command(OUTPUT ${TESSALY_PACKAGE}
  COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  # The install rules and CPack's settings, too: what goes into the zip.
  DEPENDS tessaly ${TESSALY_PACKAGE_FILES_DIR}/README.txt ${TESSALY_PACKAGE_FILES_DIR}/LICENSE.txt
    ${CMAKE_BINARY_DIR}/cmake_install.cmake ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${TESSALY_PACKAGE_NAME}.zip"
  VERBATIM)
add_custom_target(tessaly_package ALL DEPENDS ${TESSALY_PACKAGE})
