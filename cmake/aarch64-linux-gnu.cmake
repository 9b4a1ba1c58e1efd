# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu), where only the baseline grid kernels exist:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# Libraries and packages are looked for below /usr/aarch64-linux-gnu and below
# any root given in CMAKE_FIND_ROOT_PATH (scripts/cross_check.sh adds the one
# it builds GoogleTest into). Where qemu-user is installed, the test programs
# run under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KAVREL_TARGET_ROOT /usr/aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

list(APPEND CMAKE_FIND_ROOT_PATH ${KAVREL_TARGET_ROOT})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KAVREL_QEMU_AARCH64 qemu-aarch64)
if(KAVREL_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KAVREL_QEMU_AARCH64} -L ${KAVREL_TARGET_ROOT})
endif()
