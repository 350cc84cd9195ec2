# SPDX-License-Identifier: Apache-2.0
# Every target of ours builds with warnings as errors and with floating point
# evaluated exactly as written: no fused multiply-add contraction, no fast-math.
function(ostrel_strict target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Werror>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic -Werror>
    -ffp-contract=off -fno-fast-math)
endfunction()
