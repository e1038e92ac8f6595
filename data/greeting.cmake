# The start-up greeting chime, made by make_greeting.py (kept with its output,
# so the build needs no Python).
add_custom_command(OUTPUT ${KES_SEED_DIR}/greeting.wav
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/greeting.wav ${KES_SEED_DIR}/greeting.wav
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/greeting.wav
  COMMENT "Installing the greeting sound"
  VERBATIM)
list(APPEND KES_SEED_OUTPUTS ${KES_SEED_DIR}/greeting.wav)
