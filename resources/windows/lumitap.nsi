; The Windows installer: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\Lumitap, a Start menu entry and an uninstaller.
; scripts/build-windows.sh passes VERSION, APPDIR (the folder to install),
; ICON and OUTFILE.
;
; A running Lumitap.exe and its libraries cannot be replaced or deleted on
; Windows: the installer and the uninstaller look for the mutex every running
; Lumitap holds (src/platform/win32/runningmark.cpp) and ask the user to close
; it first; silent (/S), they end at once with exit code 2 and change nothing.
; There is no folder to choose: the folder is the user's own, which a per-user
; install can always write, and an install over an older version replaces its
; files whole.
Unicode true
; A 64-bit installer for the 64-bit program (Wine without its 32-bit part runs it too).
Target amd64-unicode
!include "MUI2.nsh"

Name "Lumitap ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Lumitap"
SetCompressor /SOLID lzma
; A file that cannot be written stops the install instead of being left out.
AllowSkipFiles off

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumitap"

!define RUNNING_MUTEX "Local\Lumitap.Running"
; Exit code of a silent run that found Lumitap running.
!define EXIT_RUNNING 2

!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Waits until no Lumitap runs in this session: the user closes it and chooses
; Retry, or chooses Cancel; a silent run does not wait.
!macro WAIT_UNTIL_CLOSED un
Function ${un}WaitUntilClosed
    retry:
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
        IntPtrCmp $0 0 closed
        System::Call 'kernel32::CloseHandle(p r0)'
        IfSilent 0 ask
        SetErrorLevel ${EXIT_RUNNING}
        Quit
    ask:
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Lumitap is running. Close it (right-click its window, then Exit) and choose Retry." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel ${EXIT_RUNNING}
        Quit
    closed:
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

; The program's own files and folders in $INSTDIR, of this version and the older ones.
!macro REMOVE_PROGRAM_FILES
    RMDir /r "$INSTDIR\platforms"
    RMDir /r "$INSTDIR\styles"
    RMDir /r "$INSTDIR\licences"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\Lumitap.exe"
!macroend

Function .onInit
    ; Not even /D moves the install out of the user's own folder, nor points the removal of an older version's
    ; files at a folder of something else.
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Lumitap"
    Call WaitUntilClosed
FunctionEnd

Function un.onInit
    Call un.WaitUntilClosed
FunctionEnd

Section "Lumitap"
    SetShellVarContext current
    ; Started again since the installer asked.
    Call WaitUntilClosed
    ; An older version installed elsewhere (older installers let the user choose) is uninstalled first.
    ReadRegStr $1 HKCU "Software\Lumitap\Install" "Folder"
    StrCmp $1 "" older_done
    StrCmp $1 "$INSTDIR" older_done
    IfFileExists "$1\Uninstall.exe" 0 older_done
    ExecWait '"$1\Uninstall.exe" /S _?=$1' $2
    Delete "$1\Uninstall.exe"
    RMDir "$1"
    older_done:
    ; Nothing of an older version stays beside the new one.
    !insertmacro REMOVE_PROGRAM_FILES
    SetOutPath "$INSTDIR"
    File /r "${APPDIR}\*.*"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Lumitap.lnk" "$INSTDIR\Lumitap.exe" "" "$INSTDIR\Lumitap.exe" 0
    WriteRegStr HKCU "Software\Lumitap\Install" "Folder" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lumitap"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumitap.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The user's settings (%APPDATA%\Lumitap) stay: they are the user's, not the program's.
Section "Uninstall"
    SetShellVarContext current
    Call un.WaitUntilClosed
    Delete "$SMPROGRAMS\Lumitap.lnk"
    !insertmacro REMOVE_PROGRAM_FILES
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\Lumitap\Install"
    DeleteRegKey /ifempty HKCU "Software\Lumitap"
SectionEnd
