; The Windows installer of Nimbra (NSIS 3). Built by scripts/windows.sh:
;   makensis -DEXE=nimbra.exe -DLICENSE=LICENSE -DICON=nimbra.ico -DOUTFILE=setup.exe nimbra.nsi
;
; By default it installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\Nimbra. Run elevated with /ALLUSERS it installs for every user of the
; PC into Program Files. /S installs silently; "uninstall.exe /S" removes everything silently.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define NAME "Nimbra"
!define VERSION "1.00"
!define PUBLISHER "la squadra di Nimbra"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Nimbra"

Name "${NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Nimbra"
BrandingText "${NAME} ${VERSION}"

VIProductVersion 1.0.0.0
VIFileVersion 1.0.0.0
VIAddVersionKey /LANG=1040 ProductName "${NAME}"
VIAddVersionKey /LANG=1040 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1040 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1040 FileDescription "Installazione di ${NAME}"
VIAddVersionKey /LANG=1040 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=1040 LegalCopyright "${PUBLISHER}, GPL-3.0-or-later"

Var AllUsers

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\nimbra.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Italian"

; Per-user installs write under HKCU and the user's own Start menu; /ALLUSERS under HKLM,
; Program Files and the Start menu of every user (SHCTX follows SetShellVarContext).
!macro UseScope
  ${If} $AllUsers == 1
    SetShellVarContext all
    SetRegView 64
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

Function .onInit
  StrCpy $AllUsers 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    UserInfo::GetAccountType
    Pop $R2
    ${If} $R2 != "Admin"
      MessageBox MB_ICONSTOP "Per installare ${NAME} per tutti gli utenti bisogna avviare l'installazione come amministratore." /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
    ; /D= given on the command line still wins.
    ${If} $INSTDIR == "$LOCALAPPDATA\Programs\Nimbra"
      StrCpy $INSTDIR "$PROGRAMFILES64\Nimbra"
    ${EndIf}
  ${EndIf}
  !insertmacro UseScope
FunctionEnd

Section "Nimbra"
  SetOutPath "$INSTDIR"
  File "/oname=nimbra.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Nimbra.lnk" "$INSTDIR\nimbra.exe" "" "$INSTDIR\nimbra.exe" 0 \
    SW_SHOWNORMAL "" "Nimbra: che cos'è il clima"
  CreateShortcut "$SMPROGRAMS\Nimbra (LIM).lnk" "$INSTDIR\nimbra.exe" "--scala auto" "$INSTDIR\nimbra.exe" 0 \
    SW_SHOWNORMAL "" "Nimbra ingrandito per la lavagna interattiva"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nimbra.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  ; An uninstaller left in Program Files by an /ALLUSERS install removes that install.
  StrCpy $AllUsers 0
  SetRegView 64
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == $INSTDIR
    StrCpy $AllUsers 1
  ${EndIf}
  !insertmacro UseScope
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Nimbra.lnk"
  Delete "$SMPROGRAMS\Nimbra (LIM).lnk"
  Delete "$INSTDIR\nimbra.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
