# Two targets, both with 32-bit addresses:
# - i386, the PC simulation target (the default build): SSE2 floating point, never
#   x87, so results do not depend on optimisation;
# - arm, 32-bit ARM with the hard-float EABI (preset `arm`, cmake/toolchain-armhf.cmake),
#   Debian's armhf baseline (ARMv7-A, VFPv3-D16).
# ZR_TARGET names the one being built; ZR_LIBDIR is its multiarch library folder.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  set(ZR_TARGET arm)
  set(ZR_LIBDIR /usr/lib/arm-linux-gnueabihf)
  set(ZR_ARCH_FLAGS -march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard)
  # The compiler notes that the passing of some standard-container parameters changed
  # in GCC 7.1; that concerns mixing objects of compilers before and after that release,
  # which a project built with one compiler never does.
  add_compile_options(-Wno-psabi)
  # Under user-mode emulation on a 64-bit host, folder positions are 64-bit values that
  # the 32-bit file calls cannot return (readdir fails with EOVERFLOW): use the 64-bit
  # file interface. Nothing of the host's file types crosses the platform's interfaces.
  add_compile_definitions(_FILE_OFFSET_BITS=64)
  add_link_options(-Wl,-rpath-link,${ZR_LIBDIR})
else()
  set(ZR_TARGET i386)
  set(ZR_LIBDIR /usr/lib/i386-linux-gnu)
  set(ZR_ARCH_FLAGS -m32 -msse2 -mfpmath=sse)
  add_link_options(-m32)
endif()
# No fused multiply-add on either target: a contracted a*b+c rounds once where the
# written expression rounds twice, so an ARM result would differ from the i386 one.
add_compile_options(${ZR_ARCH_FLAGS} -ffp-contract=off -Wall -Wextra -Werror)
add_compile_definitions(ZR_TARGET_$<UPPER_CASE:${ZR_TARGET}>=1)

# zr_built_for(<target>...): the first line of a deliverable's (and its tests')
# CMakeLists.txt when it is built for some targets only; on any other target the rest
# of that file is skipped. Deliverables without it are built for every target.
macro(zr_built_for)
  set(_zr_built_for_targets ${ARGN})
  if(NOT ZR_TARGET IN_LIST _zr_built_for_targets)
    return()
  endif()
endmacro()

# The race check's build: the race checker's marks compiled in (zr/race_marks.h).
if(ZR_RACE_CHECK)
  add_compile_definitions(ZR_RACE_CHECK=1)
endif()

if(ZR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Shared objects of the deliverables export only what they declare.
function(zr_deliverable target)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON PREFIX "")
endfunction()

# zr_add_test(name SOURCES ... LIBS ... [LABELS ...]): one GoogleTest binary registered
# with CTest. A binary whose tests run host threads carries the label `race`, which the
# test command also runs under a race detector.
function(zr_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zr_gtest_main)
  if("race" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY ZR_RACE_TESTS ${name})
  endif()
  if(T_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS "${T_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
