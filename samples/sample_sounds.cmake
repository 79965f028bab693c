# The sound effects of the sample programs, made at build time into a program's folder
# by sox (a square-wave beep, beep.wav, and a plucked two-note chord) and lame (the
# chord as chime.mp3, with an ID3v2 tag as most MP3 files have). Without either tool
# the sounds are not made and the programs run silent.
include_guard(GLOBAL)

find_program(VORN_SOX sox)
find_program(VORN_LAME lame)

# vorn_sample_sounds(<program>): beep.wav and chime.mp3 next to the program.
function(vorn_sample_sounds program)
  if(NOT VORN_SOX OR NOT VORN_LAME)
    return()
  endif()
  get_target_property(data ${program} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT data)
    set(data ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_custom_command(
    OUTPUT ${data}/beep.wav ${data}/chime.mp3
    COMMAND ${VORN_SOX} -n -r 22050 -b 16 -c 1 ${data}/beep.wav synth 0.25 square 660 fade 0 0.25 0.05 vol 0.5
    COMMAND ${VORN_SOX} -n -r 44100 -b 16 -c 2 ${data}/chime.wav synth 0.6 pluck C5 pluck E5 fade 0 0.6 0.3
    COMMAND ${VORN_LAME} --quiet --add-id3v2 --tt chime ${data}/chime.wav ${data}/chime.mp3
    VERBATIM)
  add_custom_target(${program}_sounds DEPENDS ${data}/beep.wav ${data}/chime.mp3)
  add_dependencies(${program} ${program}_sounds)
endfunction()
