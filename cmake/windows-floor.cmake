# The oldest Windows the program runs on, said once here: Windows 7 (6.1). Keeping it costs one
# run-time lookup (the precise wall clock of Windows 8, with the older one as its fallback)
# beside those the DPI and DLL search code already makes. Everything that names the floor comes
# from this: the headers' version macros, so that a call newer than it does not compile; the
# manifest's supported systems; the PE header's subsystem and OS version; and the installer.
set(CLOCK_WINDOWS_FLOOR 6.1)
set(CLOCK_WINDOWS_FLOOR_NAME "Windows 7")

string(REPLACE "." ";" clock_floor_parts ${CLOCK_WINDOWS_FLOOR})
list(GET clock_floor_parts 0 CLOCK_WINDOWS_FLOOR_MAJOR)
list(GET clock_floor_parts 1 CLOCK_WINDOWS_FLOOR_MINOR)
math(EXPR clock_winnt "(${CLOCK_WINDOWS_FLOOR_MAJOR} << 8) | ${CLOCK_WINDOWS_FLOOR_MINOR}"
     OUTPUT_FORMAT HEXADECIMAL)
math(EXPR clock_ntddi "${clock_winnt} << 16" OUTPUT_FORMAT HEXADECIMAL)
add_compile_definitions(_WIN32_WINNT=${clock_winnt} WINVER=${clock_winnt}
                        NTDDI_VERSION=${clock_ntddi})

# The manifest lists every system from the floor on, each by its compatibility id.
set(clock_known_systems
  "6.1 {35138b9a-5d96-4fbd-8e2d-a2440225f93a}"   # Windows 7
  "6.2 {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"   # Windows 8
  "6.3 {1f676c76-80e1-4239-95bb-83d0f6d0da78}"   # Windows 8.1
  "10.0 {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") # Windows 10 and 11
set(CLOCK_SUPPORTED_OS "")
foreach(system IN LISTS clock_known_systems)
  string(REPLACE " " ";" system ${system})
  list(GET system 0 version)
  list(GET system 1 id)
  if(version VERSION_GREATER_EQUAL CLOCK_WINDOWS_FLOOR)
    string(APPEND CLOCK_SUPPORTED_OS "\n      <supportedOS Id=\"${id}\"/>")
  endif()
endforeach()

# The header's versions: Windows refuses a program that asks for a newer system than it is.
if(MINGW)
  set(clock_major ${CLOCK_WINDOWS_FLOOR_MAJOR})
  set(clock_minor ${CLOCK_WINDOWS_FLOOR_MINOR})
  add_link_options(
    -Wl,--major-subsystem-version,${clock_major},--minor-subsystem-version,${clock_minor}
    -Wl,--major-os-version,${clock_major},--minor-os-version,${clock_minor})
elseif(MSVC)
  # For clock.exe alone: /SUBSYSTEM also makes a program a windowed one.
  set(clock_minor 0${CLOCK_WINDOWS_FLOOR_MINOR})
  string(SUBSTRING ${clock_minor} 0 2 clock_minor)
  set(CLOCK_MSVC_SUBSYSTEM /SUBSYSTEM:WINDOWS,${CLOCK_WINDOWS_FLOOR_MAJOR}.${clock_minor})
endif()
