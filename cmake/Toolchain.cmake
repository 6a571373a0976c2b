set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# The build tree has the shape of an installed one, so the modules are found beside the library in both.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_INSTALL_RPATH $ORIGIN)

set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g1 -DNDEBUG")
# For the sanitizers: quick to compile, with line numbers and the standard library's own checks.
set(CMAKE_CXX_FLAGS_CHECKED "-O0 -g1 -DNDEBUG -D_GLIBCXX_ASSERTIONS")
if(DQV_SANITIZE MATCHES fuzzer)
  # A fuzzer also meets the largest pictures, which take a minute each without optimisation.
  set(CMAKE_CXX_FLAGS_CHECKED "-O1 -g1 -DNDEBUG -D_GLIBCXX_ASSERTIONS")
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
# Traces name a source file by its place in the tree, not by the folder of the machine that built it.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Unique symbols would keep dlclose from unloading us. GCC 12 raises -Wrestrict falsely inside std::string.
  add_compile_options(-fno-gnu-unique -Wno-restrict)
endif()

if(DQV_SANITIZE)
  add_compile_options(-fsanitize=${DQV_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${DQV_SANITIZE})
else()
  add_link_options(LINKER:--no-undefined)
endif()
