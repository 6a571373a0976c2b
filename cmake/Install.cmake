include(CMakePackageConfigHelpers)

install(TARGETS DQvPlatform DQvPublicData EXPORT DQvPublicData)
install(TARGETS zezevi DQvDesktop DQvSound DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY src/dqv TYPE INCLUDE FILES_MATCHING PATTERN *.h PATTERN internal EXCLUDE)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/DQvPublicData)
install(EXPORT DQvPublicData NAMESPACE DQv:: FILE DQvPublicDataTargets.cmake DESTINATION ${package_dir})
write_basic_package_version_file(DQvPublicDataConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/DQvPublicDataConfig.cmake ${PROJECT_BINARY_DIR}/DQvPublicDataConfigVersion.cmake
  DESTINATION ${package_dir})

# The prefix is given relative to the file itself, so the installed tree can be moved.
file(RELATIVE_PATH pkgconfig_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(cmake/dqvpublicdata.pc.in dqvpublicdata.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dqvpublicdata.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
