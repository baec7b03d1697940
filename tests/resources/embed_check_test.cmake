# The build refuses a firmware image whose size or digest differs from the recorded one.
#   cmake -DSCRIPT=<embed_resource.cmake> -DIMAGE=<firmware-128.bin> -DWORK=<folder> -P embed_check_test.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${WORK}")

function(embed expect_success input digest_file what)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${WORK}/image.cpp -DFUNCTION=firmwareImageResource
            -DEXPECTED_SIZE=23552 -DDIGEST_FILE=${digest_file} -P ${SCRIPT}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(expect_success AND NOT result EQUAL 0)
    message(FATAL_ERROR "${what}: refused, should be embedded")
  elseif(NOT expect_success AND result EQUAL 0)
    message(FATAL_ERROR "${what}: embedded, should be refused")
  endif()
endfunction()

embed(TRUE ${IMAGE} ${IMAGE}.sha256 "the recorded image")
file(READ ${WORK}/image.cpp generated)
if(NOT generated MATCHES "ResourceBytes firmwareImageResource\\(\\)")
  message(FATAL_ERROR "the generated source lacks the accessor")
endif()

# A different digest on record: the image has been swapped or damaged.
file(WRITE ${WORK}/wrong.sha256 "0000000000000000000000000000000000000000000000000000000000000000  firmware-128.bin\n")
embed(FALSE ${IMAGE} ${WORK}/wrong.sha256 "an image whose digest is not the recorded one")

# A truncated image fails the size check before its digest is even computed.
file(WRITE ${WORK}/short.bin "")
embed(FALSE ${WORK}/short.bin ${IMAGE}.sha256 "an empty image")
file(REMOVE_RECURSE ${WORK})
