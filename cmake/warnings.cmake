# Our own code builds without warnings.
function(ch_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  # GCC 12 reports -Wrestrict inside libstdc++'s own string concatenation at -O2 and above (GCC bug
  # 105329); it is no finding in our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# The standard headers nearly every file of the stand-in client, the simulator and the tests includes
# are parsed once per target. The module is left out, so its files keep including all they use.
# Debug builds only: with them GCC 12 reports false -Warray-bounds and -Wstringop-overflow findings
# inside libstdc++ at -O2 and above.
function(ch_precompile target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  target_precompile_headers(${target} PRIVATE <string> <memory> <vector> <cstdint> <algorithm> <mutex>
                            <map> <optional> <string_view> <functional> <array> <atomic> <set>
                            <unordered_map> <deque> <chrono> <sstream>)
endfunction()
