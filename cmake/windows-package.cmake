# Makes the Windows packages from a built clock.exe: the portable zip and the installer.
# Run by the `package` target: cmake -DCLOCK_SETTINGS=<build>/package/settings.cmake -P this.
# Both come out the same to the bit from the same sources: every file is stamped with
# SOURCE_DATE_EPOCH (the last commit's date if unset), listed in a fixed order, with fixed modes.
cmake_minimum_required(VERSION 3.25)
include(${CLOCK_SETTINGS})

foreach(tool CLOCK_MAKENSIS CLOCK_ZIP)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "Packing needs makensis (Debian: nsis) and zip, not found")
  endif()
endforeach()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C ${CLOCK_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR NOT epoch)
    set(epoch 315532800)  # no history to date it by: 1980-01-01, the earliest a zip can hold
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
# zip writes local times.
set(ENV{TZ} UTC)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "Failed (${failed}): ${command}")
  endif()
endfunction()

set(signing FALSE)
if(CLOCK_SIGN_CERT AND CLOCK_SIGN_KEY)
  set(signing TRUE)
  set(sign_script ${CMAKE_CURRENT_LIST_DIR}/windows-sign.cmake)
  set(sign ${CMAKE_COMMAND} -DCLOCK_OSSLSIGNCODE=${CLOCK_OSSLSIGNCODE}
           -DCLOCK_SIGN_CERT=${CLOCK_SIGN_CERT} -DCLOCK_SIGN_KEY=${CLOCK_SIGN_KEY})
endif()

# The staged files, as they go into both packages.
file(REMOVE_RECURSE ${CLOCK_STAGE_DIR})
file(MAKE_DIRECTORY ${CLOCK_STAGE_DIR})
file(COPY_FILE ${CLOCK_EXE} ${CLOCK_STAGE_DIR}/clock.exe)
foreach(text IN LISTS CLOCK_TEXTS)
  get_filename_component(name ${text} NAME)
  file(COPY_FILE ${text} ${CLOCK_STAGE_DIR}/${name})
endforeach()
if(signing)
  run(${sign} -DCLOCK_SIGN_FILE=${CLOCK_STAGE_DIR}/clock.exe -P ${sign_script})
endif()
set(files clock.exe LICENSE.txt README.txt)
run(chmod 0644 ${files} WORKING_DIRECTORY ${CLOCK_STAGE_DIR})
run(touch -d @${epoch} ${files} WORKING_DIRECTORY ${CLOCK_STAGE_DIR})

# -X: no owner or extra time fields.
file(REMOVE ${CLOCK_ZIP_FILE})
run(${CLOCK_ZIP} -X -q ${CLOCK_ZIP_FILE} ${files} WORKING_DIRECTORY ${CLOCK_STAGE_DIR})

set(defines -DVERSION=${CLOCK_VERSION} -DSTAGE=${CLOCK_STAGE_DIR}
            -DICON=${CLOCK_SOURCE_DIR}/resources/clockface.ico -DOUTFILE=${CLOCK_SETUP_FILE}
            -DWINDOWS_FLOOR=${CLOCK_WINDOWS_FLOOR} "-DWINDOWS_FLOOR_NAME=${CLOCK_WINDOWS_FLOOR_NAME}")
if(signing)
  # The uninstaller too, before makensis packs it into the installer.
  list(JOIN sign "\" \"" sign_words)
  list(APPEND defines "-DSIGN=\"${sign_words}\" \"-DCLOCK_SIGN_FILE=%1\" -P \"${sign_script}\"")
endif()
file(REMOVE ${CLOCK_SETUP_FILE})
run(${CLOCK_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${defines} ${CLOCK_NSIS_SCRIPT})
if(signing)
  run(${sign} -DCLOCK_SIGN_FILE=${CLOCK_SETUP_FILE} -P ${sign_script})
  message(STATUS "Signed clock.exe, the installer and its uninstaller with ${CLOCK_SIGN_CERT}")
else()
  message(STATUS "Not signed: no CLOCK_SIGN_CERT and CLOCK_SIGN_KEY given")
endif()
message(STATUS "Made ${CLOCK_ZIP_FILE}")
message(STATUS "Made ${CLOCK_SETUP_FILE}")
