# Where the Linux programs and their desktop files go on `cmake --install`
# (prefix /usr for the Debian package made by scripts/package-linux.sh):
#
#   bin/kalvoreth                  the launcher: makes or updates the user's
#                                  portable folder and starts the program there
#   bin/kalvoreth-list             a link to lib/kalvoreth/kalvoreth-list
#   lib/kalvoreth/                 the two programs, and the scripts that make a
#                                  fresh settings.txt, the example list and the
#                                  desktop entry
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man1
#
# The package script compresses the manual pages and adds the documents.
set(_kal_linux ${PROJECT_SOURCE_DIR}/resources/linux)
set(KALVORETH_APP_ID org.kalvoreth.Kalvoreth)

install(TARGETS kalvoreth kalvoreth-list RUNTIME DESTINATION lib/kalvoreth)
install(PROGRAMS
  ${PROJECT_SOURCE_DIR}/scripts/make-settings.sh
  ${PROJECT_SOURCE_DIR}/scripts/make-link-example.sh
  ${PROJECT_SOURCE_DIR}/scripts/make-desktop-entry.sh
  DESTINATION lib/kalvoreth)
install(PROGRAMS ${_kal_linux}/kalvoreth-launcher.sh DESTINATION bin RENAME kalvoreth)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
file(CREATE_LINK ../lib/kalvoreth/kalvoreth-list ${PROJECT_BINARY_DIR}/packaging/kalvoreth-list SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/kalvoreth-list DESTINATION bin)

install(FILES ${_kal_linux}/${KALVORETH_APP_ID}.desktop DESTINATION share/applications)
# The date of this version's release, for the AppStream metainfo: change it
# together with the version in project().
set(KALVORETH_RELEASE_DATE 2026-12-31)
configure_file(${_kal_linux}/${KALVORETH_APP_ID}.metainfo.xml
               ${PROJECT_BINARY_DIR}/packaging/${KALVORETH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${KALVORETH_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${_kal_linux}/icons/ DESTINATION share/icons/hicolor)

# The manual pages carry the version too.
foreach(_page kalvoreth.1 kalvoreth-list.1)
  configure_file(${_kal_linux}/man/${_page} ${PROJECT_BINARY_DIR}/packaging/man/${_page} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/man/${_page} DESTINATION share/man/man1)
endforeach()
