# What the *_small.cmake scripts share: a fresh ${WORK} with a 2 MB model in
# it, a run of a benchmark that must succeed, and the rows it must print.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${GENOBJ} 2 ${WORK}/model.obj --seed 5 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "skein-genobj failed: ${rc}")
endif()

# Runs the command after NAME, echoes its output and stores it in OUT_VAR.
function(run_small_bench name out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  message("${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name} failed: ${rc}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Fails unless TEXT matches every pattern after it.
function(expect_small_rows name text)
  foreach(row ${ARGN})
    if(NOT text MATCHES "${row}")
      message(FATAL_ERROR "${name} printed no '${row}'")
    endif()
  endforeach()
endfunction()
