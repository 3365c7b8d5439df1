; The Windows installer of Nimbra (NSIS 3). Built by scripts/windows.sh:
;   makensis -DEXE=nimbra.exe -DLICENSE=LICENSE -DICON=nimbra.ico -DOUTFILE=setup.exe nimbra.nsi
;
; By default it installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\Nimbra. Run elevated with /ALLUSERS it installs for every user of the
; PC into Program Files. /S installs silently; "uninstall.exe /S" removes everything silently.
;
; It either installs completely or changes nothing: it refuses a folder it cannot use and a
; running Nimbra before touching anything, and on a failure while writing it puts back what it
; had replaced. Its exit code tells which (common.nsh). A previous install of the same scope is
; upgraded: in its own folder, or, when /D= names another one, moved there (the old copy goes).
;
; The uninstaller is uninstall.nsi, built here twice: an all-users install gets one whose
; manifest asks for administrator rights, a per-user install one that runs as the user.

!addincludedir "${__FILEDIR__}"
!include common.nsh

!tempfile UNINSTALLER_USER
!tempfile UNINSTALLER_ALL
!makensis '-V2 -INPUTCHARSET UTF8 "-DICON=${ICON}" -DSCOPE=user "-DOUTFILE=${UNINSTALLER_USER}" uninstall.nsi' = 0
!makensis '-V2 -INPUTCHARSET UTF8 "-DICON=${ICON}" -DSCOPE=all "-DOUTFILE=${UNINSTALLER_ALL}" uninstall.nsi' = 0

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

Var OldDir      ; the folder of the install this one replaces ("" when none)
Var OldVersion
Var OldSize
Var Target      ; the folder CheckFolder looks at
Var Existing    ; the deepest folder on the way to it that existed
Var Phase       ; how far the install got, for Undo: 1 moving aside, 2 writing files, 3 the entry

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\nimbra.exe"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "Italian"

; The /D= that NSIS was given, read from the real command line: NSIS itself replaces a folder it
; finds unusable by the default one without a word, and ignores a quoted "/D=...". Sets $R1 to
; the folder ("" without /D=) and $R2 to 1 when /D= is quoted.
Function ReadFolderOption
  StrCpy $R1 ""
  StrCpy $R2 0
  System::Call 'kernel32::GetCommandLineW() w.r0'
  StrLen $1 $0
  StrCpy $2 0
  ${DoWhile} $2 < $1
    StrCpy $3 $0 4 $2
    ${If} $3 S== ' /D='
      IntOp $4 $2 + 4
      StrCpy $R1 $0 "" $4
    ${ElseIf} $3 S== '"/D='
      StrCpy $R2 1
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  ; NSIS drops trailing blanks and backslashes as well
  ${DoWhile} $R1 != ""
    StrCpy $3 $R1 1 -1
    ${If} $3 != " "
    ${AndIf} $3 != "\"
      ${Break}
    ${EndIf}
    StrCpy $R1 $R1 -1
  ${Loop}
FunctionEnd

; Whether the folder $Target can hold Nimbra: the full path of a folder (C:\... or \\server\share\...) on
; a drive that exists, not a file, that this user may write in. Creates nothing that it does
; not remove again. Sets $Failure (0, EXIT_BAD_FOLDER or EXIT_NO_RIGHTS), $Reason and $Existing.
Function CheckFolder
  StrCpy $Failure 0
  StrCpy $Existing ""
  StrCpy $0 $Target 2
  StrCpy $1 $Target 2 1
  StrLen $2 $Target
  ${If} $0 == "\\"
    ; the root of a share is \\server\share, up to its second backslash
    StrCpy $3 2
    StrCpy $5 0
    ${DoWhile} $3 < $2
      StrCpy $4 $Target 1 $3
      ${If} $4 == "\"
        IntOp $5 $5 + 1
        ${IfThen} $5 = 2 ${|} ${Break} ${|}
      ${EndIf}
      IntOp $3 $3 + 1
    ${Loop}
    StrCpy $6 $Target $3
    StrCpy $6 "$6\"
    StrCpy $3 2
  ${ElseIf} $1 == ":\"
    StrCpy $6 $Target 3
    StrCpy $3 3
  ${Else}
    StrCpy $Failure ${EXIT_BAD_FOLDER}
    StrCpy $Reason "«$Target» non è il percorso completo di una cartella.$\r$\n$\r$\nScrivi il percorso intero, per esempio C:\Programmi\Nimbra (con /D=, per ultimo e senza virgolette)."
    Return
  ${EndIf}
  ; characters that no file or folder name may hold
  ${DoWhile} $3 < $2
    StrCpy $4 $Target 1 $3
    ${If} $4 == "/"
    ${OrIf} $4 == ":"
    ${OrIf} $4 == "*"
    ${OrIf} $4 == "?"
    ${OrIf} $4 == '"'
    ${OrIf} $4 == "<"
    ${OrIf} $4 == ">"
    ${OrIf} $4 == "|"
      StrCpy $Failure ${EXIT_BAD_FOLDER}
      StrCpy $Reason "«$Target» non è un nome di cartella valido: non può contenere il carattere $4.$\r$\n$\r$\n/D= va scritto per ultimo e senza virgolette."
      Return
    ${EndIf}
    IntOp $3 $3 + 1
  ${Loop}
  System::Call 'kernel32::GetFileAttributesW(w "$6") i.r4'
  ${If} $4 = -1
    StrCpy $Failure ${EXIT_BAD_FOLDER}
    StrCpy $Reason "L'unità $6 non esiste su questo computer: non si può installare Nimbra in «$Target»."
    Return
  ${EndIf}
  ; the deepest part of the path that exists must be a folder
  StrCpy $Existing $Target
  ${Do}
    System::Call 'kernel32::GetFileAttributesW(w "$Existing") i.r4'
    ${IfThen} $4 <> -1 ${|} ${Break} ${|}
    ${GetParent} $Existing $Existing
    ${IfThen} $Existing == "" ${|} ${Break} ${|}
  ${Loop}
  IntOp $5 $4 & 0x10
  ${If} $4 <> -1
  ${AndIf} $5 = 0
    StrCpy $Failure ${EXIT_BAD_FOLDER}
    StrCpy $Reason "«$Existing» è un file, non una cartella: non si può installare Nimbra in «$Target»."
    Return
  ${EndIf}
  ; may this user write there? A file that removes itself when closed says so.
  ClearErrors
  CreateDirectory $Target
  StrCpy $7 $Target
  ${If} ${Errors}
    StrCpy $7 $Existing
  ${EndIf}
  ; GENERIC_WRITE, CREATE_NEW, hidden and temporary, deleted on close
  System::Call 'kernel32::CreateFileW(w "$7\nimbra-prova-scrittura.tmp", i 0x40000000, i 0, p 0, i 1, i 0x04000102, p 0) p.r1 ?e'
  Pop $0
  ${If} $1 P<> -1
    System::Call 'kernel32::CloseHandle(p r1)'
    ${If} $7 != $Target
      StrCpy $Failure ${EXIT_BAD_FOLDER}
      StrCpy $Reason "Non si può creare la cartella «$Target»."
    ${EndIf}
  ${ElseIf} $0 = 5
    StrCpy $Failure ${EXIT_NO_RIGHTS}
    StrCpy $Reason "Non hai il permesso di scrivere in «$7».$\r$\n$\r$\nScegli un'altra cartella, oppure chiedi a chi amministra il computer."
  ${Else}
    StrCpy $Failure ${EXIT_BAD_FOLDER}
    StrCpy $Reason "Non si può scrivere in «$7» (errore $0 di Windows)."
  ${EndIf}
  Call RemoveCreatedFolders
FunctionEnd

; Removes the empty folders made on the way from $Existing to $Target.
Function RemoveCreatedFolders
  StrCpy $0 $Target
  ${DoWhile} $0 != $Existing
    ${IfThen} $0 == "" ${|} ${Break} ${|}
    RMDir $0
    ${GetParent} $0 $0
  ${Loop}
FunctionEnd

Function .onInit
  StrCpy $AllUsers 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    UserInfo::GetAccountType
    Pop $R2
    ${If} $R2 != "Admin"
      StrCpy $Failure ${EXIT_ELEVATION}
      StrCpy $Reason "Per installare ${NAME} per tutti gli utenti bisogna avviare l'installazione come amministratore."
      !insertmacro QuitWith
    ${EndIf}
    StrCpy $AllUsers 1
  ${EndIf}
  !insertmacro UseScope

  ; The Windows Installer package (nimbra.wxs) installs for all users and is usually deployed
  ; by a domain's policy, which would put it back: that copy is left to its package, and this
  ; installer refuses, as the package refuses while this one's copy is there.
  System::Call 'msi::MsiEnumRelatedProductsW(w "${MSI_UPGRADE_CODE}", i 0, i 0, w .r1) i.r0'
  ${If} $0 = 0
    StrCpy $Failure ${EXIT_MSI}
    StrCpy $Reason "${NAME} è già installato su questo computer con il pacchetto MSI (per esempio dal dominio della scuola).$\r$\n$\r$\nPer avere una sola copia, questa installazione si ferma: aggiorna ${NAME} con il pacchetto MSI, oppure rimuovilo prima da $\"Programmi e funzionalità$\"."
    !insertmacro QuitWith
  ${EndIf}

  ReadRegStr $OldDir SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $OldVersion SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ReadRegDWORD $OldSize SHCTX "${UNINSTALL_KEY}" "EstimatedSize"

  ; The folder: the one given with /D=, else that of the previous install, else the default.
  Call ReadFolderOption
  ${If} $R2 = 1
    StrCpy $Failure ${EXIT_BAD_FOLDER}
    StrCpy $Reason "La cartella data con $\"/D=...$\" tra virgolette non vale: /D= va scritto per ultimo e senza virgolette, anche se il percorso contiene spazi."
    !insertmacro QuitWith
  ${EndIf}
  ${If} $R1 != ""
    ; checked before $INSTDIR holds it: NSIS drops the characters that a path may not have
    StrCpy $Target $R1
    Call CheckFolder
    ${If} $Failure <> 0
      !insertmacro QuitWith
    ${EndIf}
    StrCpy $INSTDIR $Target
  ${ElseIf} $OldDir != ""
    StrCpy $INSTDIR $OldDir
  ${ElseIf} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\Nimbra"
  ${EndIf}

  !insertmacro WaitUntilClosed "$INSTDIR" "l'installazione"
  ${If} $OldDir != ""
    !insertmacro WaitUntilClosed "$OldDir" "l'installazione"
  ${EndIf}
FunctionEnd

Function DirectoryLeave
  StrCpy $Target $INSTDIR
  Call CheckFolder
  ${If} $Failure <> 0
    MessageBox MB_ICONSTOP|MB_OK "$Reason"
    Abort
  ${EndIf}
FunctionEnd

!macro WriteEntry dir version size
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${version}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "${dir}\nimbra.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "${dir}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"${dir}\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"${dir}\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "${size}"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
!macroend

!macro ForEachFile action dir
  !insertmacro ${action} "${dir}\nimbra.exe"
  !insertmacro ${action} "${dir}\LICENSE.txt"
  !insertmacro ${action} "${dir}\uninstall.exe"
!macroend

!macro ForEachPart action
  !insertmacro ForEachFile ${action} "$INSTDIR"
  !insertmacro ${action} "${SHORTCUT}"
  !insertmacro ${action} "${SHORTCUT_LIM}"
  ${If} $OldDir != ""
  ${AndIf} $OldDir != $INSTDIR
    !insertmacro ForEachFile ${action} "$OldDir"
  ${EndIf}
!macroend

!macro DeleteWritten file
  ${IfNot} ${FileExists} "${file}${BACKUP}"
    Delete "${file}"
  ${EndIf}
!macroend

!macro DeleteBackup file
  Delete "${file}${BACKUP}"
!macroend

; Puts everything back as it was before this run, as far as it got.
Function Undo
  SetOutPath "$TEMP"  ; a folder that is a process's current one cannot be removed
  ${If} $Phase >= 2
    !insertmacro ForEachFile DeleteWritten "$INSTDIR"
    !insertmacro DeleteWritten "${SHORTCUT}"
    !insertmacro DeleteWritten "${SHORTCUT_LIM}"
  ${EndIf}
  !insertmacro ForEachPart PutBack
  ${If} $Phase >= 3
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ${If} $OldDir != ""
      !insertmacro WriteEntry "$OldDir" "$OldVersion" "$OldSize"
    ${EndIf}
  ${EndIf}
  Call RemoveCreatedFolders
FunctionEnd

!macro FailIfErrors
  ${If} ${Errors}
    StrCpy $Failure ${EXIT_FAILED}
    StrCpy $Reason "Non è stato possibile scrivere tutto ciò che serve a ${NAME} (file, collegamenti del menu Start o voce di $\"Programmi e funzionalità$\").$\r$\n$\r$\nL'installazione è stata annullata e il computer è rimasto com'era."
    Call Undo
    !insertmacro QuitWith
  ${EndIf}
!macroend

Section "Nimbra"
  SetOverwrite try
  StrCpy $Phase 0

  ; The folder may have been chosen on the page, and Nimbra started meanwhile.
  StrCpy $Target $INSTDIR
  Call CheckFolder
  ${If} $Failure <> 0
    !insertmacro QuitWith
  ${EndIf}
  !insertmacro WaitUntilClosed "$INSTDIR" "l'installazione"
  ${If} $OldDir != ""
    !insertmacro WaitUntilClosed "$OldDir" "l'installazione"
  ${EndIf}

  ClearErrors
  CreateDirectory "$INSTDIR"
  !insertmacro FailIfErrors

  ; What this install replaces is moved aside first, to put back on a failure.
  StrCpy $Phase 1
  ClearErrors
  !insertmacro ForEachPart MoveAside
  !insertmacro FailIfErrors

  StrCpy $Phase 2
  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=nimbra.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  ${If} $AllUsers == 1
    File "/oname=uninstall.exe" "${UNINSTALLER_ALL}"
  ${Else}
    File "/oname=uninstall.exe" "${UNINSTALLER_USER}"
  ${EndIf}
  CreateShortcut "${SHORTCUT}" "$INSTDIR\nimbra.exe" "" "$INSTDIR\nimbra.exe" 0 \
    SW_SHOWNORMAL "" "Nimbra: che cos'è il clima"
  CreateShortcut "${SHORTCUT_LIM}" "$INSTDIR\nimbra.exe" "--scala auto" "$INSTDIR\nimbra.exe" 0 \
    SW_SHOWNORMAL "" "Nimbra ingrandito per la lavagna interattiva"
  !insertmacro FailIfErrors

  StrCpy $Phase 3
  ${GetSize} "$INSTDIR" "/M=*.exe /S=0K /G=0" $0 $1 $2
  ${GetSize} "$INSTDIR" "/M=LICENSE.txt /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  ClearErrors
  !insertmacro WriteEntry "$INSTDIR" "${VERSION}" "$0"
  !insertmacro FailIfErrors

  ; Done: what was replaced goes, and so does the folder of a copy installed elsewhere before.
  !insertmacro ForEachPart DeleteBackup
  ${If} $OldDir != ""
  ${AndIf} $OldDir != $INSTDIR
    RMDir "$OldDir"
  ${EndIf}
SectionEnd

!delfile "${UNINSTALLER_USER}"
!delfile "${UNINSTALLER_ALL}"
