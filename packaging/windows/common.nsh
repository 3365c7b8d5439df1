; What the installer (nimbra.nsi) and the uninstaller (uninstall.nsi) share: names, exit codes,
; the checks made before anything is changed, and the list of what an install consists of.

!define NAME "Nimbra"
!define VERSION "1.00"
!define PUBLISHER "la squadra di Nimbra"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Nimbra"
!define SHORTCUT "$SMPROGRAMS\Nimbra.lnk"
!define SHORTCUT_LIM "$SMPROGRAMS\Nimbra (LIM).lnk"
; A file that this run moves aside before replacing or removing it, to put back on a failure.
!define BACKUP ".nimbra-old"
; The Windows Installer package's UpgradeCode (nimbra.wxs), the same for every version of it.
!define MSI_UPGRADE_CODE "{6A1C3F0E-5B7D-4E28-9C41-2D8F7A3B9E15}"

; Exit codes, each the Windows error number of its cause (README, "For school IT"). A cancel
; on an ordinary page ends with NSIS's own 1.
!define EXIT_NO_RIGHTS 5      ; ERROR_ACCESS_DENIED: the folder (or the registry) may not be written
!define EXIT_RUNNING 32       ; ERROR_SHARING_VIOLATION: Nimbra is running from the folder
!define EXIT_BAD_FOLDER 267   ; ERROR_DIRECTORY: /D= is not the full path of a folder that can exist
!define EXIT_ELEVATION 740    ; ERROR_ELEVATION_REQUIRED: for all users without administrator rights
!define EXIT_MSI 1638         ; ERROR_PRODUCT_VERSION: the Windows Installer package's copy is installed
!define EXIT_FAILED 1603      ; ERROR_INSTALL_FAILURE: anything else; what was done is undone

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

Var AllUsers
Var Failure   ; exit code of the failure being handled
Var Reason    ; its message

; Per-user installs live under HKCU and the user's own Start menu; all-users ones under HKLM,
; Program Files and the common Start menu (SHCTX follows SetShellVarContext).
!macro UseScope
  SetRegView 64
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

; Quits with the code in $Failure after showing $Reason (a silent run only sets the code).
!macro QuitWith
  MessageBox MB_ICONSTOP|MB_OK "$Reason" /SD IDOK
  SetErrorLevel $Failure
  Quit
!macroend

; Whether a program runs from $Folder\nimbra.exe, in any session of the PC: Windows refuses to
; open a running program's file for writing (a sharing violation). The program's own lock, a
; mutex, would only be seen in this session and is also held by a portable copy that an install
; does not touch. Sets $Running to 1 or 0.
Var Folder
Var Running
Function IsRunningFrom
  StrCpy $Running 0
  ${If} ${FileExists} "$Folder\nimbra.exe"
    ; GENERIC_WRITE, every share mode, OPEN_EXISTING
    System::Call 'kernel32::CreateFileW(w "$Folder\nimbra.exe", i 0x40000000, i 7, p 0, i 3, i 0x80, p 0) p.r1 ?e'
    Pop $0
    ${If} $1 P<> -1
      System::Call 'kernel32::CloseHandle(p r1)'
    ${ElseIf} $0 = 32
      StrCpy $Running 1
    ${EndIf}
  ${EndIf}
FunctionEnd

; Asks to close Nimbra while it runs from <folder> (Riprova / Annulla); a cancel, or a silent
; run, ends with EXIT_RUNNING before anything is changed.
!macro WaitUntilClosed folder what
  StrCpy $Folder "${folder}"
  ${Do}
    Call IsRunningFrom
    ${If} $Running != 1
      ${Break}
    ${EndIf}
    ${If} ${Cmd} `MessageBox MB_ICONEXCLAMATION|MB_RETRYCANCEL "Nimbra è aperto (in questa o in un'altra sessione del computer).$\r$\n$\r$\nChiudi Nimbra e scegli Riprova. Annulla interrompe ${what} senza cambiare nulla." /SD IDCANCEL IDCANCEL`
      SetErrorLevel ${EXIT_RUNNING}
      Quit
    ${EndIf}
  ${Loop}
!macroend

; Moves <file> aside (to <file>.nimbra-old) when it exists; sets the error flag on failure.
!macro MoveAside file
  ${If} ${FileExists} "${file}"
    Delete "${file}${BACKUP}"
    Rename "${file}" "${file}${BACKUP}"
  ${EndIf}
!macroend

; Puts back what MoveAside moved, replacing whatever this run wrote in its place.
!macro PutBack file
  ${If} ${FileExists} "${file}${BACKUP}"
    Delete "${file}"
    Rename "${file}${BACKUP}" "${file}"
  ${EndIf}
!macroend
