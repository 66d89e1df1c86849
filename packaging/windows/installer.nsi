; The Vorla Wifi installer for Windows (NSIS 3.08 or later, makensis). packaging/windows/package
; makes it from the lean program folder; it defines on the command line:
;   VERSION       the program's version (1.2.0); VERSION_QUAD the four-part file version (1.2.0.4)
;   STAGE         the program folder to install; FILES / UNFILES the generated lists of its files
;   OUTFILE       the installer to write; ICON the program's icon
;   SIGN_COMMAND  (optional) the command that signs the uninstaller, %1 being the file
;   NO_COMPRESS   (optional) store the files as they are (a quick installer for the lane)
;
; Per user and without administrator rights: into %LOCALAPPDATA%\Programs\Vorla Wifi, a
; Start-menu shortcut, an entry in Apps & features (the current user's Uninstall key) and, when
; chosen, a start with Windows (the current user's Run key). Silent with /S; /AUTOSTART=1 or
; /AUTOSTART=0 chooses the start with Windows there (else an upgrade keeps what was chosen).
; The uninstaller keeps the settings unless asked (a checkbox, or /PURGE when silent).
; An upgrade runs the installed version's own uninstaller first (it knows its files), keeping
; the settings, zone.json and the start with Windows.

Unicode true
; 64-bit stubs: the program is 64-bit, and 64-bit Windows runs them all.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
!ifdef NO_COMPRESS
  SetCompress off
!else
  SetCompressor /SOLID lzma
!endif

!define PRODUCT "Vorla Wifi"
!define PUBLISHER "Vorla Studio"
!define PRODUCT_URL "https://vorla.example.org"
!define EXE "vorla_wifi.exe"
; Value names and keys the program shares: its settings, and the Run entry its own switch writes.
!define SETTINGS_KEY "Software\Vorla\VorlaWifi"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "VorlaWifi"
; Started from the Run entry, the program opens hidden in the notification area.
!define AUTOSTART_SWITCH "--autostart"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VorlaWifi"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!ifdef SIGN_COMMAND
  ; The uninstaller is written while the installer is made, and signed before it goes in.
  !uninstfinalize '${SIGN_COMMAND}'
!endif

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} - installation"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; French first: the installer's language when Windows speaks neither. NSIS has no Malagasy
; translation; Malagasy Windows gets the French texts, the zone's other language.
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "English"

LangString SectionProgram ${LANG_FRENCH} "Vorla Wifi"
LangString SectionProgram ${LANG_ENGLISH} "Vorla Wifi"
LangString SectionAutostart ${LANG_FRENCH} "Démarrer avec Windows"
LangString SectionAutostart ${LANG_ENGLISH} "Start with Windows"
LangString SectionPurge ${LANG_FRENCH} "Supprimer aussi les réglages (voucher mémorisé, préférences, zone.json)"
LangString SectionPurge ${LANG_ENGLISH} "Also remove the settings (remembered voucher, preferences, zone.json)"
LangString Running ${LANG_FRENCH} "Vorla Wifi est ouvert. Quittez-le (icône de la zone de notification, Quitter), puis réessayez."
LangString Running ${LANG_ENGLISH} "Vorla Wifi is running. Quit it (notification-area icon, Quit), then try again."

Var Upgrade ; uninstaller: called by a newer installer, which keeps the entries it rewrites

; The program's files cannot be replaced or removed while it runs: a file that cannot be
; opened for writing is in use.
!macro CheckNotRunning un
  Function ${un}CheckNotRunning
    ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
      Return
    ${EndIf}
    retry:
    ClearErrors
    FileOpen $0 "$INSTDIR\${EXE}" a
    ${IfNot} ${Errors}
      FileClose $0
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(Running)" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 3
    Quit
  FunctionEnd
!macroend
!insertmacro CheckNotRunning ""
!insertmacro CheckNotRunning "un."

Function StartProgram
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\${EXE}"'
FunctionEnd

Section "$(SectionProgram)" SectionProgram
  SectionIn RO
  Call CheckNotRunning
  ; An installed version (this one or an older) first takes its own files away.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S /UPGRADE _?=$INSTDIR' $0
    ${If} $0 != 0
      DetailPrint "uninstall.exe /UPGRADE: $0"
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
  ${EndIf}
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${EXE}",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${PRODUCT_URL}"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "$(SectionAutostart)" SectionAutostart
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${EXE}" ${AUTOSTART_SWITCH}'
SectionEnd

Section "-AutostartOff"
  ${IfNot} ${SectionIsSelected} ${SectionAutostart}
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
SectionEnd

Function .onInit
  ; The start with Windows stays as it was, unless the command line says otherwise.
  ClearErrors
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionAutostart}
  ${EndIf}
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/AUTOSTART=" $2
  ${IfNot} ${Errors}
    ${If} $2 == 1
      !insertmacro SelectSection ${SectionAutostart}
    ${Else}
      !insertmacro UnselectSection ${SectionAutostart}
    ${EndIf}
  ${EndIf}
FunctionEnd

; Before the program's files go (the program itself deletes what it keeps in the user's
; Credential Manager: the voucher, the next one, a member's password); the program folder
; goes with them.
Section /o "un.$(SectionPurge)" SectionPurge
  Call un.CheckNotRunning
  ExecWait '"$INSTDIR\${EXE}" --forget-credentials'
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Vorla"
  Delete "$INSTDIR\zone.json"
  RMDir /r "$LOCALAPPDATA\Vorla\VorlaWifi"
  RMDir "$LOCALAPPDATA\Vorla"
SectionEnd

Section "-un.Program"
  Call un.CheckNotRunning
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  Delete "${SHORTCUT}"
  ${If} $Upgrade != 1
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
  ; What the program keeps for itself in its cache folder goes with it.
  RMDir /r "$LOCALAPPDATA\Vorla\VorlaWifi\cache"
  RMDir "$LOCALAPPDATA\Vorla\VorlaWifi"
  RMDir "$LOCALAPPDATA\Vorla"
  ; Only when empty: zone.json and anything else the user put there stays.
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/PURGE" $2
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionPurge}
  ${EndIf}
  ClearErrors
  ${GetOptions} $1 "/UPGRADE" $2
  ${IfNot} ${Errors}
    StrCpy $Upgrade 1
  ${EndIf}
FunctionEnd
