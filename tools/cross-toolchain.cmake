# A cross build for another Debian architecture on this machine, with that architecture's
# libraries installed beside the native ones (multiarch). Qt's tools (moc, uic, rcc) are the native
# ones. tools/test-foreign.sh sets CROSS_TRIPLET (the compiler's, such as aarch64-linux-gnu),
# CROSS_MULTIARCH (the libraries' folder, such as aarch64-linux-gnu) and CROSS_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_MULTIARCH})
# The architecture's CMake packages, and pkg-config's files for it (the script sets
# PKG_CONFIG_LIBDIR to them).
set(CMAKE_FIND_ROOT_PATH /usr/lib/${CROSS_MULTIARCH} /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
