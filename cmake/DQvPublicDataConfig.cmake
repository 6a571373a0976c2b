include(${CMAKE_CURRENT_LIST_DIR}/DQvPublicDataTargets.cmake)
