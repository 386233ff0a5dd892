# clock.exe as it is shipped: stripped (its debug info kept beside it) and packed by the
# `package` target into a portable zip and an NSIS installer, signed when a certificate and key
# are given. Acts on the `clock` target by name. Its flags (hardened, small, the same to the
# bit from any folder) come from the toolchain file and the windows preset.

# Included from the top CMakeLists.txt once `clock` exists, and before tests/, which uses the
# paths set here.
if(NOT TARGET clock)
  message(FATAL_ERROR "cmake/windows-release.cmake: include it after the clock target is made")
endif()

# The exe as shipped, stripped, in release/; its debug info goes beside it, in clock.debug,
# which debuggers find through the .gnu_debuglink section. The linked exe keeps its symbols.
set(CLOCK_RELEASE_DIR ${PROJECT_BINARY_DIR}/release)
set(CLOCK_RELEASE_EXE ${CLOCK_RELEASE_DIR}/clock.exe)
set(CLOCK_DEBUG_FILE ${CLOCK_RELEASE_DIR}/clock.debug)
if(MINGW)
  # objcopy stamps the header it writes with the time, or with SOURCE_DATE_EPOCH: 0, as the
  # linker left it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(OUTPUT ${CLOCK_RELEASE_EXE} ${CLOCK_DEBUG_FILE}
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:clock> ${CLOCK_DEBUG_FILE}
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${CLOCK_DEBUG_FILE}
            $<TARGET_FILE:clock> ${CLOCK_RELEASE_EXE}
    DEPENDS clock
    COMMENT "Stripping clock.exe into release/, its debug info beside it"
    VERBATIM)
else()
  add_custom_command(OUTPUT ${CLOCK_RELEASE_EXE}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:clock> ${CLOCK_RELEASE_EXE}
    DEPENDS clock VERBATIM)
endif()
add_custom_target(clock_release ALL DEPENDS ${CLOCK_RELEASE_EXE})

# Signing, with osslsigncode: a certificate (PEM or DER) and its private key.
set(CLOCK_SIGN_CERT "" CACHE FILEPATH "Certificate to sign clock.exe and its installer with")
set(CLOCK_SIGN_KEY "" CACHE FILEPATH "Private key of CLOCK_SIGN_CERT")
if(CLOCK_SIGN_CERT AND CLOCK_SIGN_KEY)
  find_program(CLOCK_OSSLSIGNCODE osslsigncode REQUIRED)
  message(STATUS "Windows packages: signed with ${CLOCK_SIGN_CERT}")
elseif(CLOCK_SIGN_CERT OR CLOCK_SIGN_KEY)
  message(FATAL_ERROR "Signing needs both CLOCK_SIGN_CERT and CLOCK_SIGN_KEY")
else()
  message(STATUS "Windows packages: not signed (no CLOCK_SIGN_CERT and CLOCK_SIGN_KEY given)")
endif()

# The package target: zip and installer, made by cmake/windows-package.cmake at build time.
find_program(CLOCK_MAKENSIS makensis)
find_program(CLOCK_ZIP zip)
set(CLOCK_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
# Windows' own line ends in the texts a user opens there.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CLOCK_PACKAGE_DIR}/LICENSE.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in
               ${CLOCK_PACKAGE_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
set(CLOCK_ZIP_FILE ${PROJECT_BINARY_DIR}/clock-${CLOCK_VERSION_TEXT}-windows-x64.zip)
set(CLOCK_SETUP_FILE ${PROJECT_BINARY_DIR}/clock-${CLOCK_VERSION_TEXT}-setup-x64.exe)
# The installer's floor as one number, major * 100 + minor, for NSIS to compare.
math(EXPR CLOCK_WINDOWS_FLOOR_NUMBER "${CLOCK_WINDOWS_FLOOR_MAJOR} * 100 + ${CLOCK_WINDOWS_FLOOR_MINOR}")
file(GENERATE OUTPUT ${CLOCK_PACKAGE_DIR}/settings.cmake CONTENT "\
set(CLOCK_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
set(CLOCK_EXE [[${CLOCK_RELEASE_EXE}]])
set(CLOCK_TEXTS [[${CLOCK_PACKAGE_DIR}/LICENSE.txt;${CLOCK_PACKAGE_DIR}/README.txt]])
set(CLOCK_VERSION [[${CLOCK_VERSION_TEXT}]])
set(CLOCK_WINDOWS_FLOOR [[${CLOCK_WINDOWS_FLOOR_NUMBER}]])
set(CLOCK_WINDOWS_FLOOR_NAME [[${CLOCK_WINDOWS_FLOOR_NAME}]])
set(CLOCK_STAGE_DIR [[${CLOCK_PACKAGE_DIR}/stage]])
set(CLOCK_ZIP_FILE [[${CLOCK_ZIP_FILE}]])
set(CLOCK_SETUP_FILE [[${CLOCK_SETUP_FILE}]])
set(CLOCK_NSIS_SCRIPT [[${PROJECT_SOURCE_DIR}/resources/windows/clock.nsi]])
set(CLOCK_MAKENSIS [[${CLOCK_MAKENSIS}]])
set(CLOCK_ZIP [[${CLOCK_ZIP}]])
set(CLOCK_OSSLSIGNCODE [[${CLOCK_OSSLSIGNCODE}]])
set(CLOCK_SIGN_CERT [[${CLOCK_SIGN_CERT}]])
set(CLOCK_SIGN_KEY [[${CLOCK_SIGN_KEY}]])
")
add_custom_target(package
  COMMAND ${CMAKE_COMMAND} -DCLOCK_SETTINGS=${CLOCK_PACKAGE_DIR}/settings.cmake
          -P ${PROJECT_SOURCE_DIR}/cmake/windows-package.cmake
  BYPRODUCTS ${CLOCK_ZIP_FILE} ${CLOCK_SETUP_FILE}
  COMMENT "Packing clock.exe: zip and installer"
  VERBATIM USES_TERMINAL)
add_dependencies(package clock_release)
