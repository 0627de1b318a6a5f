# Third-party dependencies, all from Debian packages: libraries of the target's
# multiarch folder (ZR_LIBDIR, cmake/target.cmake); the headers of llvm-14-dev,
# utfcpp and boost are architecture-neutral.

# LLVM ADT (StringRef, SmallVector, SmallString, ArrayRef) with LLVMSupport from libLLVM-14.
add_library(zr_llvm INTERFACE)
target_include_directories(zr_llvm SYSTEM INTERFACE /usr/lib/llvm-14/include)
target_link_libraries(zr_llvm INTERFACE ${ZR_LIBDIR}/libLLVM-14.so.1)

add_library(zr_utfcpp INTERFACE)
target_include_directories(zr_utfcpp SYSTEM INTERFACE /usr/include/utf8cpp)

add_library(zr_boost INTERFACE)   # header-only parts

add_library(zr_mbedtls INTERFACE)
target_link_libraries(zr_mbedtls INTERFACE ${ZR_LIBDIR}/libmbedcrypto.so)

add_library(zr_pugixml INTERFACE)
target_link_libraries(zr_pugixml INTERFACE ${ZR_LIBDIR}/libpugixml.so)

find_package(Threads REQUIRED)

add_library(zr_gtest INTERFACE)
target_link_libraries(zr_gtest INTERFACE ${ZR_LIBDIR}/libgtest.a Threads::Threads)
add_library(zr_gtest_main INTERFACE)
target_link_libraries(zr_gtest_main INTERFACE ${ZR_LIBDIR}/libgtest_main.a zr_gtest)

if(ZR_BUILD_BENCH)
  add_library(zr_benchmark INTERFACE)
  target_link_libraries(zr_benchmark INTERFACE ${ZR_LIBDIR}/libbenchmark.so
                        ${ZR_LIBDIR}/libbenchmark_main.a Threads::Threads)
  add_library(zr_zlib INTERFACE)
  target_link_libraries(zr_zlib INTERFACE ${ZR_LIBDIR}/libz.so)
  # A reference for the query engine's benchmark only; nothing else links it.
  add_library(zr_sqlite INTERFACE)
  target_link_libraries(zr_sqlite INTERFACE ${ZR_LIBDIR}/libsqlite3.so)
endif()
