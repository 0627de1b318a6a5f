# The whole build targets i386 (the PC simulation target): 32-bit addresses,
# SSE2 floating point (never x87, so results do not depend on optimisation).
set(ZR_ARCH_FLAGS -m32 -msse2 -mfpmath=sse)
add_compile_options(${ZR_ARCH_FLAGS} -Wall -Wextra -Werror)
add_link_options(-m32)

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

# zr_add_test(name SOURCES ... LIBS ...): one GoogleTest binary registered with CTest.
function(zr_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zr_gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
