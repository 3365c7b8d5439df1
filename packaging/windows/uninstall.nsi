; The uninstaller of Nimbra, uninstall.exe in the folder it removes. nimbra.nsi builds it twice:
;   -DSCOPE=user  for a per-user install: runs as the user
;   -DSCOPE=all   for an all-users install: its manifest asks for administrator rights
;
; It is an ordinary NSIS program and not an NSIS uninstaller, because those start a copy of
; themselves from TEMP and end at once, so that a deployment script would get 0 before anything
; is removed. This one does the work itself and ends with its true exit code (common.nsh); as a
; running program cannot delete its own file, a copy of it started from TEMP removes
; uninstall.exe and the empty folder right after it has ended.

!addincludedir "${__FILEDIR__}"
!include common.nsh

Name "${NAME}"
Caption "Disinstallazione di ${NAME}"
OutFile "${OUTFILE}"
!if ${SCOPE} == all
  RequestExecutionLevel admin
!else
  RequestExecutionLevel user
!endif
BrandingText "${NAME} ${VERSION}"
ShowInstDetails hide
CompletedText "Rimozione completata"

VIProductVersion 1.0.0.0
VIFileVersion 1.0.0.0
VIAddVersionKey /LANG=1040 ProductName "${NAME}"
VIAddVersionKey /LANG=1040 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1040 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1040 FileDescription "Disinstallazione di ${NAME}"
VIAddVersionKey /LANG=1040 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=1040 LegalCopyright "${PUBLISHER}, GPL-3.0-or-later"

Var OwnsEntry   ; 1 when the "Programs and Features" entry and the shortcuts are this folder's

!define MUI_ICON "${ICON}"
!define MUI_PAGE_HEADER_TEXT "Rimozione di ${NAME}"
!define MUI_PAGE_HEADER_SUBTEXT "Attendi mentre ${NAME} viene rimosso dal computer."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Rimozione completata"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "${NAME} è stato rimosso dal computer."
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Italian"

; The second half, in the copy started from TEMP with /FINISH=<process id> /D=<folder>: waits
; for the first to end, then removes its file and the folder if nothing else is in it.
Function Finish
  System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i $R1) p.r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::WaitForSingleObject(p r0, i 60000)'
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  ${For} $1 1 50
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
      ${ExitFor}
    ${EndIf}
    Sleep 100
  ${Next}
  RMDir "$INSTDIR"
  ; This copy goes at the next restart where Windows lets it (administrators), else with the
  ; temporary files; older copies go now.
  Delete "$TEMP\nimbra-uninstall-*.exe"
  System::Call 'kernel32::MoveFileExW(w "$EXEPATH", p 0, i 4)'
FunctionEnd

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/FINISH=" $R1
  ${IfNot} ${Errors}
    ${If} $INSTDIR != ""
      Call Finish
    ${EndIf}
    Quit
  ${EndIf}

  StrCpy $INSTDIR $EXEDIR
  !if ${SCOPE} == all
    StrCpy $AllUsers 1
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
      StrCpy $Failure ${EXIT_ELEVATION}
      StrCpy $Reason "${NAME} è installato per tutti gli utenti: per rimuoverlo bisogna avviare la disinstallazione come amministratore."
      !insertmacro QuitWith
    ${EndIf}
  !else
    StrCpy $AllUsers 0
  !endif
  !insertmacro UseScope

  ; An uninstaller left in a folder that the entry no longer names removes only that folder.
  ; Both are compared in their long form, as either may have been given with short names.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  System::Call 'kernel32::GetLongPathNameW(w "$0", w .r1, i ${NSIS_MAX_STRLEN}) i.r2'
  ${IfThen} $2 <> 0 ${|} StrCpy $0 $1 ${|}
  System::Call 'kernel32::GetLongPathNameW(w "$INSTDIR", w .r1, i ${NSIS_MAX_STRLEN}) i.r2'
  ${IfThen} $2 = 0 ${|} StrCpy $1 $INSTDIR ${|}
  StrCpy $OwnsEntry 0
  ${If} $0 == $1
    StrCpy $OwnsEntry 1
  ${EndIf}

  ${IfNot} ${Silent}
    ${If} ${Cmd} `MessageBox MB_ICONQUESTION|MB_YESNO "Vuoi rimuovere ${NAME} da questo computer?$\r$\n$\r$\n($INSTDIR)" IDNO`
      SetErrorLevel 1
      Quit
    ${EndIf}
  ${EndIf}
  !insertmacro WaitUntilClosed "$INSTDIR" "la disinstallazione"
FunctionEnd

!macro ForEachPart action
  !insertmacro ${action} "$INSTDIR\nimbra.exe"
  !insertmacro ${action} "$INSTDIR\LICENSE.txt"
  ${If} $OwnsEntry == 1
    !insertmacro ${action} "${SHORTCUT}"
    !insertmacro ${action} "${SHORTCUT_LIM}"
  ${EndIf}
!macroend

!macro DeleteBackup file
  Delete "${file}${BACKUP}"
!macroend

!macro FailIfErrors
  ${If} ${Errors}
    StrCpy $Failure ${EXIT_FAILED}
    StrCpy $Reason "Non è stato possibile rimuovere tutto ${NAME} (file, collegamenti del menu Start o voce di $\"Programmi e funzionalità$\").$\r$\n$\r$\nLa disinstallazione è stata annullata e il computer è rimasto com'era."
    !insertmacro ForEachPart PutBack
    !insertmacro QuitWith
  ${EndIf}
!macroend

Section "Rimozione"
  !insertmacro WaitUntilClosed "$INSTDIR" "la disinstallazione"

  ; Moved aside first, so that a failure can put everything back.
  ClearErrors
  !insertmacro ForEachPart MoveAside
  !insertmacro FailIfErrors
  ${If} $OwnsEntry == 1
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    !insertmacro FailIfErrors
  ${EndIf}
  !insertmacro ForEachPart DeleteBackup

  ; uninstall.exe itself, and then the folder, go once this process has ended.
  System::Call 'kernel32::GetCurrentProcessId() i.r0'
  StrCpy $1 "$TEMP\nimbra-uninstall-$0.exe"
  ClearErrors
  CopyFiles /SILENT "$EXEPATH" "$1"
  ${IfNot} ${Errors}
    Exec '"$1" /S /FINISH=$0 /D=$INSTDIR'
  ${EndIf}
  SetErrorLevel 0
SectionEnd
