# Installs vornSDK as a package games build on: the public headers, the libraries
# vornsdk and vornsdk_main, the vornpack tool, a CMake package (find_package(vornsdk)
# gives vornsdk::vornsdk, vornsdk::main and vornsdk::shift_jis) and a pkg-config file. The host libraries
# are linked privately: a game gets their link lines, never their headers.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VORN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/vornsdk)
set(VORN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vornsdk)

foreach(header IN LISTS VORN_PUBLIC_HEADERS)
  get_filename_component(header_dir ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${VORN_INSTALL_INCLUDEDIR}/${header_dir})
endforeach()

install(TARGETS vornsdk vornsdk_main vornsdk_shift_jis EXPORT vornsdkTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET vornpack)
  install(TARGETS vornpack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(EXPORT vornsdkTargets NAMESPACE vornsdk:: DESTINATION ${VORN_INSTALL_CMAKEDIR})

configure_package_config_file(cmake/vornsdkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vornsdkConfig.cmake INSTALL_DESTINATION ${VORN_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vornsdkConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vornsdkConfig.cmake
              ${PROJECT_BINARY_DIR}/vornsdkConfigVersion.cmake
        DESTINATION ${VORN_INSTALL_CMAKEDIR})

# The pkg-config file finds its prefix from where it lies, so that an installation can
# be moved (or made with cmake --install --prefix).
file(RELATIVE_PATH VORN_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" VORN_PC_TO_PREFIX "${VORN_PC_TO_PREFIX}")
list(JOIN VORN_HOST_LDFLAGS " " VORN_PC_HOST_LIBS)
set(VORN_PC_DL "")
foreach(library IN LISTS CMAKE_DL_LIBS)
  string(APPEND VORN_PC_DL " -l${library}")
endforeach()
configure_file(cmake/vornsdk.pc.in ${PROJECT_BINARY_DIR}/vornsdk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vornsdk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
