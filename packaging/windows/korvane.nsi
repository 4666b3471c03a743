; Korvane's installer for 64-bit Windows 10 and 11 (makensis, from
; scripts/package-windows, which defines):
;   VERSION     the program's version (1.0.0+240)
;   NUMBERS     the same as four numbers (1.0.0.240)
;   STAGE       the folder with the files to install (the portable zip's)
;   FILES       an include file with one File line per file, in a fixed order
;   ESTIMATED   their size in KiB, for Apps & features
;   ICON        the program's icon (.ico)
;   OUTFILE     the installer to write
; Run by a user, it installs for that user alone, without administrator
; rights (%LOCALAPPDATA%\Programs\Korvane); run elevated, for all users
; (Program Files), unless /CURRENTUSER is given. /S installs silently, /D=
; (last) names another folder. It adds a Start menu entry with the icon, an
; uninstaller and an entry in Apps & features.

Target amd64-unicode
ManifestSupportedOS {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
; The files keep the time they have in the stage (the source time).
SetDateSave on

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane"
!define VENDOR "The Korvane developers"

Name "Korvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Korvane"
BrandingText "Korvane ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${NUMBERS}"
VIFileVersion "${NUMBERS}"
VIAddVersionKey /LANG=1033 "ProductName" "Korvane"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Korvane ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${VENDOR}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${VENDOR}, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Korvane"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var AllUsers

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Korvane needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  StrCpy $AllUsers 0
  UserInfo::GetAccountType
  Pop $0
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/CURRENTUSER" $2
  ${If} $0 == "Admin"
  ${AndIf} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
    ; Not given with /D=: Program Files (compared in the user's context,
    ; where the default was made).
    ${If} $INSTDIR == "$LOCALAPPDATA\Programs\Korvane"
      StrCpy $INSTDIR "$PROGRAMFILES64\Korvane"
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Korvane"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Korvane.lnk" "$INSTDIR\korvane.exe" "" "$INSTDIR\korvane.exe" 0 \
    SW_SHOWNORMAL "" "Wire antenna calculator for radio amateurs"
  ; Apps & features: HKLM for all users, HKCU for one (SHCTX follows the
  ; shell context set in .onInit).
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "Korvane"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "${VENDOR}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\korvane.exe,0"
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" ${ESTIMATED}
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
  ; Installed for all users when the machine-wide entry names this folder.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Korvane.lnk"
  DeleteRegKey SHCTX "${UNINST_KEY}"
  ; Only what the installer put there: the folder goes only when empty.
  !include "${FILES}.un"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
