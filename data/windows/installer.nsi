# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer, tessaloom-VERSION-setup.exe, made by the build
# (cmake/windows_installer.cmake) with Debian's makensis. It installs for the
# current user, without administrator rights: the three programs in
# %LOCALAPPDATA%\Programs\Tessaloom, a Start-menu entry, the sprite and
# background file types with their icon, the editor under "Open with" for
# every file it opens, and, as a choice, that folder on the user's PATH for
# tessaloom-cli. The uninstaller takes all of it away again, and puts back a
# file type another program had.
#
#   setup.exe [/S] [/NOPATH] [/NOTYPES] [/D=FOLDER]   (/S: silent; /D last)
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
!include "${FILE_TYPES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaloom"
!define APPLICATION_KEY "Software\Classes\Applications\tessaloom.exe"
# Not "uninstall.exe": the folder may be on the PATH.
!define UNINSTALLER "uninstall-tessaloom.exe"
# The value of an extension's key that keeps the type it had before ours.
!define PREVIOUS_TYPE "Tessaloom.PreviousType"

Name "Tessaloom"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tessaloom"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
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
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/COPYING"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

# -- The file types --------------------------------------------------------------
# PROGID EXTENSION DESCRIPTION: the type, opened by the editor and shown with
# the editor's second icon; the extension points to it, and the type it had
# before is kept beside it.
!macro RegisterFileType PROGID EXTENSION DESCRIPTION
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "${DESCRIPTION}"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\tessaloom.exe",1'
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tessaloom.exe" "%1"'
  ReadRegStr $0 HKCU "Software\Classes\.${EXTENSION}" ""
  ${If} $0 != "${PROGID}"
    ${If} $0 != ""
      WriteRegStr HKCU "Software\Classes\.${EXTENSION}" "${PREVIOUS_TYPE}" $0
    ${EndIf}
    WriteRegStr HKCU "Software\Classes\.${EXTENSION}" "" "${PROGID}"
  ${EndIf}
  WriteRegStr HKCU "Software\Classes\.${EXTENSION}\OpenWithProgids" "${PROGID}" ""
!macroend

# Removes what RegisterFileType added; keys are removed only when nothing
# else is left in them.
!macro UnregisterFileType PROGID EXTENSION DESCRIPTION
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegValue HKCU "Software\Classes\.${EXTENSION}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty /ifnovalues HKCU "Software\Classes\.${EXTENSION}\OpenWithProgids"
  ReadRegStr $0 HKCU "Software\Classes\.${EXTENSION}" ""
  ${If} $0 == "${PROGID}"
    ReadRegStr $1 HKCU "Software\Classes\.${EXTENSION}" "${PREVIOUS_TYPE}"
    ${If} $1 != ""
      WriteRegStr HKCU "Software\Classes\.${EXTENSION}" "" $1
    ${Else}
      DeleteRegValue HKCU "Software\Classes\.${EXTENSION}" ""
    ${EndIf}
  ${EndIf}
  DeleteRegValue HKCU "Software\Classes\.${EXTENSION}" "${PREVIOUS_TYPE}"
  DeleteRegKey /ifempty /ifnovalues HKCU "Software\Classes\.${EXTENSION}"
!macroend

# EXTENSION: the editor is offered under "Open with" for it.
!macro OpenWith EXTENSION
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".${EXTENSION}" ""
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

  WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "Tessaloom"
  WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" '"$INSTDIR\tessaloom.exe",0'
  WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\tessaloom.exe" "%1"'
  !insertmacro TESSALOOM_OPENED_EXTENSIONS OpenWith

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tessaloom"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tessaloom maintainers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\tessaloom.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Open sprites and backgrounds with Tessaloom" SectionTypes
  !insertmacro TESSALOOM_FILE_TYPES RegisterFileType
SectionEnd

Section "Add tessaloom-cli to the PATH" SectionPath
  ReadRegStr $0 HKCU "Environment" "Path"
  ${WordAdd} "$0" ";" "+$INSTDIR" $1
  ${If} $1 != $0
    WriteRegExpandStr HKCU "Environment" "Path" $1
    # The folder is on the PATH the uninstaller takes it from.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "AddedToPath" "$INSTDIR"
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
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} "Puts the programs' folder on your PATH, so that tessaloom-cli runs from any command prompt."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ${GetParameters} $R0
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
Section "Uninstall"
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 != ""
    ReadRegStr $1 HKCU "Environment" "Path"
    ${un.WordAdd} "$1" ";" "-$0" $2
    ${If} $2 == ""
      DeleteRegValue HKCU "Environment" "Path"
    ${ElseIf} $2 != $1
      WriteRegExpandStr HKCU "Environment" "Path" $2
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}

  !insertmacro TESSALOOM_FILE_TYPES UnregisterFileType
  DeleteRegKey HKCU "${APPLICATION_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  # Their parents too, where the install made them (a new account has neither).
  DeleteRegKey /ifempty /ifnovalues HKCU "Software\Classes\Applications"
  DeleteRegKey /ifempty /ifnovalues HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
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
  RMDir "$LOCALAPPDATA\Programs"
SectionEnd
