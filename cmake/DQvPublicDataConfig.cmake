include(${CMAKE_CURRENT_LIST_DIR}/DQvPublicDataTargets.cmake)

# The library installs its crash reporter as it is loaded, so it is linked even where the linker drops the libraries
# that a program calls nothing of.
set(CMAKE_LINK_LIBRARY_USING_dqv_loaded "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_dqv_loaded_SUPPORTED TRUE)
if(NOT TARGET DQv::PublicData)
  add_library(DQv::PublicData INTERFACE IMPORTED)
  set_target_properties(DQv::PublicData PROPERTIES
    INTERFACE_LINK_LIBRARIES "$<LINK_LIBRARY:dqv_loaded,DQv::PublicDataLibrary>")
endif()
