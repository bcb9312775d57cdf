; The Windows installer of the client, made by scripts/windows with makensis:
;   makensis -DVERSION=1.0 -DSTAGE=<folder with the program> -DOUTFILE=<setup.exe> piecework.nsi
; It installs the program for all users into Program Files, adds a Start-menu
; entry and an uninstaller, and says what else the program needs (the ODBC
; driver) when the machine lacks it. /S installs silently.
Unicode true
Target amd64-unicode
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "x64.nsh"

!define PRODUCT "Piecework"
!define DRIVER "PostgreSQL Unicode(x64)"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "Software\${PRODUCT}" "InstallDir"
ShowInstDetails show

LoadLanguageFile "${NSISDIR}\Contrib\Language files\Russian.nlf"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

; The client reaches the database through the 64-bit PostgreSQL ODBC driver,
; which is installed apart from the program.
Function CheckDriver
    ClearErrors
    ReadRegStr $0 HKLM "SOFTWARE\ODBC\ODBCINST.INI\${DRIVER}" "Driver"
    ${If} ${Errors}
    ${OrIf} $0 == ""
        DetailPrint "Драйвер ODBC «${DRIVER}» не установлен."
        MessageBox MB_OK|MB_ICONEXCLAMATION "Для работы программы нужен драйвер ODBC «${DRIVER}» (64-разрядный psqlODBC проекта PostgreSQL, пакет psqlodbc_x64.msi из раздела загрузок psqlODBC на сайте PostgreSQL). Установите его, затем запустите программу." /SD IDOK
    ${EndIf}
FunctionEnd

Section "Piecework"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\piecework.exe" "" "$INSTDIR\piecework.exe" 0
    WriteRegStr HKLM "Software\${PRODUCT}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\piecework.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    Call CheckDriver
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ; Only what the installer put there: the user's settings live in the profile.
    RMDir /r "$INSTDIR\plugins"
    RMDir /r "$INSTDIR\translations"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\piecework.exe"
    Delete "$INSTDIR\qt.conf"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\${PRODUCT}"
SectionEnd
