; Kestrome for Windows: installs the window and kestrome-convert for all users, with a Start-menu
; entry and an uninstaller; kestrome-convert goes on the PATH on request (the component, or
; /PATH on the command line, also with /S).
; makensis -INPUTCHARSET UTF8 -DVERSION=1.6.0 -DSTAGE=<folder with the programs>
;          -DLICENSE_FILE=<all the licences in one text> -DPATH_TOOL=<kestrome-path.exe>
;          -DOUTFILE=<setup.exe> kestrome.nsi
; The PATH is edited by kestrome-path.exe (packaging/windows/kestrome_path.cpp), carried inside
; the installer and the uninstaller: NSIS strings stop at 1,024 characters, a PATH often does not.
; While a Kestrome program runs (it holds the mutex below), neither goes on until it is closed.
; A 64-bit installer, like the programs (and the only kind a 64-bit-only Wine runs).
Target amd64-unicode
SetCompressor /SOLID lzma
!include MUI2.nsh
!include FileFunc.nsh
!include x64.nsh

Name "Kestrome ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kestrome"
InstallDirRegKey HKLM "Software\Kestrome" "InstallDir"
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrome"
!define RUNNING_MUTEX "Kestrome.Running"  ; src/platform/running_marker.h

!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrome.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "TradChinese"

; Short enough for the components list, which cuts longer names.
LangString MainSectionName ${LANG_ENGLISH} "Kestrome"
LangString MainSectionName ${LANG_TRADCHINESE} "Kestrome"
LangString MainSectionText ${LANG_ENGLISH} "The Kestrome window, kestrome-convert for the command line, and the Start-menu entry."
LangString MainSectionText ${LANG_TRADCHINESE} "Kestrome 視窗程式、命令列的 kestrome-convert，以及開始功能表的捷徑。"
LangString PathSectionName ${LANG_ENGLISH} "Add to PATH"
LangString PathSectionName ${LANG_TRADCHINESE} "加入 PATH"
LangString PathSectionText ${LANG_ENGLISH} "Adds the folder of kestrome-convert to the system PATH, so that cmd and PowerShell run it from any folder. Nothing else in the PATH changes; uninstalling takes the folder off again."
LangString PathSectionText ${LANG_TRADCHINESE} "將 kestrome-convert 所在的資料夾加入系統 PATH，在 cmd 或 PowerShell 的任何資料夾都能執行。PATH 的其他內容不會改變；解除安裝時會再移除此資料夾。"
LangString PathFailed ${LANG_ENGLISH} "The PATH could not be changed; it is left as it was."
LangString PathFailed ${LANG_TRADCHINESE} "無法修改 PATH，PATH 維持原狀。"
LangString KestromeRunning ${LANG_ENGLISH} "Kestrome is running. Close every Kestrome window and kestrome-convert, then choose Retry."
LangString KestromeRunning ${LANG_TRADCHINESE} "Kestrome 正在執行。請關閉所有 Kestrome 視窗與 kestrome-convert，再按「重試」。"
LangString FilesInUse ${LANG_ENGLISH} "Some of Kestrome's files are in use and were not removed. Close the programs using them, then uninstall again."
LangString FilesInUse ${LANG_TRADCHINESE} "部分 Kestrome 檔案正在使用中，未能移除。請關閉使用這些檔案的程式後，再解除安裝一次。"

; Waits, with the user, until no Kestrome program runs; the error flag is set if the user cancels
; (and in a silent run, which cannot ask). A mutex that exists but may not be opened (another
; user's Kestrome) counts as running too.
!macro CLOSE_KESTROME_FIRST un
Function ${un}CloseKestromeFirst
    ClearErrors
  check:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0 ?e'
    Pop $1
    IntPtrCmp $0 0 closed running running
  closed:
    StrCmp $1 5 running done  ; ERROR_ACCESS_DENIED
  running:
    IntPtrCmp $0 0 +2
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(KestromeRunning)" /SD IDCANCEL IDRETRY check
    SetErrors
  done:
FunctionEnd
!macroend
!insertmacro CLOSE_KESTROME_FIRST ""
!insertmacro CLOSE_KESTROME_FIRST "un."

Section "$(MainSectionName)" SectionMain
    SectionIn RO
    SetRegView 64
    Call CloseKestromeFirst
    IfErrors 0 +3
    SetErrorLevel 2
    Abort
    SetOutPath "$INSTDIR"
    File "${STAGE}\kestrome.exe"
    File "${STAGE}\*.dll"
    File "${STAGE}\README.md"
    SetOutPath "$INSTDIR\platforms"
    File "${STAGE}\platforms\qwindows.dll"
    SetOutPath "$INSTDIR\styles"
    File /nonfatal "${STAGE}\styles\*.dll"
    SetOutPath "$INSTDIR\imageformats"
    File "${STAGE}\imageformats\qjpeg.dll"
    ; GIS layers: PROJ's database and GDAL's data beside the layers module, and the licences.
    SetOutPath "$INSTDIR\proj"
    File /r "${STAGE}\proj\*"
    SetOutPath "$INSTDIR\gdal-data"
    File /r "${STAGE}\gdal-data\*"
    SetOutPath "$INSTDIR\licenses"
    File /r "${STAGE}\licenses\*"
    ; kestrome-convert alone in bin, so that the PATH brings no DLLs with it.
    SetOutPath "$INSTDIR\bin"
    File "${STAGE}\bin\kestrome-convert.exe"
    SetOutPath "$INSTDIR"

    SetShellVarContext all
    CreateShortcut "$SMPROGRAMS\Kestrome.lnk" "$INSTDIR\kestrome.exe"

    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "Software\Kestrome" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kestrome ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Kestrome"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrome.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(PathSectionName)" SectionPath
    SetRegView 64
    InitPluginsDir
    SetOutPath "$PLUGINSDIR"
    File "/oname=kestrome-path.exe" "${PATH_TOOL}"
    SetOutPath "$INSTDIR"
    ; 0: added, 1: there already (the user's own entry, which the uninstaller then leaves).
    ExecWait '"$PLUGINSDIR\kestrome-path.exe" add "$INSTDIR\bin"' $0
    StrCmp $0 0 0 +3
    WriteRegDWORD HKLM "Software\Kestrome" "OnPath" 1
    Goto done
    StrCmp $0 1 done
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(PathFailed)" /SD IDOK
    SetErrorLevel 2
  done:
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionMain} "$(MainSectionText)"
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} "$(PathSectionText)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "Kestrome needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    Call CloseKestromeFirst
    IfErrors 0 +3
    SetErrorLevel 2
    Abort
    ClearErrors
    ${GetOptions} $CMDLINE "/PATH" $0
    IfErrors +2 0
    SectionSetFlags ${SectionPath} ${SF_SELECTED}
FunctionEnd

Function un.onInit
    SetRegView 64
    Call un.CloseKestromeFirst
    IfErrors 0 +3
    SetErrorLevel 2
    Abort
FunctionEnd

Section "Uninstall"
    SetRegView 64
    SetShellVarContext all
    Call un.CloseKestromeFirst  ; it may have been started since the uninstaller was
    IfErrors 0 +3
    SetErrorLevel 2
    Abort
    RMDir /r "$INSTDIR\platforms"
    RMDir /r "$INSTDIR\styles"
    RMDir /r "$INSTDIR\imageformats"
    RMDir /r "$INSTDIR\proj"
    RMDir /r "$INSTDIR\gdal-data"
    RMDir /r "$INSTDIR\licenses"
    RMDir /r "$INSTDIR\bin"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\kestrome.exe"
    Delete "$INSTDIR\README.md"
    ; A file still there is in use (by a program that holds no mutex): say so, and keep the
    ; uninstaller, its entry and the PATH, so that it can be run again.
    IfFileExists "$INSTDIR\kestrome.exe" in_use
    IfFileExists "$INSTDIR\bin\kestrome-convert.exe" in_use
    FindFirst $0 $1 "$INSTDIR\*.dll"
    FindClose $0
    StrCmp $1 "" removed
  in_use:
    MessageBox MB_OK|MB_ICONSTOP "$(FilesInUse)" /SD IDOK
    SetErrorLevel 2
    Abort
  removed:
    ReadRegDWORD $0 HKLM "Software\Kestrome" "OnPath"
    StrCmp $0 1 0 path_done
    InitPluginsDir
    SetOutPath "$PLUGINSDIR"
    File "/oname=kestrome-path.exe" "${PATH_TOOL}"
    SetOutPath "$TEMP"
    ExecWait '"$PLUGINSDIR\kestrome-path.exe" remove "$INSTDIR\bin"' $0
    StrCmp $0 2 0 path_done
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(PathFailed)" /SD IDOK
    SetErrorLevel 2
  path_done:
    Delete "$SMPROGRAMS\Kestrome.lnk"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\Kestrome"
SectionEnd
