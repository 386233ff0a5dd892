; The clock's installer, for 64-bit Windows. makensis is run by cmake/windows-package.cmake,
; which defines VERSION, STAGE (clock.exe, LICENSE.txt), ICON, OUTFILE, WINDOWS_FLOOR and
; WINDOWS_FLOOR_NAME (the oldest Windows clock.exe runs on: 601 for 6.1, and "Windows 7") and,
; when signing, SIGN (a command that
; signs the file named by %1 in place).
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include WinVer.nsh

!define APP_ID "io.github.clock_developers.clock"
!define PUBLISHER "The clock developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"

Name "Clock"
OutFile "${OUTFILE}"
; A 64-bit process: Program Files and HKLM are the 64-bit ones, no redirection.
InstallDir "$PROGRAMFILES64\Clock"
RequestExecutionLevel admin
BrandingText "Clock ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "Clock"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Clock ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 the clock developers"

!ifdef SIGN
!uninstfinalize '${SIGN}' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Nothing is installed where clock.exe cannot start. For every user: the Start-menu entry goes
; to the common Programs folder.
Function .onInit
  ${WinVerGetMajor} $0
  ${WinVerGetMinor} $1
  IntOp $0 $0 * 100
  IntOp $0 $0 + $1
  IntCmp $0 ${WINDOWS_FLOOR} supported older supported
  older:
    MessageBox MB_OK|MB_ICONSTOP "Clock needs ${WINDOWS_FLOOR_NAME} or later." /SD IDOK
    SetErrorLevel 1
    Abort
  supported:
  SetShellVarContext all
FunctionEnd
Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Clock"
  SetOutPath "$INSTDIR"
  File "${STAGE}/clock.exe"
  File "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Clock.lnk" "$INSTDIR\clock.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Clock"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\clock.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as "Apps & features" reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Exactly what the installer made, and the folder if nothing else is left in it.
Section "Uninstall"
  Delete "$SMPROGRAMS\Clock.lnk"
  Delete "$INSTDIR\clock.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
