; Kestrome for Windows: installs the window and kestrome-convert for all users, with a Start-menu
; entry and an uninstaller; kestrome-convert goes on the PATH on request (the component, or
; /PATH on the command line, also with /S).
; makensis -DVERSION=1.6.0 -DSTAGE=<folder with the programs> -DOUTFILE=<setup.exe> kestrome.nsi
; A 64-bit installer, like the programs (and the only kind a 64-bit-only Wine runs).
Target amd64-unicode
SetCompressor /SOLID lzma
!include MUI2.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include WinMessages.nsh
!include x64.nsh

Name "Kestrome ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kestrome"
InstallDirRegKey HKLM "Software\Kestrome" "InstallDir"
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrome"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "TradChinese"

Section "Kestrome" SectionMain
    SectionIn RO
    SetRegView 64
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

Section /o "kestrome-convert on the PATH" SectionPath
    SetRegView 64
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ClearErrors
    ${WordFind} "$0" "$INSTDIR\bin" "E+1{" $1
    IfErrors 0 done  ; there already
    StrCmp $0 "" 0 +3
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$INSTDIR\bin"
    Goto announce
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0;$INSTDIR\bin"
  announce:
    WriteRegDWORD HKLM "Software\Kestrome" "OnPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
  done:
SectionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "Kestrome needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    ClearErrors
    ${GetOptions} $CMDLINE "/PATH" $0
    IfErrors +2 0
    SectionSetFlags ${SectionPath} ${SF_SELECTED}
FunctionEnd

Section "Uninstall"
    SetRegView 64
    SetShellVarContext all
    ReadRegDWORD $0 HKLM "Software\Kestrome" "OnPath"
    StrCmp $0 1 0 path_done
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${WordReplace} "$0" ";$INSTDIR\bin" "" "+" $1
    ${WordReplace} "$1" "$INSTDIR\bin" "" "+" $1
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
    SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
  path_done:
    Delete "$SMPROGRAMS\Kestrome.lnk"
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
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\Kestrome"
SectionEnd
