# Each of these has its Debian package in scripts/packages.txt.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(sodium REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(pugixml REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(minizip REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(jsoncpp REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(tinyxml REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(odbc REQUIRED IMPORTED_TARGET odbc)
