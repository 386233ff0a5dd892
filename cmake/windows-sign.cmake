# Signs one Windows executable in place with osslsigncode (SHA-256, Authenticode).
# cmake -DCLOCK_OSSLSIGNCODE=... -DCLOCK_SIGN_CERT=... -DCLOCK_SIGN_KEY=... -DCLOCK_SIGN_FILE=...
#       -P windows-sign.cmake
cmake_minimum_required(VERSION 3.25)
set(signed "${CLOCK_SIGN_FILE}.signed")
file(REMOVE "${signed}")
execute_process(
  COMMAND ${CLOCK_OSSLSIGNCODE} sign -certs ${CLOCK_SIGN_CERT} -key ${CLOCK_SIGN_KEY}
          -h sha256 -n Clock -in ${CLOCK_SIGN_FILE} -out ${signed}
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  file(REMOVE "${signed}")
  message(FATAL_ERROR "Signing ${CLOCK_SIGN_FILE} failed")
endif()
file(RENAME "${signed}" "${CLOCK_SIGN_FILE}")
