# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer, tessaloom-VERSION-setup.exe, made by the build
# (cmake/windows_installer.cmake) with Debian's makensis. By default it
# installs for the current user, without administrator rights: the three
# programs and the thumbnail provider in %LOCALAPPDATA%\Programs\Tessaloom,
# a Start-menu entry, the sprite and background file types with their icon,
# Explorer's thumbnails of them, the editor under "Open with" for every file
# it opens, and, as a choice, that folder on the user's PATH for tessaloom-cli. Installed for all users (its first page, or
# /ALLUSERS), the same goes into Program Files, the all-users Start menu,
# HKLM and the system PATH, with administrator rights. The uninstaller takes
# all of it away again, and puts back a file type another program had.
#
#   setup.exe [/S] [/ALLUSERS] [/NOPATH] [/NOTYPES] [/D=FOLDER]   (/S: silent; /D last)
#   "uninstall-tessaloom.exe" [/S]
#
# The build passes VERSION, PROGRAMS (the folder of the stripped programs),
# ICON (the editor's icon), SOURCE (the source tree), FILE_TYPES (the include
# written from the format registry) and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include Sections.nsh
!include WinMessages.nsh
!include nsDialogs.nsh
!include "${FILE_TYPES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaloom"
!define APPLICATION_KEY "Software\Classes\Applications\tessaloom.exe"
# Not "uninstall.exe": the folder may be on the PATH.
!define UNINSTALLER "uninstall-tessaloom.exe"
# The value of an extension's key that keeps the type it had before ours.
!define PREVIOUS_TYPE "Tessaloom.PreviousType"

Name "Tessaloom"
OutFile "${OUTFILE}"
# The folder of an install for all users, and of an earlier install, are
# chosen in .onInit, once the mode is known.
!define USER_FOLDER "$LOCALAPPDATA\Programs\Tessaloom"
InstallDir "${USER_FOLDER}"
BrandingText "Tessaloom ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tessaloom"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Tessaloom ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tessaloom.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Tessaloom"
# The GPL asks for no acceptance to run the program: the page only shows it.
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "What you may do with Tessaloom."
!define MUI_LICENSEPAGE_TEXT_TOP "Tessaloom is free software under the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept this licence to use Tessaloom; it says what you may do when you share or change it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
# First, for whom: an install for all users starts the installer again with
# administrator rights, which then begins at the licence.
Page custom ModePageShow ModePageLeave
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/COPYING"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

# -- The install mode -------------------------------------------------------------
# One set of instructions serves both modes: SetShellVarContext picks the
# Start menu, and SHCTX (HKCU or HKLM) the registry root of all that follows.
# MultiUser.nsh does not fit: its choice needs RequestExecutionLevel highest,
# which asks every administrator for elevation even to install for themselves
# alone, and it offers its page only once elevated. This installer runs as the
# user and starts itself again with administrator rights only to install for
# all users.
Var AllUsers        # 1: for all users, HKLM and Program Files
Var ModeGiven       # 1: /ALLUSERS chose the mode; the page is not shown
Var FolderGiven     # 1: /D= chose the folder
Var EnvironmentKey  # where the PATH of the mode is, under SHCTX
Var ModeForMe
Var ModeForAll
!define SEE_MASK_NOCLOSEPROCESS 0x40

!macro INSTALL_MODE_FUNCTIONS UN
Function ${UN}UseInstallMode
  ${If} $AllUsers == 1
    SetShellVarContext all
    StrCpy $EnvironmentKey "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
  ${Else}
    SetShellVarContext current
    StrCpy $EnvironmentKey "Environment"
  ${EndIf}
FunctionEnd

# Runs $0 with the parameters $1 and administrator rights (Windows asks),
# waits for it and quits with its exit status. Returns only when it could not
# start (the user said no). No guard against starting again: a program that
# Windows starts "runas" has the rights, or does not start.
Function ${UN}RunElevated
  # SHELLEXECUTEINFOW as 64-bit Windows lays it out: each int before a
  # pointer is padded to 8 bytes.
  System::Call '*(i 112, i ${SEE_MASK_NOCLOSEPROCESS}, p $HWNDPARENT, w "runas", w r0, w r1, p 0, i ${SW_SHOWNORMAL}, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .r2'
  System::Call 'shell32::ShellExecuteExW(p r2) i .r3'
  System::Call '*$2(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r4)'
  System::Free $2
  ${If} $3 <> 0
    HideWindow
    System::Call 'kernel32::WaitForSingleObject(p r4, i -1)'
    System::Call 'kernel32::GetExitCodeProcess(p r4, *i 0 r5)'
    System::Call 'kernel32::CloseHandle(p r4)'
    SetErrorLevel $5
    Quit
  ${EndIf}
FunctionEnd

# Sets $0 to the PATH of the mode, "" when there is none. A PATH longer than
# NSIS's strings reads as nothing, just as a missing one: then the error flag
# is set, and the PATH must be left alone rather than cut.
Function ${UN}ReadPath
  ClearErrors
  ReadRegStr $0 SHCTX $EnvironmentKey "Path"
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  StrCpy $0 ""
  StrCpy $1 0
  ${Do}
    ClearErrors
    EnumRegValue $2 SHCTX $EnvironmentKey $1
    ${If} ${Errors}
    ${OrIf} $2 == ""
      ClearErrors
      Return
    ${EndIf}
    ${If} $2 == "Path"
      SetErrors
      Return
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd
!macroend
!insertmacro INSTALL_MODE_FUNCTIONS ""
!insertmacro INSTALL_MODE_FUNCTIONS "un."

# The mode's shell folders and registry root, and its folder unless /D= gave
# one: where an earlier install of the mode is, or the mode's default.
Function SetInstallMode
  Call UseInstallMode
  ${If} $FolderGiven == 1
    Return
  ${EndIf}
  ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $INSTDIR != ""
    Return
  ${EndIf}
  ${If} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\Tessaloom"
  ${Else}
    StrCpy $INSTDIR "${USER_FOLDER}"
  ${EndIf}
FunctionEnd

# One user has Tessaloom in one mode only: both would mean two entries in
# "Apps and features" and two sets of file types, of which the user's own
# win. The error flag is set when the other mode's install is there.
Function RefuseOtherMode
  ${If} $AllUsers == 1
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $1 "for you alone"
  ${Else}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $1 "for all users"
  ${EndIf}
  ClearErrors
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "Tessaloom is already installed $1, in $0.$\r$\n$\r$\nUninstall it first, or install it the same way again to update it." /SD IDOK
    SetErrors
  ${EndIf}
FunctionEnd

# Returns at once with administrator rights; otherwise starts this installer
# again with them (/ALLUSERS first, the folder /D= gave last) and quits, or
# returns with the error flag when the user said no.
Function ElevateForAllUsers
  ClearErrors
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    Return
  ${EndIf}
  ${GetParameters} $1
  StrCpy $1 "/ALLUSERS $1"
  ${If} $FolderGiven == 1
    StrCpy $1 "$1 /D=$INSTDIR"
  ${EndIf}
  StrCpy $0 "$EXEPATH"
  Call RunElevated
  SetErrors
FunctionEnd

Function ModePageShow
  ${If} $ModeGiven == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Install for" "Who may use Tessaloom on this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 0 100% 12u "Only for &me"
  Pop $ModeForMe
  ${NSD_CreateLabel} 12u 13u -12u 20u "No administrator rights needed; the file types and the PATH are yours alone."
  Pop $0
  ${NSD_CreateRadioButton} 0 40u 100% 12u "For &everyone on this computer"
  Pop $ModeForAll
  ${NSD_CreateLabel} 12u 53u -12u 20u "Into Program Files, for every user; Windows asks for administrator rights."
  Pop $0
  ${If} $AllUsers == 1
    ${NSD_Check} $ModeForAll
  ${Else}
    ${NSD_Check} $ModeForMe
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeForAll $0
  StrCpy $AllUsers 0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${EndIf}
  Call RefuseOtherMode
  ${If} ${Errors}
    Abort
  ${EndIf}
  ${If} $AllUsers == 1
    Call ElevateForAllUsers
    ${If} ${Errors}
      MessageBox MB_OK|MB_ICONEXCLAMATION "Installing for everyone needs administrator rights; without them, install only for you."
      Abort
    ${EndIf}
  ${EndIf}
  Call SetInstallMode
FunctionEnd

# An elevated installer would start the editor elevated too, as the
# administrator who said yes: for all users, the Start menu starts it.
Function FinishPageShow
  ${If} $AllUsers == 1
    ${NSD_Uncheck} $mui.FinishPage.Run
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

# -- The file types --------------------------------------------------------------
# PROGID EXTENSION DESCRIPTION: the type, opened by the editor and shown with
# the editor's second icon; the extension points to it, and the type it had
# before is kept beside it.
!macro RegisterFileType PROGID EXTENSION DESCRIPTION
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "${DESCRIPTION}"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\tessaloom.exe",1'
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tessaloom.exe" "%1"'
  ReadRegStr $0 SHCTX "Software\Classes\.${EXTENSION}" ""
  ${If} $0 != "${PROGID}"
    ${If} $0 != ""
      WriteRegStr SHCTX "Software\Classes\.${EXTENSION}" "${PREVIOUS_TYPE}" $0
    ${EndIf}
    WriteRegStr SHCTX "Software\Classes\.${EXTENSION}" "" "${PROGID}"
  ${EndIf}
  WriteRegStr SHCTX "Software\Classes\.${EXTENSION}\OpenWithProgids" "${PROGID}" ""
!macroend

# Removes what RegisterFileType added; keys are removed only when nothing
# else is left in them.
!macro UnregisterFileType PROGID EXTENSION DESCRIPTION
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegValue SHCTX "Software\Classes\.${EXTENSION}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty /ifnovalues SHCTX "Software\Classes\.${EXTENSION}\OpenWithProgids"
  ReadRegStr $0 SHCTX "Software\Classes\.${EXTENSION}" ""
  ${If} $0 == "${PROGID}"
    ReadRegStr $1 SHCTX "Software\Classes\.${EXTENSION}" "${PREVIOUS_TYPE}"
    ${If} $1 != ""
      WriteRegStr SHCTX "Software\Classes\.${EXTENSION}" "" $1
    ${Else}
      DeleteRegValue SHCTX "Software\Classes\.${EXTENSION}" ""
    ${EndIf}
  ${EndIf}
  DeleteRegValue SHCTX "Software\Classes\.${EXTENSION}" "${PREVIOUS_TYPE}"
  DeleteRegKey /ifempty /ifnovalues SHCTX "Software\Classes\.${EXTENSION}"
!macroend

# EXTENSION: the editor is offered under "Open with" for it.
!macro OpenWith EXTENSION
  WriteRegStr SHCTX "${APPLICATION_KEY}\SupportedTypes" ".${EXTENSION}" ""
!macroend

# -- The Explorer thumbnails ---------------------------------------------------------
# The thumbnail provider (an in-process COM server) registered for every
# extension the include names, under SHCTX: the user's classes, or the
# machine's for an install for all users. An extension's earlier thumbnail
# handler is kept beside ours and put back by the uninstaller.
!define THUMBNAIL_PROVIDER "tessaloom-thumbnails.dll"
!define THUMBNAIL_CLASS_KEY "Software\Classes\CLSID\${TESSALOOM_THUMBNAIL_PROVIDER_CLSID}"
# IThumbnailProvider's interface id: the shell looks for the handler under it.
!define THUMBNAIL_HANDLER "ShellEx\{e357fccd-a995-4576-b01f-234630154e96}"
!define PREVIOUS_THUMBNAILS "Tessaloom.PreviousHandler"

!macro RegisterThumbnails EXTENSION
  ReadRegStr $0 SHCTX "Software\Classes\.${EXTENSION}\${THUMBNAIL_HANDLER}" ""
  ${If} $0 != "${TESSALOOM_THUMBNAIL_PROVIDER_CLSID}"
    ${If} $0 != ""
      WriteRegStr SHCTX "Software\Classes\.${EXTENSION}\${THUMBNAIL_HANDLER}" "${PREVIOUS_THUMBNAILS}" $0
    ${EndIf}
    WriteRegStr SHCTX "Software\Classes\.${EXTENSION}\${THUMBNAIL_HANDLER}" "" "${TESSALOOM_THUMBNAIL_PROVIDER_CLSID}"
  ${EndIf}
!macroend

!macro UnregisterThumbnails EXTENSION
  ReadRegStr $0 SHCTX "Software\Classes\.${EXTENSION}\${THUMBNAIL_HANDLER}" ""
  ${If} $0 == "${TESSALOOM_THUMBNAIL_PROVIDER_CLSID}"
    ReadRegStr $1 SHCTX "Software\Classes\.${EXTENSION}\${THUMBNAIL_HANDLER}" "${PREVIOUS_THUMBNAILS}"
    ${If} $1 != ""
      WriteRegStr SHCTX "Software\Classes\.${EXTENSION}\${THUMBNAIL_HANDLER}" "" $1
    ${Else}
      DeleteRegValue SHCTX "Software\Classes\.${EXTENSION}\${THUMBNAIL_HANDLER}" ""
    ${EndIf}
  ${EndIf}
  DeleteRegValue SHCTX "Software\Classes\.${EXTENSION}\${THUMBNAIL_HANDLER}" "${PREVIOUS_THUMBNAILS}"
  DeleteRegKey /ifempty /ifnovalues SHCTX "Software\Classes\.${EXTENSION}\${THUMBNAIL_HANDLER}"
  DeleteRegKey /ifempty /ifnovalues SHCTX "Software\Classes\.${EXTENSION}\ShellEx"
  DeleteRegKey /ifempty /ifnovalues SHCTX "Software\Classes\.${EXTENSION}"
!macroend

Section "-Thumbnails"
  WriteRegStr SHCTX "${THUMBNAIL_CLASS_KEY}" "" "Tessaloom thumbnails"
  WriteRegStr SHCTX "${THUMBNAIL_CLASS_KEY}\InprocServer32" "" "$INSTDIR\${THUMBNAIL_PROVIDER}"
  WriteRegStr SHCTX "${THUMBNAIL_CLASS_KEY}\InprocServer32" "ThreadingModel" "Apartment"
  !insertmacro TESSALOOM_THUMBNAIL_EXTENSIONS RegisterThumbnails
SectionEnd

Section "-un.Thumbnails"
  !insertmacro TESSALOOM_THUMBNAIL_EXTENSIONS UnregisterThumbnails
  DeleteRegKey SHCTX "${THUMBNAIL_CLASS_KEY}"
  DeleteRegKey /ifempty /ifnovalues SHCTX "Software\Classes\CLSID"
SectionEnd

# -- Installing -------------------------------------------------------------------
Section "Tessaloom" SectionPrograms
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}/tessaloom.exe"
  File "${PROGRAMS}/tessaloom-cli.exe"
  File "${PROGRAMS}/tessaloom-thumbnailer.exe"
  File "${PROGRAMS}/${THUMBNAIL_PROVIDER}"
  File /oname=COPYING.txt "${SOURCE}/COPYING"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\Tessaloom.lnk" "$INSTDIR\tessaloom.exe" "" "$INSTDIR\tessaloom.exe" 0

  WriteRegStr SHCTX "${APPLICATION_KEY}" "FriendlyAppName" "Tessaloom"
  WriteRegStr SHCTX "${APPLICATION_KEY}\DefaultIcon" "" '"$INSTDIR\tessaloom.exe",0'
  WriteRegStr SHCTX "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\tessaloom.exe" "%1"'
  !insertmacro TESSALOOM_OPENED_EXTENSIONS OpenWith

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Tessaloom"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Tessaloom maintainers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\tessaloom.exe",0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Open sprites and backgrounds with Tessaloom" SectionTypes
  !insertmacro TESSALOOM_FILE_TYPES RegisterFileType
SectionEnd

Section "Add tessaloom-cli to the PATH" SectionPath
  Call ReadPath
  StrCpy $1 ${NSIS_MAX_STRLEN}
  ${IfNot} ${Errors}
    # The PATH, a semicolon and the folder must fit in a string too.
    StrLen $1 "$0;$INSTDIR"
  ${EndIf}
  ${If} $1 >= ${NSIS_MAX_STRLEN}
    MessageBox MB_OK|MB_ICONINFORMATION "The PATH is too long for this installer to change; add $INSTDIR to it yourself to run tessaloom-cli from any command prompt." /SD IDOK
    Return
  ${EndIf}
  ${WordAdd} "$0" ";" "+$INSTDIR" $1
  ${If} $1 != $0
    WriteRegExpandStr SHCTX $EnvironmentKey "Path" $1
    # The folder is on the PATH the uninstaller takes it from.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "AddedToPath" "$INSTDIR"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

Section "-Refresh"
  # Explorer shows the new types and icons at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPrograms} "The editor, tessaloom-cli and the thumbnailer, a Start-menu entry, and Tessaloom under $\"Open with$\" for every file it opens."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionTypes} "Double-clicking a Creatures sprite or background file opens it in Tessaloom; the files get Tessaloom's file icon."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} "Puts the programs' folder on the PATH (every user's, when installing for everyone), so that tessaloom-cli runs from any command prompt."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  # NSIS takes /D= out of the parameters and into $INSTDIR: a folder other
  # than the default came from it.
  StrCpy $FolderGiven 0
  ${If} $INSTDIR != "${USER_FOLDER}"
    StrCpy $FolderGiven 1
  ${EndIf}
  ${GetParameters} $R0
  StrCpy $AllUsers 0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    StrCpy $ModeGiven 1
  ${Else}
    # The page offers first the mode Tessaloom is installed in already.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${AndIf} $1 != ""
    ${AndIfNot} ${Silent}
      StrCpy $AllUsers 1
    ${EndIf}
  ${EndIf}
  Call SetInstallMode
  ${If} ${Silent}
  ${OrIf} $ModeGiven == 1
    Call RefuseOtherMode
    ${If} ${Errors}
      SetErrorLevel 2
      Quit
    ${EndIf}
    ${If} $AllUsers == 1
      Call ElevateForAllUsers
      ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "Installing Tessaloom for everyone needs administrator rights." /SD IDOK
        SetErrorLevel 1
        Quit
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NOPATH" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionPath}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NOTYPES" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionTypes}
  ${EndIf}
FunctionEnd

# -- Uninstalling -----------------------------------------------------------------
Function un.onInit
  # The mode of the install is where its entry is: for all users, HKLM's
  # entry names this folder (one user never has both, see RefuseOtherMode).
  StrCpy $AllUsers 0
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
  ${EndIf}
  Call un.UseInstallMode
  ${If} $AllUsers == 1
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
      # The uninstaller in the folder, not this copy of it, which NSIS
      # started with its folder as the last parameter.
      StrCpy $0 "$INSTDIR\${UNINSTALLER}"
      StrCpy $1 ""
      ${If} ${Silent}
        StrCpy $1 "/S"
      ${EndIf}
      Call un.RunElevated
      MessageBox MB_OK|MB_ICONSTOP "Uninstalling Tessaloom for everyone needs administrator rights." /SD IDOK
      SetErrorLevel 1
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $R0 != ""
    Call un.ReadPath
    ${If} ${Errors}
      MessageBox MB_OK|MB_ICONINFORMATION "The PATH is too long for this uninstaller to change; take $R0 out of it yourself." /SD IDOK
    ${Else}
      ${un.WordAdd} "$0" ";" "-$R0" $R1
      ${If} $R1 == ""
        DeleteRegValue SHCTX $EnvironmentKey "Path"
      ${ElseIf} $R1 != $0
        WriteRegExpandStr SHCTX $EnvironmentKey "Path" $R1
      ${EndIf}
      SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
  ${EndIf}

  !insertmacro TESSALOOM_FILE_TYPES UnregisterFileType
  DeleteRegKey SHCTX "${APPLICATION_KEY}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  # Their parents too, where the install made them: a new account has
  # neither, while HKLM always has both (if empty, as Wine's may be).
  ${If} $AllUsers != 1
    DeleteRegKey /ifempty /ifnovalues HKCU "Software\Classes\Applications"
    DeleteRegKey /ifempty /ifnovalues HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  ${EndIf}
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  Delete "$SMPROGRAMS\Tessaloom.lnk"
  Delete "$INSTDIR\tessaloom.exe"
  Delete "$INSTDIR\tessaloom-cli.exe"
  Delete "$INSTDIR\tessaloom-thumbnailer.exe"
  Delete "$INSTDIR\${THUMBNAIL_PROVIDER}"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  # Only when empty: files of the user's own stay. So does the settings
  # file (in %APPDATA%\Tessaloom), for a later install.
  RMDir "$INSTDIR"
  ${If} $AllUsers != 1
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
SectionEnd
