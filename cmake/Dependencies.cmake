# Each of these has its Debian package in scripts/packages.txt.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)

pkg_check_modules(canberra REQUIRED IMPORTED_TARGET libcanberra)
pkg_check_modules(curl REQUIRED IMPORTED_TARGET libcurl>=7.87)
pkg_check_modules(jpeg REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(jsoncpp REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(microhttpd REQUIRED IMPORTED_TARGET libmicrohttpd)
pkg_check_modules(minizip REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(odbc REQUIRED IMPORTED_TARGET odbc)
pkg_check_modules(pugixml REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(sodium REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(tinyxml REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(xcb REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(zlib REQUIRED IMPORTED_TARGET zlib)

# libbacktrace, and a demangler that does not allocate, come with g++ as static libraries. The shared C++ library stands
# first, so that libsupc++ adds nothing else. core/internal/crash/symbols.cpp explains the wrapped function.
execute_process(COMMAND g++ -print-file-name=include
  OUTPUT_VARIABLE gcc_headers OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
add_library(dqv_backtrace INTERFACE IMPORTED)
target_compile_options(dqv_backtrace INTERFACE -idirafter${gcc_headers})
target_link_libraries(dqv_backtrace INTERFACE backtrace stdc++ supc++)
target_link_options(dqv_backtrace INTERFACE
  LINKER:--wrap=dl_iterate_phdr LINKER:--exclude-libs=libbacktrace.a:libsupc++.a)
