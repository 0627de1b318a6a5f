# Cross build for 32-bit ARM (hard-float EABI) with Debian's cross toolchain and its
# armhf multiarch libraries. Test programs run under user-mode emulation, so ctest
# works as on the host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf /usr/lib/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run with the armhf multiarch C library (libc6:armhf, which the armhf
# -dev packages bring) and its loader /lib/ld-linux-armhf.so.3. The cross toolchain's
# own copy under /usr/arm-linux-gnueabihf can be of another release; mixing its loader
# with the multiarch libc crashes in thread creation, so no -L prefix is given.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
